// The qorv program, started by the hall and playing its hand on its own,
// whose advert host serves pages that cost far more to draw than to read,
// and pages a player expects to see: a word of 100,000 letters that turns
// 1000 pixels high under the pointer, and a box 10^9 pixels tall redrawn
// under it, the pointer moved over the pane on the program's X display
// while the table waits for a throw; a word of 200,000 letters 1000 pixels
// high whose build is under way when the hall goes; and a 150 KB article of
// text, tables and lists, which the hall closes at moments through its
// build, and under the pointer while the program is held off the processor
// now and then. The table keeps its pace, the window answers, the article
// shows, and the program leaves with 0 within its closing time. Loopback
// only.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "support/loopback_http_server.h"
#include "support/x_display.h"
#include "tests/game/app/flood_fixture.h"
#include "tests/game/support/png_reader.h"
#include "tests/platform/web/layout_pages.h"

namespace {

using namespace qorv_test;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
// What the room names for game 36 of HallArgs.
constexpr char kAdvertPath[] = "/advert/window/36/qv.htm";
constexpr char kStyleSheetPath[] = "/advert/window/36/qv.css";
constexpr uint32_t kHoverInk = 0xFF00FF;    // the hover page's background
constexpr uint32_t kTallBoxInk = 0x00FF00;  // the tall box's background
constexpr uint32_t kHeadingInk = 0x333366;  // the article's headings
constexpr uint32_t kShownWaitMs = 30000;
// Pointer moves over the pane while the table waits for the throw.
constexpr int kPointerMoves = 12;
// Moments through the long article's build, which takes some 300 ms in
// the plain build on a quiet machine, at which the hall closes the program.
constexpr uint32_t kCloseMomentsMs[] = {0, 20, 60, 120, 200, 280};
// The program held off the processor, each time for longer than a call
// into a page may take of its own (the user-interface thread's bound).
constexpr int kHolds = 40;
constexpr DWORD kHeldMs = 300;
constexpr DWORD kHeldEveryMs = 340;

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

Box Find(const PngPicture& shot, uint32_t ink) {
  Box box;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) != ink) continue;
      box.left = std::min(box.left, x), box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

class CostlyPages : public Flood {
 protected:
  // The program at its first quiet turn, its advert and notice hosts ours,
  // on the test's X display when `display` is given.
  void Start(const testsupport::XDisplay* display = nullptr) {
    std::vector<std::string> env;
    if (display) env = {"DISPLAY=" + display->Name(), "SDL_AUDIODRIVER=dummy"};
    ASSERT_NO_FATAL_FAILURE(StartToAQuietTurn(
        {"--no-web", "--advert-host", "127.0.0.1:" + std::to_string(adverts.port()), "--notice-host",
         "127.0.0.1:" + std::to_string(notices.port())},
        env));
  }

  // Pictures of the screen until `ink` shows, at most kShownWaitMs.
  Box WaitForInk(const testsupport::XDisplay& display, uint32_t ink, int at_least) {
    const std::string path = qorv_test::ProgramShotFolder(shots) + "/screen.png";
    for (const ULONGLONG end = GetTickCount64() + kShownWaitMs; GetTickCount64() < end;) {
      PngPicture shot;
      if (display.Shot(path) && shot.Load(path) && shot.width == kScreenWidth) {
        const Box box = Find(shot, ink);
        if (!box.empty() && shot.Count(box.left, box.top, box.right, box.bottom, ink) >= at_least) return box;
      }
      hall->ReadFor(100);  // the program's log meanwhile, and a pause between pictures
    }
    return {};
  }

