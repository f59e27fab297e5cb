// What the user-interface thread pays for the costliest pages the page
// limits let through: each is laid out (parsed by litehtml, styled and
// rendered at the advert pane's width) and drawn once, as when it is shown.
// Beside them, the check that refuses a page just past the limits, which
// runs on the page's worker thread. Each page is in the shape that costs
// litehtml most per piece: many pieces, deep nesting, tables in tables,
// much style, many fonts.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/web/html_browser.h"
#include "platform/web/page_check.h"

namespace {

constexpr int kPaneWidth = 240;
constexpr int kPaneHeight = 400;

struct QuietHost : web::BrowserHost {
  bool BeforeNavigate(const web::Navigation&) override { return false; }
  void DocumentComplete(const std::string&) override {}
  void NavigateError(const std::string&, const std::string&) override {}
  void Post(std::function<void()>) override {}
  void Invalidate() override {}
};

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Just within the limits.
std::string ManyPieces() { return Repeat("<div>a</div>", 4990); }
std::string DeepChains() { return Repeat(Repeat("<div>", 76) + "x" + Repeat("</div>", 76), 32); }
std::string TablesInTables() { return Repeat("<table><tr><td>", 8) + Repeat("<b>a</b> ", 60); }
std::string MuchStyle() {
  std::string css;
  for (int i = 0; css.size() < 16000; ++i) css += ".c" + std::to_string(i) + " div span { color: red }\n";
  return "<style>" + css + "</style>" + Repeat("<div class=c1><span>a</span></div>", 600);
}
std::string ManyFonts() {
  std::string page;
  for (int i = 0; i < 1000; ++i) page += "<span style='font-size:" + std::to_string(i % 300 + 1) + "px'>a</span>";
  return page;
}

void ShowPage(benchmark::State& state, const std::string& page) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kPaneWidth, kPaneHeight);
  HGDIOBJ old = SelectObject(dc, bitmap);
  QuietHost host;
  std::string reason;
  if (!web::CheckPage(page, web::PageLimits{}, &reason)) state.SkipWithError(("refused: " + reason).c_str());
  for (auto _ : state) {
    web::HtmlBrowser browser(host);
    browser.Resize(kPaneWidth, kPaneHeight);
    browser.LoadHtml(page, "http://127.0.0.1/advert.htm");
    browser.Draw(dc);
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void BM_ShowManyPieces(benchmark::State& state) { ShowPage(state, ManyPieces()); }
void BM_ShowDeepChains(benchmark::State& state) { ShowPage(state, DeepChains()); }
void BM_ShowTablesInTables(benchmark::State& state) { ShowPage(state, TablesInTables()); }
void BM_ShowMuchStyle(benchmark::State& state) { ShowPage(state, MuchStyle()); }
void BM_ShowManyFonts(benchmark::State& state) { ShowPage(state, ManyFonts()); }
BENCHMARK(BM_ShowManyPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowDeepChains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowTablesInTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowMuchStyle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowManyFonts)->Unit(benchmark::kMillisecond);

// Refusing a megabyte of nested tables and one of misnested formatting.
void Refuse(benchmark::State& state, const std::string& page) {
  for (auto _ : state) {
    std::string reason;
    if (web::CheckPage(page, web::PageLimits{}, &reason)) state.SkipWithError("passed");
  }
}
void BM_RefuseNestedTables(benchmark::State& state) { Refuse(state, Repeat("<table><tr><td>", 66000)); }
void BM_RefuseMisnestedFormatting(benchmark::State& state) {
  std::string page = "<p>";
  for (int i = 0; i < 70; ++i) page += "<b id=" + std::to_string(i) + ">";
  Refuse(state, page + "</p>" + Repeat("<p>x</p>", 100000));
}
BENCHMARK(BM_RefuseNestedTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseMisnestedFormatting)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
