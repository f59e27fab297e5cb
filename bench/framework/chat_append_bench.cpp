// What one chat line costs the chat control as the lines before it pile
// up: appending a line (and scrolling to it, as the chat does), and
// scrolling the view a line up and back, each with up to 8,000 lines
// already shown (the history stops growing at its bound). Plain lines are a chat
// line as the pane writes it; markup lines give each of their three runs
// sizes, effects and faces of their own. A hostile peer's lines name fonts
// nobody has (four a line), show seven face pictures, or mix new names,
// sizes, colours, effects and a face. The cost of a line should not grow
// with the lines before it:
//   build/bench/framework/bench_framework_chat_append_bench
// KeptBytes gives what each mix makes the control keep a character, as it
// counts it (bytes_per_char) and as the heap grows (heap_per_char), and a
// byte of markup: Costly is one-letter runs, each in a format with a long
// face name of its own, the most a character can cost; Breaks is empty
// lines, the most a byte of markup can cost. NoticeFlood gives what 120
// notices of 64 KB of Costly runs make the heap grow by at its most:
//   build/bench/framework/bench_framework_chat_append_bench --benchmark_filter='KeptBytes|NoticeFlood'
// For the same figures of another checkout, build and run its copy of this
// file the same way.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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

std::string NewNamesLine(int i) {
  char text[96];
  std::snprintf(text, sizeof text, " 观众1002[过客]说: <f=F%05dA,>风<f=F%05dB,>雨<f=F%05dC,>交<f=F%05dD,>加\n", i, i,
                i, i);
  return text;
}

std::string FacesLine(int i) {
  std::string text = " 观众1002[过客]说: ";
  for (int k = 0; k < 7; ++k) text += "<><z=" + std::to_string((i * 7 + k) % 21 + 1) + ">";
  return text + "\n";
}

std::string MixedLine(int i) {
  static const char* const kEffects[] = {"", "b", "i", "u", "bi", "bu", "iu", "biu"};
  char text[128];
  std::snprintf(text, sizeof text, " 观众1002[过客]说: <s=%d,c=%d,e=%s,f=M%d,>风<><z=%d><f=N%d,>雨\n",
                20 + (i * 37) % 281, (i * 7919) % 0x1000000, kEffects[i % 8], i, i % 21 + 1, i);
  return text;
}

std::string CostlyLine(int i) {
  static const char* const kEffects[] = {"b", "i", "u", "l", "bi", "ul", "biul"};
  std::string text;
  for (int run = 0; run < 16; ++run) {
    char tag[96];
    std::snprintf(tag, sizeof tag, "<s=%d,c=%d,e=%s,f=Face%07d%07dxxxxxxxxxxxxxx,>%c", 150 + run % 4 * 30,
                  (i * 16 + run) % 0x1000000, kEffects[run % 7], i, run, 'a' + run % 26);
    text += tag;
  }
  return text + "\r\n";
}

std::string BreaksLine(int) { return std::string(64, '\n'); }

// A folder of 21 faces as the hall has them: 20 x 20, 24 bits a pixel,
// each a colour of its own; removed at exit.
class FaceFolder {
 public:
  static const std::string& Path() {
    static const FaceFolder folder;
    return folder.path_;
  }

 private:
  FaceFolder() {
    char name[] = "/tmp/chat-faces-XXXXXX";
    if (!mkdtemp(name)) return;
    path_ = std::string(name) + "/";
    constexpr int kSide = 20, kRowBytes = kSide * 3;
    for (int face = 1; face <= 21; ++face) {
      std::vector<uint8_t> bmp(54 + kRowBytes * kSide, 0);
      auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bmp[at + size_t(k)] = uint8_t(v >> (8 * k));
      };
      bmp[0] = 'B';
      bmp[1] = 'M';
      put32(2, uint32_t(bmp.size()));
      put32(10, 54);  // the pixels' offset
      put32(14, 40);  // the info header's size
      put32(18, kSide);
      put32(22, kSide);
      bmp[26] = 1;   // planes
      bmp[28] = 24;  // bits a pixel
      for (size_t p = 54; p + 2 < bmp.size(); p += 3) {
        bmp[p] = uint8_t(face * 12);
        bmp[p + 1] = 214;
        bmp[p + 2] = 255;
      }
      std::ofstream(path_ + std::to_string(face) + ".bmp", std::ios::binary)
          .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    }
  }
  ~FaceFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  std::string path_;
};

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
    chat_.SetFaceFolder(FaceFolder::Path());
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
  int i = int(state.range(0));  // lines the history has not seen
  for (auto _ : state) window.chat().AppendMarkup(line(i++));
  state.SetItemsProcessed(state.iterations());
}

void AppendPlain(benchmark::State& state) { Append(state, PlainLine); }
void AppendMarkup(benchmark::State& state) { Append(state, MarkupLine); }
void AppendNewNames(benchmark::State& state) { Append(state, NewNamesLine); }
void AppendFaces(benchmark::State& state) { Append(state, FacesLine); }
void AppendMixed(benchmark::State& state) { Append(state, MixedLine); }

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// Lines of one mix up to some 20,000 characters, below the history's
// bounds, appended a line at a time as the chat gets them.
void KeptBytes(benchmark::State& state, std::string (*line)(int)) {
  for (auto _ : state) {
    ChatWindow window(0, line);
    window.chat().AppendMarkup(line(0));  // the fonts and pictures every line shares
    const size_t heap_before = HeapInUse();
    const double chars_before = double(window.chat().GetTextLength());
    size_t markup = 0;
    for (int i = 1; window.chat().GetTextLength() < 20000; ++i) {
      const std::string text = line(i);
      markup += text.size();
      window.chat().AppendMarkup(text);
    }
    const double chars = double(window.chat().GetTextLength());
    const double kept = double(window.chat().GetKeptBytes());
    state.counters["bytes_per_char"] = kept / chars;
    state.counters["heap_per_char"] = double(HeapInUse() - heap_before) / (chars - chars_before);
    state.counters["bytes_per_markup_byte"] = kept / double(markup);
  }
}

// 120 notices of 64 KB of Costly runs, as a hostile hall or server
// might send one a second: what the heap grows by at its most, and the
// characters left.
void NoticeFlood(benchmark::State& state) {
  for (auto _ : state) {
    ChatWindow window(0, CostlyLine);
    const size_t heap_before = HeapInUse();
    size_t peak = 0;
    for (int n = 0; n < 120; ++n) {
      std::string notice;
      for (int i = n * 4096; notice.size() < 64 * 1024; ++i) notice += CostlyLine(i);
      window.chat().AppendMarkup(notice);
      peak = std::max(peak, HeapInUse() - heap_before);
    }
    state.counters["peak_heap_mb"] = double(peak) / (1 << 20);
    state.counters["chars_kept"] = double(window.chat().GetTextLength());
  }
}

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
BENCHMARK(AppendNewNames)->Arg(0)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AppendFaces)->Arg(0)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AppendMixed)->Arg(0)->Arg(8000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KeptBytes, Plain, PlainLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeptBytes, Markup, MarkupLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeptBytes, Mixed, MixedLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeptBytes, Faces, FacesLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeptBytes, Breaks, BreaksLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeptBytes, Costly, CostlyLine)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(NoticeFlood)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollLine)->Arg(0)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
