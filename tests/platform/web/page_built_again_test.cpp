// A call into a page stopped by its time on a machine whose host takes
// the processor away now and then (the thread's clock counts what the host
// takes): the page is built again and shown where it stood, and refused
// only when its time stops it again soon after.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "browser_host_fixture.h"
#include "platform/web/html_browser.h"
#include "support/loopback_http_server.h"
#include "tests/platform/web/layout_pages.h"

namespace {

constexpr int kPaneWidth = 240;
constexpr int kPaneHeight = 300;
constexpr int kScrolledPx = 200;
constexpr size_t kArticleBytes = 20000;
constexpr uint32_t kHeldMs = 200;        // past the 85 ms a call may take
constexpr uint32_t kBuildHeldMs = 2000;  // past the second a build may take

// The budget's clocks as a host moves them, for whichever thread reads
// them: each look at the wall is a step of the thread's own work, and a
// call the host holds has both clocks jump at once half way through it.
class HostHeldClocks final : public web::LayoutClocks {
 public:
  uint64_t WallNs() const override {
    uint64_t step = kStepNs;
    const int looks = looks_to_hold_.load();
    if (looks > 0) {
      looks_to_hold_ = looks - 1;
      if (looks == 1) step += held_ns_;
    }
    return now_ += step;
  }
  uint64_t ThreadNs() const override { return now_; }
  // The next call is held at its third look at the wall (the budget looks
  // once as the call begins, and first reads the thread's clock at the
  // second), so the hold falls inside the time it counts.
  void HoldTheNextCall(uint32_t ms = kHeldMs) {
    held_ns_ = uint64_t(ms) * kNsPerMs;
    looks_to_hold_ = 3;
  }
  bool Held() const { return looks_to_hold_ == 0; }

 private:
  static constexpr uint64_t kNsPerMs = 1000000;
  // A look comes every 256 units of work, a microsecond of it: the units
  // stop a call before its time does.
  static constexpr uint64_t kStepNs = 1000;
  mutable std::atomic<uint64_t> now_{kNsPerMs};
  mutable std::atomic<int> looks_to_hold_{-1};
  std::atomic<uint64_t> held_ns_{0};
};

class PageBuiltAgain : public ::testing::Test {
 protected:
  void SetUp() override { ShowArticle(); }

  void ShowArticle() {
    browser_.Resize(kPaneWidth, kPaneHeight);
    browser_.LoadHtml(layout_pages::ArticleOf(kArticleBytes), "http://127.0.0.1/article.htm");
    ASSERT_EQ(browser_.Notice(), "");
    browser_.ScrollTo(kScrolledPx);
  }

  // Draws the view with the host holding the draw.
  void DrawHeld() {
    clocks_.HoldTheNextCall();
    Canvas canvas(kPaneWidth, kPaneHeight);
    browser_.Draw(canvas.dc());
    ASSERT_TRUE(clocks_.Held()) << "the draw ended before the hold";
  }

  // Waits for the page built again, and draws it.
  void ExpectShownAgain() {
    ASSERT_EQ(browser_.Notice(), "");
    ASSERT_TRUE(host_.RunUntil([&] { return browser_.ContentHeight() > 0; }));
    EXPECT_EQ(browser_.ScrollY(), kScrolledPx);
    Canvas canvas(kPaneWidth, kPaneHeight);
    browser_.Draw(canvas.dc());
    EXPECT_EQ(browser_.Notice(), "");
    EXPECT_GT(canvas.Inked(RECT{0, 0, kPaneWidth, kPaneHeight}), 100);
  }

  void ExpectRefused() {
    EXPECT_EQ(browser_.Notice(), web::HtmlBrowser::kTextPageRefused);
    EXPECT_EQ(browser_.ContentHeight(), 0);
  }

  HostHeldClocks clocks_;
  TestBrowserHost host_;
  web::HtmlBrowser browser_{host_, clocks_};
};

TEST_F(PageBuiltAgain, AnOrdinaryPageHeldByTheHostIsShownAgainWhereItStood) {
  ASSERT_NO_FATAL_FAILURE(DrawHeld());
  ASSERT_NO_FATAL_FAILURE(ExpectShownAgain());
  EXPECT_TRUE(host_.completed.empty() && host_.errors.empty());  // the host heard of one page, not of two
}

// Stopped by its time again before it has answered kCallsToForgive calls,
// as a page costly on every call is, the page is refused; after them, it is
// built again as the first time.
TEST_F(PageBuiltAgain, APageStoppedAgainSoonIsRefused) {
  struct Case {
    uint64_t calls_between;
    bool refused;
  };
  for (const Case& between : {Case{0, true}, Case{web::HtmlBrowser::kCallsToForgive, false}}) {
    ShowArticle();
    ASSERT_NO_FATAL_FAILURE(DrawHeld());
    ASSERT_NO_FATAL_FAILURE(ExpectShownAgain());
    for (uint64_t call = 0; call < between.calls_between; ++call) browser_.MouseMove(int(call % kPaneWidth), 20);
    ASSERT_NO_FATAL_FAILURE(DrawHeld());
    if (between.refused) {
      ExpectRefused();
    } else {
      ASSERT_NO_FATAL_FAILURE(ExpectShownAgain());
    }
  }
}

// A page on its way replaces the one stopped, which is not built again.
TEST_F(PageBuiltAgain, APageStoppedWhileAnotherComesIsLetGoForIt) {
  LoopbackHttpServer server;
  server.Serve("/next.htm", LoopbackHttpServer::Route::Held("text/html", "<p>The next page</p>"));
  web::Navigation navigation;
  navigation.url = server.Url("/next.htm");
  browser_.Navigate(navigation);
  ASSERT_TRUE(server.WaitForRequests(1));
  ASSERT_NO_FATAL_FAILURE(DrawHeld());
  EXPECT_EQ(browser_.Notice(), "");
  EXPECT_EQ(browser_.ContentHeight(), 0);
  server.Release();
  ASSERT_TRUE(host_.RunUntil([&] { return !host_.completed.empty() || !host_.errors.empty(); }));
  EXPECT_EQ(host_.completed, std::vector<std::string>{navigation.url});
  EXPECT_EQ(browser_.Notice(), "");
  EXPECT_GT(browser_.ContentHeight(), 0);
}

// A call stopped by its work would be stopped again: its page is refused
// at once, as is one whose build is stopped by its time.
TEST_F(PageBuiltAgain, APageStoppedByItsWorkIsRefusedAtOnce) {
  browser_.LoadHtml(layout_pages::WideOnlyFloats(), "http://127.0.0.1/wide.htm");
  ASSERT_EQ(browser_.Notice(), "");
  browser_.Resize(600, kPaneHeight);
  ExpectRefused();
  clocks_.HoldTheNextCall(kBuildHeldMs);
  browser_.LoadHtml(layout_pages::ArticleOf(kArticleBytes), "http://127.0.0.1/article.htm");
  EXPECT_TRUE(clocks_.Held());
  ExpectRefused();
}

}  // namespace