  // With the advert host serving `page`, the pointer moves over the pane
  // on the program's X display while the table waits for a throw: the
  // throw comes in its time, the window answers throughout, and the
  // program leaves with 0 within its closing time.
  void PointerOverThePageKeepsTheTablesPace(const std::string& page, uint32_t ink, const char* what) {
    testsupport::XDisplay display(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(display.Started());
    adverts.Serve(kAdvertPath, LoopbackHttpServer::Route::Page("text/html", page));
    ASSERT_NO_FATAL_FAILURE(Start(&display));
    const Box pane = WaitForInk(display, ink, 400);
    ASSERT_FALSE(pane.empty()) << "the page is not shown\n" << hall->Seen();
    begun = GetTickCount64();
    Prober prober(window, begun, ProbeMs() / 2, ProbeMs());

    const ULONGLONG drawn = Next(kDrawRequest, 5000);
    ASSERT_NE(drawn, 0u);
    Step("pointer");
    for (int i = 0; i < kPointerMoves; ++i) {
      const int x = pane.left + (pane.right - pane.left) * (i % 4 + 1) / 5;
      const int y = pane.top + (pane.bottom - pane.top) * (i % 3 + 1) / 4;
      ASSERT_TRUE(display.MovePointer(x, y));
    }
    Step("moved");
    const ULONGLONG thrown = Next(kThrowRequest, kGiveUpMs);
    ASSERT_NE(thrown, 0u) << "no throw " << kGiveUpMs << " ms after the draw";
    std::printf("pointer over %s: throw %llu ms after the draw (due at %u)\n", what, Ms(thrown - drawn),
                kThrowDueMs);
    EXPECT_LE(thrown - drawn, kThrowDueMs + LateMs() + kTickSlackMs);
    EXPECT_EQ(hall->Seen().find("refused"), std::string::npos) << hall->Seen();
    ExpectAnsweredThroughout(prober);
    EXPECT_LE(CloseThroughTheHall(), CloseMs());
  }

  LoopbackHttpServer adverts;
  LoopbackHttpServer notices;
  TempFolder shots;
};

// The word grows under the pointer on every move: each is measured from the
// font's metrics and drawn where it shows, within the page's budget, while
// the table plays on.
TEST_F(CostlyPages, AWordThatGrowsUnderThePointerKeepsTheTablesPace) {
  if (!testsupport::XDisplay::Available()) GTEST_SKIP() << "needs Xvfb, xdotool and python3 with Pillow";
  PointerOverThePageKeepsTheTablesPace(layout_pages::HugeOnHover(100000), kHoverInk, "the growing word");
}

// A box 10^9 pixels tall, drawn anew on every move of the pointer over the
// pane: each draw fills what shows of it, as fast as a box of the pane's
// size.
TEST_F(CostlyPages, ABoxAGigapixelTallUnderThePointerKeepsTheTablesPace) {
  if (!testsupport::XDisplay::Available()) GTEST_SKIP() << "needs Xvfb, xdotool and python3 with Pillow";
  PointerOverThePageKeepsTheTablesPace(
      "<html><head><style>body:hover div{color:red}</style></head><body>"
      "<div style=\"height:1000000000px;background:#0f0\">x</div></body></html>",
      kTallBoxInk, "the tall box");
}

// The hall goes while the worker builds a page that would take it many
// seconds: the build stops and the program leaves with 0 in its time. The
// page's style sheet is held until then, so the build begins only when the
// test lets it.
TEST_F(CostlyPages, ACloseDuringALongBuildEndsTheProgramInTime) {
  const std::string page = layout_pages::HugeWord(200000, 1000);
  adverts.Serve(kAdvertPath, LoopbackHttpServer::Route::Page(
                                 "text/html", "<link rel=stylesheet href='" + std::string(kStyleSheetPath) + "'>" +
                                                  page));
  adverts.Serve(kStyleSheetPath, LoopbackHttpServer::Route::Held("text/css", "body{color:#000}"));
  std::vector<std::string> args = HallArgs(server.port(), 1001, 0);
  args.insert(args.end(), {"--no-web", "--advert-host", "127.0.0.1:" + std::to_string(adverts.port()),
                           "--notice-host", "127.0.0.1:" + std::to_string(notices.port())});
  hall = std::make_unique<testsupport::PipedProgram>(MJ_HALL_PROGRAM, args, std::vector<std::string>{}, 30000);
  ASSERT_TRUE(hall->Started());
  ASSERT_TRUE(hall->WaitForLine("sent table information")) << hall->Seen();
  ASSERT_TRUE(adverts.WaitForRequests(2, 30000)) << hall->Seen();
  adverts.Release();
  EXPECT_LE(CloseThroughTheHall(), CloseMs());
}

class CloseMoments : public CostlyPages, public ::testing::WithParamInterface<uint32_t> {};

// The hall goes at a moment of the build of a long article: wherever the
// worker is (parsing the text, making the elements, matching their style,
// laying them out) it stops there and the program leaves with 0 in its
// time, nothing of the page left unfreed (the address sanitizer's build
// ends with its leak check). The moment counts from the release of the
// page's style sheet, which the build waits for.
TEST_P(CloseMoments, LeaveNothingOfABuildBehind) {
  adverts.Serve(kAdvertPath, LoopbackHttpServer::Route::Page(
                                 "text/html", "<link rel=stylesheet href='" + std::string(kStyleSheetPath) + "'>" +
                                                  layout_pages::ArticleOf(layout_pages::kLongArticleBytes)));
  adverts.Serve(kStyleSheetPath, LoopbackHttpServer::Route::Held("text/css", "body{color:#000}"));
  std::vector<std::string> args = HallArgs(server.port(), 1001, 0);
  args.insert(args.end(), {"--no-web", "--advert-host", "127.0.0.1:" + std::to_string(adverts.port()),
                           "--notice-host", "127.0.0.1:" + std::to_string(notices.port())});
  hall = std::make_unique<testsupport::PipedProgram>(MJ_HALL_PROGRAM, args, std::vector<std::string>{},
                                                     pace.Ms(kStartWaitMs));
  ASSERT_TRUE(hall->Started());
  ASSERT_TRUE(hall->WaitForLine("sent table information")) << hall->Seen();
  ASSERT_TRUE(adverts.WaitForRequests(2, int(pace.Ms(kStartWaitMs)))) << hall->Seen();
  adverts.Release();
  Sleep(pace.Ms(GetParam()));
  EXPECT_LE(CloseThroughTheHall(), CloseMs());
}

INSTANTIATE_TEST_SUITE_P(CostlyPages, CloseMoments, ::testing::ValuesIn(kCloseMomentsMs),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return "At" + std::to_string(info.param) + "Ms";
                         });

