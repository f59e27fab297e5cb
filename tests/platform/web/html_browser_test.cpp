#include "platform/web/html_browser.h"

#include <gtest/gtest.h>

#include "browser_host_fixture.h"
#include "support/loopback_http_server.h"
#include "support/process_counts.h"
#include "support/shot_path.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);

const char kPage[] = R"(<html><head><title>Advert</title></head>
<body style="margin:0">
<div id="text" style="color:#ff0000; font-size:24px; padding:4px">WMW</div>
<table id="table" style="border:2px solid #0000ff"><tr><td id="cell">a</td><td>b</td></tr></table>
<div><img id="pic" src="/pic.png" width="40" height="30"></div>
<p style="margin:0"><a id="open" href="APP:Open" style="font-size:20px">Open</a></p>
<p id="last" style="margin:0"><a id="next" href="next.htm">next</a></p>
</body></html>)";

class HtmlBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Serve("/page.htm", LoopbackHttpServer::Route::Page("text/html", kPage));
    server_.Serve("/pic.png", LoopbackHttpServer::Route::Page("image/png", TwoBandPng(40, 30, kBlue, kGreen)));
    server_.Serve("/next.htm", LoopbackHttpServer::Route::Page("text/html", "<p>second page</p>"));
    browser_.Resize(300, 200);
  }
  // Navigates and waits for the page.
  void Open(const std::string& path) {
    size_t before = host_.completed.size();
    web::Navigation navigation;
    navigation.url = server_.Url(path);
    browser_.Navigate(navigation);
    ASSERT_TRUE(host_.RunUntil([&] { return host_.completed.size() > before; }));
  }

  LoopbackHttpServer server_;
  TestBrowserHost host_;
  web::HtmlBrowser browser_{host_};
};

TEST_F(HtmlBrowserTest, ShowsTextTableAndPictureWhereTheyAreLaidOut) {
  Open("/page.htm");
  EXPECT_EQ(host_.completed.back(), server_.Url("/page.htm"));
  EXPECT_EQ(browser_.Title(), "Advert");
  Canvas canvas(300, 200);
  browser_.Draw(canvas.dc());
  TempFolder shots;
  canvas.SavePng(ShotPath(shots, "html_browser_page.png"));

  auto text = browser_.PlacementOf("#text");
  auto table = browser_.PlacementOf("#table");
  auto pic = browser_.PlacementOf("#pic");
  ASSERT_TRUE(text && table && pic);
  EXPECT_GT(canvas.Count(*text, kRed), 20);       // the glyphs, in the text's colour
  EXPECT_GT(canvas.Count(*table, kBlue), 40);     // the table's border
  EXPECT_EQ(pic->right - pic->left, 40);
  EXPECT_EQ(pic->bottom - pic->top, 30);
  // The picture, upright: blue above, green below, filling its box.
  RECT upper{pic->left, pic->top, pic->right, pic->top + 15};
  RECT lower{pic->left, pic->top + 15, pic->right, pic->bottom};
  EXPECT_EQ(canvas.Count(upper, kBlue), 40 * 15);
  EXPECT_EQ(canvas.Count(lower, kGreen), 40 * 15);
  // Below the last line the page is white.
  auto last = browser_.PlacementOf("#last");
  ASSERT_TRUE(last);
  EXPECT_GT(canvas.Inked(*last), 0);
  EXPECT_EQ(canvas.Inked(RECT{0, last->bottom, 300, 200}), 0);
}

TEST_F(HtmlBrowserTest, LinksNavigateThroughTheHostAndAppAddressesAreCancelled) {
  Open("/page.htm");
  Canvas canvas(300, 200);
  browser_.Draw(canvas.dc());
  auto open = browser_.PlacementOf("#open");
  ASSERT_TRUE(open);
  int x = (open->left + open->right) / 2, y = (open->top + open->bottom) / 2;
  browser_.MouseMove(x, y);
  browser_.LButtonDown(x, y);
  browser_.LButtonUp(x, y);
  ASSERT_TRUE(host_.RunUntil([&] { return !host_.app_commands.empty(); }));
  EXPECT_EQ(host_.app_commands, std::vector<std::string>{"Open"});
  EXPECT_EQ(browser_.LocationUrl(), server_.Url("/page.htm"));  // the page stays
  EXPECT_EQ(server_.Requests().size(), 2u);                     // the page and its picture, nothing more

  auto next = browser_.PlacementOf("#next");
  ASSERT_TRUE(next);
  x = (next->left + next->right) / 2, y = (next->top + next->bottom) / 2;
  browser_.LButtonDown(x, y);
  browser_.LButtonUp(x, y);
  ASSERT_TRUE(host_.RunUntil([&] { return host_.completed.size() == 2; }));
  EXPECT_EQ(host_.asked.back().url, server_.Url("/next.htm"));  // resolved against the page
  EXPECT_EQ(browser_.LocationUrl(), server_.Url("/next.htm"));
}

