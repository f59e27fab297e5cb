// What one chat line costs the chat control as the lines before it pile
// up: appending a line (and scrolling to it, as the chat does), and
// scrolling the view a line up and back, each with up to 8,000 lines
// already shown (the history stops growing at its bound). Plain lines are a chat
// line as the pane writes it; markup lines give each of their three runs
// sizes, effects and faces of their own. The cost of a line should not grow
// with the lines before it:
//   build/bench/framework/bench_framework_chat_append_bench
// For the same figures of another checkout, build and run its copy of this
// file the same way.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "framework/uikit/chat_rich_edit.h"
#include "platform/display/display.h"

namespace {

std::string PlainLine(int i) {
  char text[96];
  std::snprintf(text, sizeof text, " 观众1002[过客]说: <c=8421440>第%d句: 快点出牌吧,大家都在等你呢\n", i);
  return text;
}

std::string MarkupLine(int i) {
  static const int kTwips[] = {100, 140, 180, 220, 260, 300};
  static const char* const kEffects[] = {"", "b", "i", "u", "bu", "bi", "ui", "bui"};
  static const char* const kFaces[] = {"宋体", "黑体", "楷体", "Arial"};
  char text[160];
  std::snprintf(text, sizeof text, " 观众1002[过客]说: <s=%d,c=%d,e=%s,f=%s,>第%d句<c=%d>快点<>出牌\n", kTwips[i % 6],
                (i * 7919) % 0x1000000, kEffects[(i / 6) % 8], kFaces[(i / 48) % 4], i, (i * 104729) % 0x1000000);
  return text;
}

// A chat control the size of the chat pane, holding `lines` lines.
class ChatWindow {
 public:
  ChatWindow(int lines, std::string (*line)(int)) {
    display::StartHeadless(1024, 768);
    host_.CreateEx(0, nullptr, "chat", WS_POPUP | WS_VISIBLE, 0, 0, 250, 240, nullptr, nullptr);
    chat_.Create(WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 250, 240), &host_, 1005);
    chat_.SetDefaultFont();
    chat_.SetReadOnly();
    chat_.SetMaxCharHeight(300);
    // All at once: one append lays out once.
    std::string history;
    for (int i = 0; i < lines; ++i) history += line(i);
    chat_.AppendMarkup(history);
  }
  ~ChatWindow() {
    host_.DestroyWindow();
    display::Stop();
  }
  CChatRichEdit& chat() { return chat_; }

 private:
  CWnd host_;
  CChatRichEdit chat_;
};

void Append(benchmark::State& state, std::string (*line)(int)) {
  ChatWindow window(int(state.range(0)), line);
  int i = 0;
  for (auto _ : state) window.chat().AppendMarkup(line(i++));
  state.SetItemsProcessed(state.iterations());
}

void AppendPlain(benchmark::State& state) { Append(state, PlainLine); }
void AppendMarkup(benchmark::State& state) { Append(state, MarkupLine); }

void ScrollLine(benchmark::State& state) {
  ChatWindow window(int(state.range(0)), PlainLine);
  for (auto _ : state) {
    window.chat().SendMessage(WM_VSCROLL, SB_LINEUP);
    window.chat().SendMessage(WM_VSCROLL, SB_LINEDOWN);
  }
}

// Markup histories stop at 2,000 lines: making them measures some 200
// fonts' characters, which the font engine's cache of 96 fonts makes slow.
BENCHMARK(AppendPlain)->Arg(0)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AppendMarkup)->Arg(0)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollLine)->Arg(0)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
