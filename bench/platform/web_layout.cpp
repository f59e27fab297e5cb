// What the layout budget lets one call into a page cost. Each hostile page
// passes the page check but would drive litehtml for seconds to hours:
//  - BM_Build: building it from its text and laying it out at the advert
//    pane's width, as the page's worker does, until the budget refuses it;
//  - BM_Layout: one layout of a page already built (as on the
//    user-interface thread when the view's size changes), for the pages
//    that get that far; with BM_Resize (a page whose media query makes it
//    costly only when the view grows) and BM_Draw (a page refused while it
//    is drawn), the slowest is the budget's worst case on that thread;
//  - BM_Show: ordinary pages, built, laid out and drawn; "units" is what
//    they use of the budget (LayoutLimits::max_work per call);
//  - BM_Unbounded: what the same layout costs without the budget, as before
//    it, for the hostile shapes cut down to a depth that ends: each level
//    more multiplies the time;
//  - BM_Relayout, BM_Repaint, BM_Pointer: what the budget costs ordinary
//    pages on the user-interface thread, each run side by side with the
//    same call on litehtml's own elements, which charge nothing
//    (".../budgeted" against ".../unbudgeted").
// A call's fate may differ from one run to the next on a busy machine (the
// budget reads the thread's clock): "refused" is the share of the runs in
// which the page was refused, and the label says why; no case stops on it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/web/page_document.h"
#include "tests/platform/web/layout_pages.h"

