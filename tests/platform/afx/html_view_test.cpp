// CHtmlView on the headless screen: a page from a loopback server is drawn
// in the view's window, and a click on an "app:" link is cancelled and
// handed to the view's owner.
#include "platform/afx/html_view.h"

#include <gtest/gtest.h>
#include <strings.h>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/win/input.h"
#include "support/loopback_http_server.h"
#include "support/pictures.h"
#include "support/pump_messages.h"
#include "support/shot_path.h"

namespace {

// Both bands of the served picture are given this one colour, so a pixel read anywhere inside it
// must equal kBlue exactly.
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Left, top, right, bottom: a 300 by 200 view that leaves a margin of the 400 by 300 parent
// visible on each side.
constexpr RECT kViewAt{10, 20, 310, 220};

// The HTML control of the panes, in small: "app:" addresses become commands.
class AppView : public CHtmlView {
 public:
  // The view asks here before it goes to an address. *cancel is written on both paths, so an
  // ordinary address is let through explicitly. The prefix is compared without regard to case, and
  // url + 4 skips its four characters: "app:Open" is cancelled and leaves the command "Open".
  void OnBeforeNavigate2(LPCSTR url, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL* cancel) override {
    // Recorded before the decision, so asked holds the cancelled addresses as well as those let
    // through.
    asked.emplace_back(url);
    *cancel = strncasecmp(url, "app:", 4) == 0;
    if (*cancel) commands.emplace_back(url + 4);
  }
  void OnDocumentComplete(LPCSTR url) override { completed.emplace_back(url); }
  void PostNcDestroy() override {}  // a member, not deleted with its window

  std::vector<std::string> asked, commands, completed;
};

LRESULT CALLBACK Plain(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

class HtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen has to run before a window is made. It is as large as the parent, a borderless
    // pop-up at 0, 0, so the parent's client points are also screen points and OnScreen can simply
    // add the view's corner.
    ASSERT_EQ(display::StartHeadless(400, 300), display::Backend::kHeadless);
    WNDCLASS cls;
    cls.lpfnWndProc = Plain;
    cls.lpszClassName = "HtmlViewParent";
    // A grey parent makes the pixel check beside the view meaningful, since grey differs from
    // kBlue.
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    RegisterClass(&cls);
    parent_.m_hWnd = CreateWindowEx(0, "HtmlViewParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                    nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent_.m_hWnd);
    server_.Serve("/page.htm", LoopbackHttpServer::Route::Page("text/html", R"(<body style="margin:0">
<div id="pic"><img src="pic.png" width="40" height="30"></div>
<div id="link"><a href="app:Open" style="font-size:24px">Open</a></div></body>)"));
    server_.Serve("/pic.png", LoopbackHttpServer::Route::Page("image/png", TwoBandPng(40, 30, kBlue, kBlue)));
  }
  void TearDown() override {
    // The child goes before its parent, and both go while the display still runs.
    view_.DestroyWindow();
    DestroyWindow(parent_.m_hWnd);
    display::Stop();
  }
  // Empties the queue and returns at once. It doesn't wait for messages still to come, which is
  // what PumpMessagesUntil is for.
  void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  // The view's point as a screen point.
  POINT OnScreen(int x, int y) { return POINT{kViewAt.left + x, kViewAt.top + y}; }

  CWnd parent_;
  AppView view_;
  LoopbackHttpServer server_;
};

TEST_F(HtmlViewTest, ShowsThePageAndHandsAppLinksToItsOwner) {
  ASSERT_TRUE(view_.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kViewAt, &parent_, 1001));
  EXPECT_EQ(GetDlgCtrlID(view_.GetSafeHwnd()), 1001);
  view_.Navigate(server_.Url("/page.htm").c_str());
  ASSERT_TRUE(PumpMessagesUntil([&] { return !view_.completed.empty(); }));
  EXPECT_EQ(std::string(view_.GetLocationURL()), server_.Url("/page.htm"));
  // Completion of the document is only a callback, so messages still queued are dispatched before
  // any pixel is read.
  Pump();
  TempFolder shots;
  display::SavePng(nullptr, ShotPath(shots, "html_view_screen.png"));

  // The picture on the screen where the page put it inside the view.
  auto pic = view_.Browser()->PlacementOf("#pic img");
  ASSERT_TRUE(pic);
  HDC screen = GetDC(nullptr);
  POINT corner = OnScreen(pic->left, pic->top);
  EXPECT_EQ(GetPixel(screen, corner.x + 1, corner.y + 1), kBlue);
  // The picture covers offsets 0 to 39 across and 0 to 29 down, so this point and the one before
  // it lie one pixel inside opposite corners. Together they show that the picture has its full
  // size and place.
  EXPECT_EQ(GetPixel(screen, corner.x + 38, corner.y + 28), kBlue);
  EXPECT_NE(GetPixel(screen, kViewAt.left - 2, kViewAt.top + 5), kBlue);  // the parent around the view
  ReleaseDC(nullptr, screen);

  auto link = view_.Browser()->PlacementOf("#link");
  ASSERT_TRUE(link);
  POINT click = OnScreen(link->left + 20, (link->top + link->bottom) / 2);  // on the word
  // The pointer is moved to the link first, then pressed and released at the same point, as a real
  // click would arrive.
  win::InjectMouseMove(click);
  win::InjectMouseButton(win::MouseButton::kLeft, true, click);
  win::InjectMouseButton(win::MouseButton::kLeft, false, click);
  ASSERT_TRUE(PumpMessagesUntil([&] { return !view_.commands.empty(); }));
  EXPECT_EQ(view_.commands, std::vector<std::string>{"Open"});
  // A cancelled address must not load, so the only completion is still that of the first page.
  EXPECT_EQ(view_.completed.size(), 1u);  // the page stays
}

TEST_F(HtmlViewTest, NavigateWithABodyPostsItAndTheOwnerSeesItFirst) {
  ASSERT_TRUE(view_.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, kViewAt, &parent_, 1002));
  char body[] = "a=1";
  // The length 3 covers "a=1" without its terminating zero, so the zero must not appear in the
  // body the server records.
  view_.Navigate(server_.Url("/page.htm").c_str(), 0, nullptr, "X-From: view\r\n", body, 3);
  ASSERT_TRUE(PumpMessagesUntil([&] { return !view_.completed.empty(); }));
  ASSERT_EQ(view_.asked.size(), 1u);
  auto seen = server_.Requests();
  // The page asks for its picture too, so more requests may follow; only the first is the posted
  // one.
  ASSERT_GE(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, "a=1");
  EXPECT_EQ(seen[0].headers["x-from"], "view");
}

}  // namespace
