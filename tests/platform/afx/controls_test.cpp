// Tool tips and image lists: a tip appears after the mouse rests over its
// tool and goes when it leaves; image lists cut a strip into images and
// leave their mask colour clear when drawn.
#include <gtest/gtest.h>

#include "afx_fixture.h"
#include "platform/gdi/paint.h"

namespace {

using afx_test::Pump;

MSG MouseAt(HWND window, int x, int y) {
  MSG msg;
  msg.hwnd = window;
  msg.message = WM_MOUSEMOVE;
  msg.lParam = MAKELPARAM(WORD(x), WORD(y));
  return msg;
}

class Controls : public afx_test::Screen {};

TEST_F(Controls, ATipShowsOverItsToolAndHidesWhenTheMouseLeaves) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&host));
  tip.SetDelayTime(TTDT_INITIAL, 1);
  CRect tool(0, 0, 50, 50);
  ASSERT_TRUE(tip.AddTool(&host, "详细信息", &tool, 7));
  EXPECT_EQ(tip.GetToolCount(), 1);
  MSG over = MouseAt(host.m_hWnd, 10, 10);
  tip.RelayEvent(&over);
  MSG msg;
  while (!tip.IsWindowVisible() && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  CRect where;
  tip.GetWindowRect(&where);
  EXPECT_EQ(where.left, 110);
  EXPECT_EQ(where.top, 130);
  EXPECT_GT(where.Width(), 20);
  MSG away = MouseAt(host.m_hWnd, 150, 80);
  tip.RelayEvent(&away);
  EXPECT_FALSE(tip.IsWindowVisible());
  tip.DestroyWindow();
  host.DestroyWindow();
}

TEST(ImageList, AStripIsCutIntoImagesAndTheMaskColourStaysClear) {
  constexpr COLORREF kMask = RGB(0, 128, 128);
  CBitmap strip;
  HDC dc = CreateCompatibleDC(nullptr);
  strip.Attach(CreateCompatibleBitmap(nullptr, 32, 16));
  HGDIOBJ old = SelectObject(dc, strip);
  CRect left(0, 0, 16, 16), right(16, 0, 32, 16), dot(20, 4, 24, 8);
  CBrush red(RGB(255, 0, 0)), mask(kMask), green(RGB(0, 255, 0));
  FillRect(dc, &left, red);
  FillRect(dc, &right, mask);
  FillRect(dc, &dot, green);
  SelectObject(dc, old);

  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLORDDB | ILC_MASK, 4, 1));
  EXPECT_EQ(images.Add(&strip, kMask), 0);
  EXPECT_EQ(images.GetImageCount(), 2);

  CBitmap target;
  target.Attach(CreateCompatibleBitmap(nullptr, 16, 16));
  old = SelectObject(dc, target);
  CRect all(0, 0, 16, 16);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ASSERT_TRUE(images.Draw(CDC::FromHandle(dc), 1, POINT{0, 0}, ILD_TRANSPARENT));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 255, 0));    // the dot, 16 pixels left of where it was in the strip
  EXPECT_EQ(GetPixel(dc, 12, 12), RGB(255, 255, 255));  // the mask colour let the white through
  SelectObject(dc, old);
  DeleteDC(dc);
}

}  // namespace

namespace {

std::vector<UINT> g_button_states;

// An owner-drawn button draws itself through its own DrawItem, as the skin
// buttons do: the parent's WM_DRAWITEM comes back to the button's object.
class COwnButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    g_button_states.push_back(item->itemState & (ODS_SELECTED | ODS_FOCUS | ODS_DISABLED));
    CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, RGB(0, 0, 200));
  }
};

TEST_F(Controls, OwnerDrawnButtonsDrawThroughTheirObjectWithTheirState) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr));
  COwnButton button;
  ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 90, 40), &host, 77));
  g_button_states.clear();
  button.Invalidate();
  button.UpdateWindow();
  ASSERT_EQ(g_button_states.size(), 1u);
  EXPECT_EQ(g_button_states[0], 0u);
  POINT centre = afx_test::CentreOf(button.m_hWnd);
  win::InjectMouseMove(centre);
  win::InjectMouseButton(win::MouseButton::kLeft, true, centre);
  afx_test::Pump();
  EXPECT_EQ(g_button_states.back(), UINT(ODS_SELECTED | ODS_FOCUS));  // pressed, and it took the focus
  win::InjectMouseButton(win::MouseButton::kLeft, false, centre);
  afx_test::Pump();
  EXPECT_EQ(g_button_states.back(), UINT(ODS_FOCUS));
  button.EnableWindow(FALSE);
  afx_test::Pump();
  EXPECT_EQ(g_button_states.back() & ODS_DISABLED, UINT(ODS_DISABLED));
  EXPECT_EQ(win::TopLevelSurface(host.m_hWnd)->Row(25)[50] & 0xFFFFFF, 0x0000C8u);
  host.DestroyWindow();
}

}  // namespace