namespace {

constexpr int kPaneWidth = 240;
constexpr int kPaneHeight = 400;
constexpr int kWideWidth = 600;
constexpr char kUrl[] = "http://127.0.0.1/advert.htm";

struct Canvas {
  Canvas() : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(dc, kPaneWidth, kPaneHeight)) {
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

std::unique_ptr<web::PageDocument> Build(const std::string& html, int width, std::string* reason) {
  return web::PageDocument::Build(html, kUrl, {}, width, kPaneHeight, web::LayoutLimits{}, reason);
}

// Reports the share of the runs that were refused, and the last reason.
void ReportRefusals(benchmark::State& state, int64_t refused, const std::string& reason) {
  state.counters["refused"] = benchmark::Counter(double(refused), benchmark::Counter::kAvgIterations);
  if (!reason.empty()) state.SetLabel(reason);
}

void BuildPage(benchmark::State& state, const std::string& html) {
  std::string reason;
  int64_t refused = 0;
  for (auto _ : state) {
    if (!Build(html, kPaneWidth, &reason)) ++refused;
  }
  ReportRefusals(state, refused, reason);
}

// Builds the page untimed, then times `call` on it (false: refused).
template <class Call>
void TimeOneCall(benchmark::State& state, const std::string& html, int build_width, Call call) {
  std::string reason;
  int64_t refused = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto page = Build(html, build_width, &reason);
    state.ResumeTiming();
    if (!page) {
      reason = "refused before the call: " + reason;
    } else if (!call(*page, &reason)) {
      ++refused;
    }
    state.PauseTiming();
    page.reset();
    state.ResumeTiming();
  }
  ReportRefusals(state, refused, reason);
}

// Built (and laid out at `build_width`, when above 0), then laid out.
void LayOut(benchmark::State& state, const std::string& html, int build_width, int width) {
  TimeOneCall(state, html, build_width,
              [&](web::PageDocument& page, std::string* reason) { return page.Layout(width, kPaneHeight, reason); });
}

void DrawPage(benchmark::State& state, const std::string& html) {
  Canvas canvas;
  TimeOneCall(state, html, kPaneWidth,
              [&](web::PageDocument& page, std::string* reason) { return page.Draw(canvas.dc, 0, reason); });
}

void ShowPage(benchmark::State& state, const std::string& html) {
  Canvas canvas;
  uint64_t units = 0;
  int64_t refused = 0;
  std::string reason;
  for (auto _ : state) {
    auto page = Build(html, kPaneWidth, &reason);
    if (!page || !page->Draw(canvas.dc, 0, &reason)) {
      ++refused;
      continue;
    }
    units = page->LastWork();
  }
  state.counters["units"] = double(units);
  ReportRefusals(state, refused, refused ? reason : "");
}

template <class Run>
void Add(const std::string& name, Run run) {
  benchmark::RegisterBenchmark(name.c_str(), run)->Unit(benchmark::kMillisecond);
}

// Laid out at the pane's width with no bound on the work.
void Unbounded(benchmark::State& state, const std::string& html) {
  const web::LayoutLimits unbounded{.max_work = UINT64_MAX / 8, .max_cpu_ms = UINT32_MAX / 8, .build_factor = 1,
                                     .max_build_ms = UINT32_MAX / 8};
  for (auto _ : state) {
    std::string reason;
    auto page = web::PageDocument::Build(html, kUrl, {}, kPaneWidth, kPaneHeight, unbounded, &reason);
    if (!page) state.SkipWithError(reason.c_str());
  }
}

// An ordinary page built untimed, then one call of the user-interface
// thread on it timed, under the budget or on litehtml's own elements.
enum class Call { kRelayout, kRepaint, kPointer };

void OrdinaryCall(benchmark::State& state, const std::string& html, Call call, bool budgeted) {
  web::LayoutLimits limits;
  if (!budgeted) {
    limits = {.max_work = UINT64_MAX / 8, .max_cpu_ms = UINT32_MAX / 8, .build_factor = 1,
              .max_build_ms = UINT32_MAX / 8, .budget_elements = false};
  }
  std::string reason, refusal;
  auto build = [&] { return web::PageDocument::Build(html, kUrl, {}, kPaneWidth, kPaneHeight, limits, &reason); };
  auto page = build();
  Canvas canvas;
  bool changed = false;
  int turn = 0;
  int64_t refused = 0;
  for (auto _ : state) {
    bool ok = page != nullptr;  // null: its build was refused
    ++turn;
    if (ok) switch (call) {
      case Call::kRelayout:  // a width the page was not laid out for, every time
        ok = page->Layout(kPaneWidth - turn % 2, kPaneHeight, &reason);
        break;
      case Call::kRepaint:
        ok = page->Draw(canvas.dc, 0, &reason);
        break;
      case Call::kPointer:  // over the page's text and off it again
        ok = page->MouseOver(turn % 2 ? 20 : kPaneWidth - 4, turn % 2 ? 20 : kPaneHeight - 4, 0, 0, &changed,
                             &reason);
        break;
    }
    if (!ok) {  // the page is spent: a new one, untimed
      ++refused;
      refusal = reason;
      state.PauseTiming();
      page = build();
      state.ResumeTiming();
    }
  }
  ReportRefusals(state, refused, refusal);
}

void Register() {
  for (const layout_pages::Page& page : layout_pages::Hostile()) {
    if (page.id == std::string("ZIndexes")) continue;  // laid out, refused when drawn
    Add(std::string("BM_Build/") + page.id,
                                 [html = page.html](benchmark::State& state) { BuildPage(state, html); });
  }
  for (const char* id : {"StyleMadeTables", "TableCells", "InlineTables", "Floats", "InlineBlocks", "MixedNesting",
                         "SiblingFloats"}) {
    for (const layout_pages::Page& page : layout_pages::Hostile()) {
      if (page.id != std::string(id)) continue;
      Add(std::string("BM_Layout/") + page.id,
                                   [html = page.html](benchmark::State& state) { LayOut(state, html, 0, kPaneWidth); });
    }
  }
  Add("BM_Resize/WideOnlyFloats", [](benchmark::State& state) {
    LayOut(state, layout_pages::WideOnlyFloats(), kPaneWidth, kWideWidth);
  });
  for (const layout_pages::Page& page : layout_pages::Hostile()) {
    if (page.id != std::string("ZIndexes")) continue;
    Add("BM_Draw/ZIndexes",
                                 [html = page.html](benchmark::State& state) { DrawPage(state, html); });
  }
  for (int pairs : {8, 10, 12}) {
    Add("BM_Unbounded/StyleMadeTables/" + std::to_string(2 * pairs), [pairs](benchmark::State& state) {
      Unbounded(state, layout_pages::Repeat("<div style=\"display:table\"><div style=\"display:table-cell\">", pairs) + "x");
    });
  }
  for (int depth : {10, 20, 30}) {
    Add("BM_Unbounded/Floats/" + std::to_string(depth), [depth](benchmark::State& state) {
      Unbounded(state, layout_pages::Repeat("<div style=\"float:left\">a ", depth) + "x");
    });
  }
  for (const layout_pages::Page& page : layout_pages::Ordinary()) {
    Add(std::string("BM_Show/") + page.id,
                                 [html = page.html](benchmark::State& state) { ShowPage(state, html); });
  }
  const std::pair<const char*, Call> calls[] = {
      {"BM_Relayout/", Call::kRelayout}, {"BM_Repaint/", Call::kRepaint}, {"BM_Pointer/", Call::kPointer}};
  for (const auto& [name, call] : calls) {
    for (const layout_pages::Page& page : layout_pages::Ordinary()) {
      for (bool budgeted : {false, true}) {
        Add(name + std::string(page.id) + (budgeted ? "/budgeted" : "/unbudgeted"),
            [html = page.html, call, budgeted](benchmark::State& state) { OrdinaryCall(state, html, call, budgeted); });
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