TEST_F(HtmlBrowserTest, NavigatePostDeliversBodyAndHeadersByteForByte) {
  web::Navigation post;
  post.url = server_.Url("/next.htm");
  post.headers = "Content-Type: application/x-www-form-urlencoded\r\nX-Seat: 3\r\n";
  const std::string body("a=1&b=\x00\xC5\xC6", 8);
  post.post_data.assign(body.begin(), body.end());
  browser_.Navigate(post);
  ASSERT_TRUE(host_.RunUntil([&] { return !host_.completed.empty(); }));
  auto seen = server_.Requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, body);
  EXPECT_EQ(seen[0].headers["x-seat"], "3");
  EXPECT_EQ(seen[0].headers["content-type"], "application/x-www-form-urlencoded");
}

TEST_F(HtmlBrowserTest, ScrollsWithinThePage) {
  std::string tall = "<body style='margin:0'>";
  for (int i = 0; i < 60; ++i) tall += "<div id='d" + std::to_string(i) + "' style='height:20px'>" + std::to_string(i) + "</div>";
  browser_.LoadHtml(tall + "</body>", "http://127.0.0.1/tall.htm");
  EXPECT_EQ(browser_.ContentHeight(), 1200);
  auto first = browser_.PlacementOf("#d10");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->top, 200);
  browser_.MouseWheel(-120);  // one notch down
  EXPECT_EQ(browser_.ScrollY(), web::HtmlBrowser::kWheelStepPx);
  EXPECT_EQ(browser_.PlacementOf("#d10")->top, 200 - web::HtmlBrowser::kWheelStepPx);
  browser_.ScrollTo(5000);
  EXPECT_EQ(browser_.ScrollY(), 1000);  // the last screenful, no further
  browser_.ScrollBy(-5000);
  EXPECT_EQ(browser_.ScrollY(), 0);
}

TEST_F(HtmlBrowserTest, ReadsGbkPagesAndTheirStyleSheets) {
  server_.Serve("/gbk.htm", LoopbackHttpServer::Route::Page(
                                "text/html",
                                "<html><head><meta http-equiv='Content-Type' content='text/html; charset=gb2312'>"
                                "<title>\xC4\xE3\xBA\xC3</title><link rel='stylesheet' href='css/s.css'></head>"
                                "<body><div id='t'>x</div></body></html>"));
  server_.Serve("/css/s.css", LoopbackHttpServer::Route::Page("text/css", "#t { background: #00a000; height: 20px }"));
  Open("/gbk.htm");
  EXPECT_EQ(browser_.Title(), "\xE4\xBD\xA0\xE5\xA5\xBD");  // as UTF-8
  Canvas canvas(300, 200);
  browser_.Draw(canvas.dc());
  auto t = browser_.PlacementOf("#t");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->bottom - t->top, 20);
  EXPECT_GT(canvas.Count(*t, kGreen), (t->right - t->left) * 20 / 2);
}

