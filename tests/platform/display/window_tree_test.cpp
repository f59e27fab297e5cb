// A top-level window with two children on the headless display: painting
// goes only where it was asked for, and input reaches the right window.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <vector>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/win/input.h"
#include "platform/gdi/paint.h"
#include "platform/win/win.h"
#include "support/temp_folder.h"

namespace {

// One mouse or key message that Proc recorded. x and y are the signed low and high halves of
// lparam, so for a mouse move or button they are client coordinates of hwnd, while for a key
// message they are no position at all.
struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  int x, y;
};

// WM_PAINT count per window. Reading a window that was not painted through operator[] adds it with
// 0, which the checks for no repaint rely on.
std::map<HWND, int> g_paints;
std::vector<Seen> g_seen;

// Paints the whole client area in the colour kept in the window's GWLP_USERDATA, so a test changes
// what a window shows by setting that value and invalidating it. Recorded messages end here; the
// rest, such as WM_KEYUP, go to DefWindowProc and leave no entry in g_seen.
LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      ++g_paints[w];
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      HBRUSH brush = CreateSolidBrush(COLORREF(GetWindowLongPtr(w, GWLP_USERDATA)));
      RECT all{};
      GetClientRect(w, &all);
      FillRect(dc, &all, brush);
      DeleteObject(brush);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_MOUSELEAVE:
      g_seen.push_back({w, message, wparam, SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))});
      return 0;
    default:
      return DefWindowProc(w, message, wparam, lparam);
  }
}

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

constexpr COLORREF kTopColor = RGB(10, 20, 30), kAColor = RGB(200, 0, 0), kBColor = RGB(0, 0, 200);

class WindowTree : public ::testing::Test {
 protected:
  void SetUp() override {
    display::StartHeadless(640, 480);
    // The class outlives a single test, so a static registers it once for the whole run;
    // registering the same name again would fail. CS_DBLCLKS is what lets its windows receive
    // WM_LBUTTONDBLCLK.
    static bool registered = [] {
      WNDCLASS wc;
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "TreeTest";
      return RegisterClass(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    top = CreateWindowEx(0, "TreeTest", "top", WS_POPUP | WS_VISIBLE, 10, 20, 200, 150, nullptr, nullptr, nullptr, nullptr);
    a = CreateWindowEx(0, "TreeTest", "a", WS_CHILD | WS_VISIBLE, 10, 10, 80, 60, top, nullptr, nullptr, nullptr);
    b = CreateWindowEx(0, "TreeTest", "b", WS_CHILD | WS_VISIBLE, 100, 10, 80, 60, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top && a && b);
    SetWindowLongPtr(top, GWLP_USERDATA, kTopColor);
    SetWindowLongPtr(a, GWLP_USERDATA, kAColor);
    SetWindowLongPtr(b, GWLP_USERDATA, kBColor);
    InvalidateRect(top, nullptr, TRUE);
    Pump();
    // Drops the traces of creation, so each test counts from zero paints and no messages.
    g_paints.clear();
    g_seen.clear();
  }
  void TearDown() override {
    // Capture and focus are let go before the windows they may name are destroyed; destroying top
    // takes a and b with it.
    ReleaseCapture();
    SetFocus(nullptr);
    DestroyWindow(top);
    Pump();
    display::Stop();
  }
  // x and y count from the corner of top, not of the screen. The mask drops the highest byte,
  // leaving the colour alone to compare with PixelOf.
  uint32_t Pixel(int x, int y) { return win::TopLevelSurface(top)->Row(y)[x] & 0xFFFFFF; }

  HWND top = nullptr, a = nullptr, b = nullptr;
};

TEST_F(WindowTree, ChildrenAppearOverTheirParent) {
  EXPECT_EQ(Pixel(5, 5), gdi::PixelOf(kTopColor));
  EXPECT_EQ(Pixel(10 + 40, 10 + 30), gdi::PixelOf(kAColor));
  // The last pixel of b: it starts at 100,10 and is 80 by 60, so it ends at 179,69. The next check
  // is one step past that corner and finds the parent.
  EXPECT_EQ(Pixel(100 + 79, 10 + 59), gdi::PixelOf(kBColor));
  EXPECT_EQ(Pixel(100 + 80, 10 + 60), gdi::PixelOf(kTopColor));
}

TEST_F(WindowTree, InvalidatingOneChildRepaintsOnlyIt) {
  SetWindowLongPtr(a, GWLP_USERDATA, RGB(0, 255, 0));
  InvalidateRect(a, nullptr, TRUE);
  Pump();
  EXPECT_EQ(g_paints[a], 1);
  EXPECT_EQ(g_paints[b], 0);
  EXPECT_EQ(g_paints[top], 0);
  EXPECT_EQ(Pixel(50, 40), 0x00FF00u);
  EXPECT_EQ(Pixel(150, 40), gdi::PixelOf(kBColor));
}

// Proc fills the whole client area, so only the clip that BeginPaint sets up can keep the old
// colour at a's 20,20. Afterwards the update region is empty, since painting validated it.
TEST_F(WindowTree, PaintIsClippedToTheUpdateRegion) {
  SetWindowLongPtr(a, GWLP_USERDATA, RGB(0, 255, 0));
  RECT part{0, 0, 10, 10};
  InvalidateRect(a, &part, FALSE);
  Pump();
  EXPECT_EQ(Pixel(10 + 5, 10 + 5), 0x00FF00u);
  EXPECT_EQ(Pixel(10 + 20, 10 + 20), gdi::PixelOf(kAColor));  // outside the update region
  RECT left{};
  EXPECT_FALSE(GetUpdateRect(a, &left, FALSE));
}

TEST_F(WindowTree, ClickReachesTheChildUnderThePointInClientCoordinates) {
  // Screen point 115,37: top's corner 10,20, plus b's 100,10, plus 5,7 inside b.
  win::InjectMouseButton(win::MouseButton::kLeft, true, POINT{10 + 100 + 5, 20 + 10 + 7});
  win::InjectMouseButton(win::MouseButton::kLeft, false, POINT{10 + 100 + 5, 20 + 10 + 7});
  Pump();
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].hwnd, b);
  EXPECT_EQ(g_seen[0].message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(g_seen[0].x, 5);
  EXPECT_EQ(g_seen[0].y, 7);
  EXPECT_EQ(g_seen[0].wparam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(g_seen[1].message, UINT(WM_LBUTTONUP));
  // The parent gets what lies outside both children.
  win::InjectMouseMove(POINT{10 + 5, 20 + 100});
  Pump();
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[2].hwnd, top);
  EXPECT_EQ(g_seen[2].y, 100);
}

TEST_F(WindowTree, CaptureKeepsMouseMessagesOnTheCapturingWindow) {
  SetCapture(a);
  EXPECT_EQ(GetCapture(), a);
  win::InjectMouseMove(POINT{10 + 100 + 5, 20 + 10 + 7});  // over b
  Pump();
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].hwnd, a);
  // a's corner is at screen 20,30, so 115,37 becomes 95,7, beyond a's width of 80 and still
  // delivered to a.
  EXPECT_EQ(g_seen[0].x, 95);  // in a's client coordinates
  EXPECT_EQ(g_seen[0].y, 7);
  ReleaseCapture();
  win::InjectMouseMove(POINT{10 + 100 + 5, 20 + 10 + 7});
  Pump();
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1].hwnd, b);
}

