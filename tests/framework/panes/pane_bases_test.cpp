// The pane bases: the border outside the parent's place, size changes
// reported once, the skin library told before a hide, the table view's
// background stretched on a real resize only, its cursors and tick timer,
// and the document classes made by their run-time class.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/panes/game_doc.h"
#include "framework/panes/game_table_view.h"
#include "framework/support/pane_app_double.h"
#include "platform/afx/afx_fixture.h"
#include "support/source_tree.h"

namespace {

using afx_test::Pump;

// Checks the table pane in a child window of a headless host, and that the document and view
// classes can be made from their run-time class. The background tests change the source bitmap and
// look at which colour is drawn, which tells a kept stretched picture from a newly made one. The
// fixture owns the bitmaps and the host owns the pane's window, so teardown has to destroy the
// host before the bitmaps.
constexpr UINT kTableTemplate = 140;
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);

// The caller owns the bitmap and must delete it. It is made to match the screen because a new
// memory DC holds a one-colour bitmap, and one made to match that would lose the colour.
HBITMAP SolidBitmap(int width, int height, COLORREF colour) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  HDC dc = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all{0, 0, width, height};
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &all, brush);
  ::DeleteObject(brush);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return bitmap;
}

// The colour DrawBackground gives at (x, y) of a view-sized picture.
COLORREF BackgroundAt(CGameTableView& view, int x, int y) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // The target is larger than the pane, so points outside the pane's area can be read too.
  HBITMAP target = ::CreateCompatibleBitmap(screen, 400, 400);
  HGDIOBJ old = ::SelectObject(dc, target);
  RECT all{0, 0, 400, 400};
  view.DrawBackground(CDC::FromHandle(dc), all);
  // The pixel is read while the bitmap is still selected; after that the DC no longer holds the
  // picture.
  COLORREF c = ::GetPixel(dc, x, y);
  ::SelectObject(dc, old);
  ::DeleteObject(target);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return c;
}

class PaneBases : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    std::filesystem::path res = ResourceFolder();
    // The resources must be loaded before the pane is created, since its dialog template comes
    // from them.
    ASSERT_TRUE(afx::LoadResourceFolder(res.string()));
    ASSERT_TRUE(host.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
    view = new CGameTableView(kTableTemplate);  // deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 20, 210, 120), &host,
                             AFX_IDW_PANE_FIRST));
    // No frame window is here to start the first update, so the fixture calls it itself.
    view->OnInitialUpdate();
    Pump();
  }
  void TearDown() override {
    // The pane goes with the host, so no window still holds a source bitmap when the bitmaps are
    // deleted.
    host.DestroyWindow();
    for (HBITMAP b : bitmaps) ::DeleteObject(b);
    Screen::TearDown();
  }
  HBITMAP Solid(COLORREF colour) { return bitmaps.emplace_back(SolidBitmap(8, 8, colour)); }

  fw_test::PaneTestApp app;
  CWnd host;
  CGameTableView* view = nullptr;
  std::vector<HBITMAP> bitmaps;
};

TEST_F(PaneBases, ThePanesBorderLiesOnePixelOutsideItsPlace) {
  CRect r;
  view->GetWindowRect(&r);
  host.ScreenToClient(&r);
  // The place is 10 to 210 by 20 to 120, and one pixel more on each side gives 9 to 211 by 19 to
  // 121. The size reported is therefore 202 by 102, not 200 by 100.
  EXPECT_EQ(r, CRect(9, 19, 211, 121));
  EXPECT_EQ(view->GetViewWidth(), 202);
  EXPECT_EQ(view->GetViewHeight(), 102);
}

TEST_F(PaneBases, WithoutASourceTheBackgroundIsThePlainColour) {
  view->SetBackgroundColour(kBlue);
  EXPECT_EQ(BackgroundAt(*view, 5, 5), kBlue);
  EXPECT_EQ(BackgroundAt(*view, 390, 390), kBlue);
  EXPECT_FALSE(view->RebuildBackground());
}

