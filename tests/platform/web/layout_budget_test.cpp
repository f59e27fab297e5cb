#include "platform/web/layout_budget.h"

#include <gtest/gtest.h>

#include <string>

#include "browser_host_fixture.h"
#include "platform/web/html_browser.h"
#include "support/loopback_http_server.h"
#include "support/pace.h"
#include "tests/platform/web/layout_pages.h"

namespace {

constexpr int kPaneWidth = 240;
constexpr int kPaneHeight = 300;
// A page's refusal comes within this on a quiet machine in the plain build.
constexpr uint32_t kRefusalWaitMs = 10000;

TEST(LayoutBudget, StopsACallPastItsWorkAndStartsEachCallAfresh) {
  web::LayoutBudget budget(web::LayoutLimits{.max_work = 1000, .max_cpu_ms = 60000, .build_factor = 3});
  budget.Begin();
  budget.Charge(1000);
  EXPECT_THROW(budget.Charge(1), web::LayoutOverrun);
  budget.Begin();
  EXPECT_EQ(budget.Spent(), 0u);
  budget.Begin(3);
  EXPECT_NO_THROW(budget.Charge(3000));
  EXPECT_THROW(budget.Charge(1), web::LayoutOverrun);
}

// Steps that cost more than their units say are stopped by the thread's clock.
TEST(LayoutBudget, StopsACallPastItsTimeWhateverItsUnits) {
  web::LayoutBudget budget(web::LayoutLimits{.max_work = UINT64_MAX / 2, .max_cpu_ms = 20, .build_factor = 1});
  budget.Begin();
  volatile uint64_t sink = 0;
  std::string stopped;
  try {
    for (;;) {
      for (int i = 0; i < 1000; ++i) sink = sink + uint64_t(i);
      budget.Charge(1);
    }
  } catch (const web::LayoutOverrun& overrun) {
    stopped = overrun.what();
  }
  EXPECT_TRUE(stopped.ends_with(" ms")) << stopped;  // its time, not its work
}

class LayoutBudgetBrowser : public ::testing::Test {
 protected:
  void SetUp() override { browser_.Resize(kPaneWidth, kPaneHeight); }

  LoopbackHttpServer server_;
  TestBrowserHost host_;
  web::HtmlBrowser browser_{host_};
  testsupport::Pace pace_;
};

// Pages that pass the page check but drive litehtml past any bound: each is
// refused, on the page's worker or when it is first drawn, and the view
// says so.
TEST_F(LayoutBudgetBrowser, PagesThatDriveLayoutPastItsBudgetAreRefused) {
  for (const layout_pages::Page& page : layout_pages::Hostile()) {
    const std::string path = std::string("/") + page.id + ".htm";
    server_.Serve(path, LoopbackHttpServer::Route::Page("text/html", page.html));
    const size_t errors = host_.errors.size(), shown = host_.completed.size();
    web::Navigation navigation;
    navigation.url = server_.Url(path);
    browser_.Navigate(navigation);
    // The build may take its whole time before it is refused: the wait
    // follows this run's pace.
    ASSERT_TRUE(host_.RunUntil([&] { return host_.errors.size() > errors || host_.completed.size() > shown; },
                               int(pace_.Ms(kRefusalWaitMs))))
        << page.id;
    Canvas canvas(kPaneWidth, kPaneHeight);
    browser_.Draw(canvas.dc());
    EXPECT_EQ(browser_.Notice(), web::HtmlBrowser::kTextPageRefused) << page.id;
    EXPECT_EQ(browser_.ContentHeight(), 0) << page.id;
    EXPECT_GT(canvas.Inked(RECT{0, 0, kPaneWidth, 40}), 20) << page.id;  // the notice
  }
}

TEST_F(LayoutBudgetBrowser, OrdinaryPagesAreShownAtEveryWidth) {
  for (const layout_pages::Page& page : layout_pages::Ordinary()) {
    browser_.Resize(kPaneWidth, kPaneHeight);
    browser_.LoadHtml(page.html, "http://127.0.0.1/page.htm");
    for (int width : {kPaneWidth, 100, 600, 1000, 80, kPaneWidth}) {
      browser_.Resize(width, kPaneHeight);
      Canvas canvas(kPaneWidth, kPaneHeight);
      browser_.Draw(canvas.dc());
      EXPECT_EQ(browser_.Notice(), "") << page.id << " at " << width;
      EXPECT_GT(browser_.ContentHeight(), 0) << page.id << " at " << width;
    }
  }
}

// Text costs what its letters cost to measure and to draw: a long word
// that turns huge under the pointer, a huge word of many letters and every
// Hangul syllable large are measured from the fonts' metrics and drawn
// where they show, within the budget.
TEST_F(LayoutBudgetBrowser, PagesOfCostlyTextAreShownWhereTheyShow) {
  browser_.LoadHtml(layout_pages::HugeOnHover(100000), "http://127.0.0.1/hover.htm");
  ASSERT_EQ(browser_.Notice(), "");
  for (int x = 10; x < kPaneWidth; x += 40) {
    browser_.MouseMove(x, 20);
    Canvas canvas(kPaneWidth, kPaneHeight);
    browser_.Draw(canvas.dc());
    EXPECT_EQ(browser_.Notice(), "") << "pointer at " << x;
  }
  for (const std::string& page : {layout_pages::HugeWord(200000, 300), layout_pages::HangulPage(200)}) {
    browser_.LoadHtml(page, "http://127.0.0.1/text.htm");
    Canvas canvas(kPaneWidth, kPaneHeight);
    browser_.Draw(canvas.dc());
    EXPECT_EQ(browser_.Notice(), "");
    EXPECT_GT(canvas.Inked(RECT{0, 0, kPaneWidth, kPaneHeight}), 100);
  }
}

// Media queries make a page cheap at one width and costly at another: its
// layouts after the view's size changes keep to the same budget.
TEST_F(LayoutBudgetBrowser, APageCostlyOnlyWhenWideIsRefusedWhenTheViewGrows) {
  browser_.LoadHtml(layout_pages::WideOnlyFloats(), "http://127.0.0.1/wide.htm");
  EXPECT_EQ(browser_.Notice(), "");
  EXPECT_GT(browser_.ContentHeight(), 0);
  browser_.Resize(600, kPaneHeight);
  EXPECT_EQ(browser_.Notice(), web::HtmlBrowser::kTextPageRefused);
  EXPECT_EQ(browser_.ContentHeight(), 0);
}

}  // namespace