TEST_F(WindowTree, SecondQuickPressIsADoubleClick) {
  POINT p{10 + 20, 20 + 20};
  for (int i = 0; i < 2; ++i) {
    win::InjectMouseButton(win::MouseButton::kLeft, true, p);
    win::InjectMouseButton(win::MouseButton::kLeft, false, p);
  }
  Pump();
  ASSERT_EQ(g_seen.size(), 4u);
  // The four entries are down, up, double click, up: the double click replaces the second
  // WM_LBUTTONDOWN.
  EXPECT_EQ(g_seen[2].message, UINT(WM_LBUTTONDBLCLK));
  EXPECT_EQ(g_seen[2].hwnd, a);
}

TEST_F(WindowTree, KeysGoToTheFocusWindow) {
  SetFocus(b);
  win::InjectKey('Q', true);
  win::InjectKey('Q', false);
  Pump();
  ASSERT_GE(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].hwnd, b);
  EXPECT_EQ(g_seen[0].message, UINT(WM_KEYDOWN));
  EXPECT_EQ(g_seen[0].wparam, WPARAM('Q'));
}

TEST_F(WindowTree, MouseLeaveAfterTracking) {
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = a;
  TrackMouseEvent(&track);
  win::InjectMouseMove(POINT{10 + 150, 20 + 40});  // into b
  Pump();
  bool left = false;
  // The move into b is recorded too, so the leave message is looked for instead of expected at a
  // fixed place.
  for (const Seen& s : g_seen) left = left || (s.hwnd == a && s.message == WM_MOUSELEAVE);
  EXPECT_TRUE(left);
}

TEST_F(WindowTree, WindowSavesAsPng) {
  TempFolder folder;
  std::string path = folder.path() + "/window_tree.png";
  ASSERT_TRUE(display::SavePng(top, path));
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  in.read(head, 8);
  EXPECT_EQ(std::string(head + 1, 3), "PNG");
}

TEST_F(WindowTree, ScreenDcShowsTheWindowsWhereTheyAre) {
  HDC screen = GetDC(nullptr);
  // Screen 60,60 is a's own 40,30, its centre. GetPixel returns a COLORREF, so the colour is
  // compared without PixelOf.
  EXPECT_EQ(GetPixel(screen, 10 + 50, 20 + 40), kAColor);
  EXPECT_EQ(GetPixel(screen, 5, 5), 0u);  // nothing there
  ReleaseDC(nullptr, screen);
}

}  // namespace