TEST_F(PaneBases, TheBackgroundIsStretchedAgainOnlyWhenTheSizeReallyChanges) {
  view->SetSourceBitmap(Solid(kRed));
  ASSERT_TRUE(view->RebuildBackground());
  EXPECT_EQ(BackgroundAt(*view, 100, 50), kRed);
  EXPECT_EQ(BackgroundAt(*view, 201, 101), kRed);  // the whole client area

  // A new source alone draws nothing new: the red picture stays until a real resize, so blue would
  // give away a needless stretch.
  view->SetSourceBitmap(Solid(kBlue));
  view->SendMessage(WM_SIZE, 0, MAKELPARAM(202, 102));  // the same size
  view->SendMessage(WM_SIZE, 0, MAKELPARAM(0, 300));    // no width
  view->SendMessage(WM_SIZE, 0, MAKELPARAM(300, 0));    // no height
  EXPECT_EQ(BackgroundAt(*view, 100, 50), kRed);
  EXPECT_EQ(view->GetViewWidth(), 202);

  view->MoveWindow(0, 0, 300, 200);
  // 300 wide and one pixel more on each side makes 302, so the point (301, 201) read next is the
  // last one of the new area.
  EXPECT_EQ(view->GetViewWidth(), 302);
  EXPECT_EQ(BackgroundAt(*view, 301, 201), kBlue);
}

TEST_F(PaneBases, TheSkinLibraryHearsOfAHideBeforeThePaneGoes) {
  view->ShowPane(1);
  EXPECT_TRUE(app.hidden_panes.empty());
  view->ShowPane(0);
  // The single entry comes from the hide; the show before it reported nothing.
  ASSERT_EQ(app.hidden_panes.size(), 1u);
  EXPECT_EQ(app.hidden_panes[0], view->m_hWnd);
  EXPECT_FALSE(view->IsWindowVisible());
  EXPECT_EQ(view->GetApp(), &app);
}

TEST_F(PaneBases, TheCursorFollowsTheModeAndAnUnknownModeLeavesIt) {
  struct Case {
    int mode;
    LPCSTR cursor;
  };
  // The order matters: mode 0 brings back the arrow after mode 2, and mode 7 is then expected to
  // leave that arrow in place.
  for (Case c : {Case{1, IDC_HAND}, Case{2, IDC_SIZEALL}, Case{0, IDC_ARROW}, Case{7, IDC_ARROW}}) {
    view->SetCursorMode(c.mode);
    // The low word says the pointer is over the client area, where the cursor is the pane's to
    // choose; a true result ends the handling there.
    EXPECT_TRUE(view->SendMessage(WM_SETCURSOR, WPARAM(view->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, c.cursor)) << c.mode;
  }
}

TEST_F(PaneBases, OneTickTimerRunsAtATimeAndStoppingTwiceIsHarmless) {
  view->StopTickTimer();
  EXPECT_EQ(view->GetTickTimerId(), 0u);
  view->StartTickTimer();
  // The second start must not leave a timer that a single stop would miss.
  view->StartTickTimer();
  EXPECT_EQ(view->GetTickTimerId(), CGameTableView::kTickTimer);
  view->StopTickTimer();
  view->StopTickTimer();
  EXPECT_EQ(view->GetTickTimerId(), 0u);
  // KillTimer fails when the window has no timer with this id, so a false result proves that none
  // is left.
  EXPECT_FALSE(::KillTimer(view->m_hWnd, CGameTableView::kTickTimer));  // none left running
}

TEST(GameDocument, TheTemplatesClassesAreMadeByTheirRunTimeClass) {
  std::unique_ptr<CObject> doc(RUNTIME_CLASS(CGameDoc)->CreateObject());
  ASSERT_NE(dynamic_cast<CGameDoc*>(doc.get()), nullptr);
  EXPECT_TRUE(static_cast<CGameDoc*>(doc.get())->OnNewDocument());
  // This view never gets a window, and so cannot go with one; the pointer here has to delete it.
  std::unique_ptr<CObject> view(RUNTIME_CLASS(CGameView)->CreateObject());
  EXPECT_NE(dynamic_cast<CGameView*>(view.get()), nullptr);
  EXPECT_TRUE(RUNTIME_CLASS(CGameView)->IsDerivedFrom(RUNTIME_CLASS(CView)));
}

}  // namespace