TEST_F(HtmlBrowserTest, BadPagesAndAddressesAreDropped) {
  server_.Serve("/garbage.png", LoopbackHttpServer::Route::Page("image/png", "\x89PNG broken"));
  server_.Serve("/bad.htm", LoopbackHttpServer::Route::Page(
                                "text/html", "<<<div><table><td><img src='/garbage.png'><img src='file:///etc/passwd'></table"));
  Open("/bad.htm");  // shown as far as it goes, without its pictures
  Canvas canvas(300, 200);
  browser_.Draw(canvas.dc());

  web::Navigation missing;
  missing.url = server_.Url("/missing.htm");
  browser_.Navigate(missing);
  ASSERT_TRUE(host_.RunUntil([&] { return !host_.errors.empty(); }));
  // The page that could not be had is not shown: the view says so.
  EXPECT_EQ(browser_.Notice(), web::HtmlBrowser::kTextPageFailed);
  EXPECT_EQ(browser_.ContentHeight(), 0);
  web::Navigation odd;
  odd.url = "javascript:alert(1)";
  browser_.Navigate(odd);
  EXPECT_EQ(host_.errors.size(), 2u);
  EXPECT_EQ(browser_.LocationUrl(), server_.Url("/missing.htm"));  // not opened: nothing changes
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Pages as hostile hosts make them, small enough to be laid out at length
// in a test: each is refused before it is laid out, and the view says so in
// a line of its own instead.
TEST_F(HtmlBrowserTest, HostilePagesAreRefusedWithAPlainMessage) {
  std::string formatting = "<p>";
  for (int i = 0; i < 100; ++i) formatting += "<b id=" + std::to_string(i) + ">";
  const std::pair<std::string, std::string> pages[] = {
      {"/tables.htm", Repeat("<table><tr><td>", 11) + "x"},
      {"/divs.htm", Repeat("<div>", 100) + "x"},
      {"/formatting.htm", formatting + "</p>" + Repeat("<p>x</p>", 700)},
      {"/words.htm", Repeat("mahjong ", 31000)},
      {"/large.htm", "<!--" + std::string(size_t(1) << 20, 'x') + "-->"},
  };
  Open("/page.htm");
  for (const auto& [path, page] : pages) {
    server_.Serve(path, LoopbackHttpServer::Route::Page("text/html", page));
    const size_t errors = host_.errors.size(), shown = host_.completed.size();
    web::Navigation navigation;
    navigation.url = server_.Url(path);
    browser_.Navigate(navigation);
    ASSERT_TRUE(host_.RunUntil([&] { return host_.errors.size() > errors || host_.completed.size() > shown; }))
        << path;
    EXPECT_EQ(host_.completed.size(), shown) << path;
    EXPECT_EQ(browser_.ContentHeight(), 0) << path;
    EXPECT_EQ(browser_.Notice(), web::HtmlBrowser::kTextPageRefused) << path;
  }
  Canvas canvas(300, 200);
  browser_.Draw(canvas.dc());
  EXPECT_GT(canvas.Inked(RECT{0, 0, 300, 40}), 20);  // the line, at the top
  EXPECT_EQ(canvas.Inked(RECT{0, 40, 300, 200}), 0);
}

// Pictures of 1024 x 1024: the page's budget holds two; each one after is
// cut off as soon as its first bytes tell its size, and not shown.
TEST_F(HtmlBrowserTest, APagesPicturesShareOneBudget) {
  server_.Serve("/big.png", LoopbackHttpServer::Route::Page("image/png", TwoBandPng(1024, 1024, kBlue, kGreen)));
  std::string page = "<body style='margin:0'>";
  for (int i = 0; i < 8; ++i) page += "<div><img id='i" + std::to_string(i) + "' src='/big.png?" + std::to_string(i) + "'></div>";
  server_.Serve("/pictures.htm", LoopbackHttpServer::Route::Page("text/html", page));
  Open("/pictures.htm");
  int shown = 0;
  for (int i = 0; i < 8; ++i) {
    std::optional<RECT> placed = browser_.PlacementOf("#i" + std::to_string(i));
    ASSERT_TRUE(placed);
    shown += placed->right - placed->left == 1024;
  }
  EXPECT_EQ(shown, 2);
}

// However many pictures a page names, it fetches a bounded count of them.
TEST_F(HtmlBrowserTest, APageFetchesABoundedCountOfPictures) {
  server_.Serve("/dot.png", LoopbackHttpServer::Route::Page("image/png", TwoBandPng(2, 2, kBlue, kGreen)));
  std::string page;
  for (int i = 0; i < 100; ++i) page += "<img src='/dot.png?" + std::to_string(i) + "'>";
  server_.Serve("/dots.htm", LoopbackHttpServer::Route::Page("text/html", page));
  Open("/dots.htm");
  EXPECT_EQ(server_.Requests().size(), 1 + web::ResourceBudget{}.max_count);
}

// Navigations faster than the fetches they stop can end: past a few
// threads, a navigation is refused rather than given one more.
TEST_F(HtmlBrowserTest, NavigationsFasterThanTheirFetchesEndHoldAFewThreads) {
  server_.Serve("/hang.htm", LoopbackHttpServer::Route::Hang());
  web::Navigation hanging;
  hanging.url = server_.Url("/hang.htm");
  const size_t before = testsupport::Threads();
  for (int i = 0; i < 10; ++i) browser_.Navigate(hanging);
  EXPECT_LE(testsupport::Threads(), before + web::HtmlBrowser::kMaxFetchThreads);
}

// A browser that goes while its page is still being fetched stops the
// fetch and waits for it: no worker is left inside libcurl, where one
// still running when the program exits crashes it.
TEST_F(HtmlBrowserTest, ABrowserThatGoesEndsTheFetchStillRunning) {
  server_.Serve("/hang.htm", LoopbackHttpServer::Route::Hang());
  auto browser = std::make_unique<web::HtmlBrowser>(host_);
  web::Navigation navigation;
  navigation.url = server_.Url("/hang.htm");
  browser->Navigate(navigation);
  ASSERT_TRUE(server_.WaitForRequests(1));
  EXPECT_EQ(server_.HungUpOnByClient(), 0u);
  browser.reset();
  EXPECT_EQ(server_.HungUpOnByClient(), 1u);
  host_.RunUntil([] { return false; }, 50);  // nothing is shown by a browser that is gone
  EXPECT_TRUE(host_.completed.empty());
  EXPECT_TRUE(host_.errors.empty());
}

// A newer navigation ends the fetch it supersedes rather than leaving it
// to its time-out.
TEST_F(HtmlBrowserTest, ANewerNavigationEndsTheFetchItSupersedes) {
  server_.Serve("/hang.htm", LoopbackHttpServer::Route::Hang());
  web::Navigation hanging;
  hanging.url = server_.Url("/hang.htm");
  browser_.Navigate(hanging);
  ASSERT_TRUE(server_.WaitForRequests(1));
  Open("/next.htm");
  EXPECT_TRUE(server_.WaitForHangUps(1, 5000));  // the time-out is 30 s
  EXPECT_TRUE(host_.errors.empty());
  EXPECT_EQ(browser_.LocationUrl(), server_.Url("/next.htm"));
}

}  // namespace