// A long article as a news host serves it shows in the advert pane.
TEST_F(CostlyPages, ALongArticleIsShown) {
  if (!testsupport::XDisplay::Available()) GTEST_SKIP() << "needs Xvfb, xdotool and python3 with Pillow";
  testsupport::XDisplay display(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(display.Started());
  const std::string article = layout_pages::ArticleOf(layout_pages::kLongArticleBytes);
  ASSERT_GE(article.size(), layout_pages::kLongArticleBytes);
  adverts.Serve(kAdvertPath, LoopbackHttpServer::Route::Page("text/html", article));
  ASSERT_NO_FATAL_FAILURE(Start(&display));
  EXPECT_FALSE(WaitForInk(display, kHeadingInk, 20).empty()) << "the article is not shown\n" << hall->Seen();
  EXPECT_EQ(hall->Seen().find("refused"), std::string::npos) << hall->Seen();
  EXPECT_LE(CloseThroughTheHall(), CloseMs());
}

// The pointer moves over a long article while the program is held off
// the processor now and then, as a loaded machine holds it, longer each
// time than a call into the page may take of its own: a call kept waiting
// is not charged the wait, so the article stays shown.
TEST_F(CostlyPages, ALongArticleStaysShownWhileTheProgramIsHeldOffTheProcessor) {
  if (!testsupport::XDisplay::Available()) GTEST_SKIP() << "needs Xvfb, xdotool and python3 with Pillow";
  testsupport::XDisplay display(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(display.Started());
  adverts.Serve(kAdvertPath, LoopbackHttpServer::Route::Page(
                                 "text/html", layout_pages::ArticleOf(layout_pages::kLongArticleBytes)));
  ASSERT_NO_FATAL_FAILURE(Start(&display));
  const Box headings = WaitForInk(display, kHeadingInk, 20);
  ASSERT_FALSE(headings.empty()) << "the article is not shown\n" << hall->Seen();
  std::atomic<bool> holding{true};
  std::thread holder([&] {
    for (int hold = 0; hold < kHolds; ++hold) {
      ::kill(pid_t(client), SIGSTOP);
      Sleep(kHeldMs);
      ::kill(pid_t(client), SIGCONT);
      Sleep(kHeldEveryMs - kHeldMs);
    }
    holding = false;
  });
  int moves = 0;
  for (; holding; ++moves) {
    const int x = headings.left + (headings.right - headings.left) * (moves % 4 + 1) / 5;
    const int y = headings.top + (headings.bottom - headings.top) * (moves % 3 + 1) / 4;
    display.MovePointer(x, y);
  }
  holder.join();
  std::printf("%d pointer moves over the article while the program was held %d times\n", moves, kHolds);
  EXPECT_FALSE(WaitForInk(display, kHeadingInk, 20).empty()) << "the article is gone\n" << hall->Seen();
  EXPECT_EQ(hall->Seen().find("refused"), std::string::npos) << hall->Seen();
  EXPECT_LE(CloseThroughTheHall(), CloseMs());
}

}  // namespace
