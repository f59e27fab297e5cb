#include "platform/web/layout_budget.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <string>
#include <thread>

#include "browser_host_fixture.h"
#include "platform/core/time.h"
#include "platform/web/html_browser.h"
#include "platform/web/page_document.h"
#include "support/loopback_http_server.h"
#include "support/pace.h"
#include "tests/platform/web/layout_pages.h"

namespace {

constexpr int kPaneWidth = 240;
constexpr int kPaneHeight = 300;
// A page's refusal comes within this on a quiet machine in the plain build.
constexpr uint32_t kRefusalWaitMs = 10000;
// A page is built again once when its time stops a call.
constexpr int kDrawsToRefuse = 2;
// A call of the user-interface thread into a page takes at most this of
// the thread's time, whatever the page: its budget's 85 ms, and what giving
// the page up and drawing the notice take. The thread's own time, since a
// busy machine lengthens the call by the wall, not by this. A sanitizer's
// build widens the budget's clock ten times and leaves the decision to its
// units: the figure is the plain build's.
constexpr double kInterfaceCallMs = 120;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kTimesTheInterface = false;
#else
constexpr bool kTimesTheInterface = true;
#endif

double ThreadMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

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

// A build its owner leaves (the program closing, another page coming)
// stops soon, however much of its budget is left; one nobody leaves runs on.
TEST(LayoutBudget, ABuildLeftBeforeItIsDoneStopsSoon) {
  constexpr uint32_t kQuietStopMs = 100;
  // Budgets that let the pages run for far longer than the test waits.
  const web::LayoutLimits lasting{
      .max_work = UINT64_MAX / 4, .max_cpu_ms = 20000, .build_factor = 1, .max_build_ms = 20000};
  const std::string ordinary = layout_pages::Ordinary().front().html;
  const std::string endless = layout_pages::Hostile().front().html;
  std::string reason;
  std::atomic<bool> stop{false};
  auto build = [&](const std::string& page) {
    return web::PageDocument::Build(page, "http://127.0.0.1/", {}, kPaneWidth, kPaneHeight, lasting, &reason, &stop);
  };
  EXPECT_TRUE(build(ordinary)) << reason;
  // Left before it began, it stops at once.
  stop = true;
  EXPECT_FALSE(build(ordinary));
  EXPECT_EQ(reason, "it was left before it was done");
  // Left while it lays out a page that would take hours.
  stop = false;
  std::atomic<ULONGLONG> left_at{0};
  std::thread leaver([&] {
    Sleep(200);  // into the page's layout; were it earlier, the build stops at once all the same
    left_at = GetTickCount64();
    stop = true;
  });
  const bool built = bool(build(endless));
  const ULONGLONG stopped_at = GetTickCount64();
  leaver.join();
  EXPECT_FALSE(built);
  EXPECT_EQ(reason, "it was left before it was done");
  EXPECT_LE(stopped_at - left_at, testsupport::Pace().Ms(kQuietStopMs));
}

// The budget's clocks as the test moves them: the wall's, and the
// thread's, which stands still while the call waits for a processor.
class FakeClocks final : public web::LayoutClocks {
 public:
  uint64_t WallNs() const override { return wall_; }
  uint64_t ThreadNs() const override { return thread_; }
  void Wait(uint64_t ms) { wall_ += ms * kNsPerMs; }
  void Run(uint64_t ns) {
    wall_ += ns;
    thread_ += ns;
  }
  static constexpr uint64_t kNsPerMs = 1000000;

 private:
  uint64_t wall_ = 7 * kNsPerMs;
  uint64_t thread_ = 3 * kNsPerMs;
};

// One call: its first steps, a wait for a processor, then its work; each
// step of work is a charge that the budget looks at the clocks for.
struct HeldCall {
  const char* name;
  uint32_t held_ms;  // after its first steps, before the budget first looks at the thread's clock
  uint32_t work_ms;
  uint32_t held_again_ms;  // half way through its work
  bool refused;
};

TEST(LayoutBudget, CountsOnlyTheThreadsOwnTime) {
  constexpr uint64_t kStepNs = 50000;
  constexpr uint64_t kStepUnits = 256;
  const HeldCall calls[] = {
      {"5 ms of work", 0, 5, 0, false},
      {"held 100 ms, then 5 ms of work", 100, 5, 0, false},
      {"held 1000 ms, then 80 ms of work", 1000, 80, 0, false},
      {"held 100 ms half way through 60 ms of work", 0, 60, 100, false},
      {"held twice, then 80 ms of work", 300, 80, 300, false},
      {"100 ms of work", 0, 100, 0, true},
      {"held 100 ms, then 100 ms of work", 100, 100, 0, true},
      {"held 100 ms half way through 100 ms of work", 0, 100, 100, true},
  };
  for (const HeldCall& call : calls) {
    FakeClocks clocks;
    web::LayoutBudget budget(web::LayoutLimits{.max_work = UINT64_MAX / 2, .max_cpu_ms = 85}, clocks);
    budget.Begin();
    std::string refused;
    try {
      for (int step = 0; step < 3; ++step) {
        clocks.Run(kStepNs / 10);
        budget.Charge(kStepUnits / 10);
      }
      clocks.Wait(call.held_ms);
      const uint64_t steps = call.work_ms * FakeClocks::kNsPerMs / kStepNs;
      for (uint64_t step = 0; step < steps; ++step) {
        if (step == steps / 2) clocks.Wait(call.held_again_ms);
        clocks.Run(kStepNs);
        budget.Charge(kStepUnits);
      }
    } catch (const web::LayoutOverrun& overrun) {
      refused = overrun.what();
    }
    EXPECT_EQ(!refused.empty(), call.refused) << call.name << ": " << refused;
  }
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
    // A page refused when drawn is refused by the user-interface thread's
    // draws, each of which still returns within about a tenth of a second:
    // one stopped by its time is built again first, and refused at its
    // next draw.
    for (int draw = 0; draw < kDrawsToRefuse && browser_.Notice().empty(); ++draw) {
      ASSERT_TRUE(host_.RunUntil([&] { return !browser_.Notice().empty() || browser_.ContentHeight() > 0; },
                                 int(pace_.Ms(kRefusalWaitMs))))
          << page.id;
      Canvas canvas(kPaneWidth, kPaneHeight);
      const double drawing = ThreadMs();
      browser_.Draw(canvas.dc());
      const double drawn_ms = ThreadMs() - drawing;
      if (kTimesTheInterface) {
        EXPECT_LE(drawn_ms, kInterfaceCallMs) << page.id;
      }
    }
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
  // Stopped by its time, it is built again first, at the new width.
  EXPECT_TRUE(host_.RunUntil([&] { return !browser_.Notice().empty(); }, int(pace_.Ms(kRefusalWaitMs))));
  EXPECT_EQ(browser_.Notice(), web::HtmlBrowser::kTextPageRefused);
  EXPECT_EQ(browser_.ContentHeight(), 0);
}

}  // namespace
