// The skinned button: its colour rules, the look of each state, hover as
// the mouse comes and goes, and a double click counted as two clicks.
#include "framework/uikit/skin_button.h"

#include <gtest/gtest.h>

#include "platform/afx/afx_fixture.h"
#include "platform/afx/resources.h"
#include "platform/display/display.h"
#include "support/pictures.h"
#include "support/shot_path.h"

namespace {

using afx_test::Pump;

// Checks the skinned button's colours, drawing and mouse behaviour. The colour rules run on a
// button without a window. The other tests place one in a host window that counts its click
// notifications. States are drawn by calling DrawItem directly with a canvas, so the pixels can be
// compared without waiting for a paint. Hover and clicks go through injected mouse input instead,
// and need the messages pumped before anything is checked.
constexpr UINT kButtonId = 1201;
// The three backgrounds differ, so a single pixel tells which one was painted. Both text colours
// are set to kInk, so the caption stands out in any state.
constexpr COLORREF kIn = RGB(200, 40, 40);
constexpr COLORREF kOut = RGB(40, 200, 40);
constexpr COLORREF kFocus = RGB(40, 40, 200);
constexpr COLORREF kInk = RGB(250, 250, 0);

// Pixels of `r` that are not the background.
int Ink(const Canvas& canvas, const CRect& r, COLORREF background) {
  return r.Width() * r.Height() - canvas.Count(r, background);
}

// An offset moves all components by the same amount and is cut down so that none leaves 0 to 255.
// Adding 100 to 200, 100, 50 is limited by red to 55, giving 255, 155, 105.
TEST(SkinButtonColors, IndexAndOffsetRules) {
  CSkinButton button;
  button.SetColor(CSkinButton::kBkIn, RGB(200, 100, 50), FALSE);
  EXPECT_EQ(button.SetColor(6, RGB(1, 2, 3), FALSE), CSkinButton::kBadIndex);
  EXPECT_EQ(button.OffsetColor(6, 1, FALSE), CSkinButton::kBadIndex);
  EXPECT_EQ(button.OffsetColor(0, 256, FALSE), CSkinButton::kBadOffset);
  EXPECT_EQ(button.OffsetColor(0, -256, FALSE), CSkinButton::kBadOffset);
  // The refused calls before this must have left the colour as it was set.
  EXPECT_EQ(button.GetColor(0), RGB(200, 100, 50));
  EXPECT_EQ(button.OffsetColor(0, 100, FALSE), CSkinButton::kOk);
  EXPECT_EQ(button.GetColor(0), RGB(255, 155, 105));  // limited to 55 by red
  button.SetColor(1, RGB(255, 255, 255), FALSE);
  button.OffsetColor(1, -255, FALSE);
  EXPECT_EQ(button.GetColor(1), RGB(0, 0, 0));
  EXPECT_EQ(button.SetPressedStyle(2, FALSE), CSkinButton::kBadStyle);
}

// Stands in as the button's parent, since a button reports its clicks to the window that owns it.
class ClickCounter : public CWnd {
 public:
  void OnClicked() { ++clicks; }
  int clicks = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ClickCounter, CWnd)
  ON_BN_CLICKED(kButtonId, OnClicked)
END_MESSAGE_MAP()

class SkinButton : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "buttons", WS_POPUP | WS_VISIBLE, 100, 100, 200, 80, nullptr, nullptr));
    // With the host at 100, 100 the button covers x 120 to 219 and y 120 to 159 on the screen,
    // which the mouse positions below depend on.
    ASSERT_TRUE(button.Create("出牌", WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 60), &host, kButtonId));
    button.SetColor(CSkinButton::kBkIn, kIn, FALSE);
    button.SetColor(CSkinButton::kBkOut, kOut, FALSE);
    button.SetColor(CSkinButton::kBkFocus, kFocus, FALSE);
    button.SetColor(CSkinButton::kFgIn, kInk, FALSE);
    button.SetColor(CSkinButton::kFgOut, kInk, FALSE);
  }
  void TearDown() override {
    host.DestroyWindow();
    Screen::TearDown();
  }
  // The button drawn in `state` into a canvas of its size.
  COLORREF CornerWhenDrawn(UINT state, Canvas& canvas) {
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.itemState = state;
    item.hwndItem = button.m_hWnd;
    item.hDC = canvas.dc();
    item.rcItem = CRect(0, 0, 100, 40);
    button.DrawItem(&item);
    // Just inside the corner, far from the icon and the centred caption, so this pixel is plain
    // background.
    return canvas.At(1, 1);
  }
  ClickCounter host;
  CSkinButton button;
};

TEST_F(SkinButton, TurnsOwnerDrawnAndPaintsEachState) {
  // Create was given no owner-draw style, so the button must have switched to it by itself.
  EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
  struct Case {
    UINT state;
    COLORREF background;
  } cases[] = {{0, kOut}, {ODS_SELECTED, kIn}, {ODS_FOCUS, kFocus}, {ODS_DISABLED, kOut}};
  for (const Case& c : cases) {
    // A new canvas for each state keeps ink of the previous one from being counted.
    Canvas canvas(100, 40);
    EXPECT_EQ(CornerWhenDrawn(c.state, canvas), c.background) << c.state;
    EXPECT_GT(Ink(canvas, CRect(30, 0, 70, 40), c.background), 10) << c.state;
    EXPECT_EQ(Ink(canvas, CRect(0, 0, 30, 40), c.background), 0) << c.state;  // the caption is centred
  }
}

TEST_F(SkinButton, AnIconPushesTheCaptionRight) {
  HBITMAP square = CreateCompatibleBitmap(nullptr, 16, 16);
  // The bitmap is never painted and stays black, and the key colour does not occur in it, so the
  // icon is a solid black square.
  HICON icon = IconFromBitmap(square, RGB(255, 0, 255));
  DeleteObject(square);
  ASSERT_EQ(button.SetIcon(icon), CSkinButton::kOk);
  Canvas with_icon(100, 40);
  CornerWhenDrawn(0, with_icon);
  button.SetIcon(nullptr);
  Canvas without(100, 40);
  CornerWhenDrawn(0, without);
  auto first_ink_column = [](const Canvas& c) {
    // Starts at x 20 to pass over the icon, which covers x 3 to 18, and so finds the caption's
    // first column.
    for (int x = 20; x < 100; ++x) {
      if (Ink(c, CRect(x, 0, x + 1, 40), kOut) > 0) return x;
    }
    return -1;
  };
  // The caption rectangle loses 19 pixels at the left, so its centre moves 9.
  EXPECT_EQ(first_ink_column(with_icon) - first_ink_column(without), 9);
  EXPECT_EQ(with_icon.At(3 + 8, 20), RGB(0, 0, 0));  // the icon at x 3, centred vertically
}

TEST_F(SkinButton, ADisabledButtonEmbossesItsIcon) {
  // A red square on white, the rest of its cell see-through.
  constexpr COLORREF kIconRed = RGB(220, 0, 0);
  HBITMAP picture = CreateCompatibleBitmap(nullptr, 16, 16);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  FillRect(dc, CRect(0, 0, 16, 16), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH red = CreateSolidBrush(kIconRed);
  FillRect(dc, CRect(4, 4, 12, 12), red);
  DeleteObject(red);
  // The bitmap has to leave this device context before it is turned into an icon, as it can be
  // selected into only one at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  ASSERT_EQ(button.SetIcon(IconFromBitmap(picture, CLR_INVALID)), CSkinButton::kOk);
  DeleteObject(picture);
  // The 16 pixel icon is centred in a height of 40, so its top is (40 - 16) / 2 = 12.
  const CRect icon_cell(3, 12, 19, 28);
  Canvas enabled(100, 40), disabled(100, 40);
  CornerWhenDrawn(0, enabled);
  CornerWhenDrawn(ODS_DISABLED, disabled);
  EXPECT_EQ(enabled.Count(icon_cell, kIconRed), 64);
  EXPECT_EQ(disabled.Count(icon_cell, kIconRed), 0) << "a disabled icon is not drawn as it is";
  EXPECT_EQ(disabled.Count(icon_cell, GetSysColor(COLOR_3DSHADOW)), 64) << "the square's shape in shadow";
  // The light copy lies one pixel right and down under the 8 x 8 shadow, which hides 7 x 7 of it:
  // 64 - 49 = 15 remain.
  EXPECT_EQ(disabled.Count(icon_cell + CPoint(1, 1), GetSysColor(COLOR_3DHILIGHT)), 15) << "lit below and right";
  EXPECT_EQ(disabled.Count(CRect(3, 12, 7, 16), RGB(255, 255, 255)), 0) << "white is not part of the shape";
}

TEST_F(SkinButton, HoverComesAndGoesWithTheMouse) {
  win::InjectMouseMove(afx_test::CentreOf(button.m_hWnd));
  Pump();
  EXPECT_TRUE(button.IsHovered());
  button.UpdateWindow();
  auto surface = win::TopLevelSurface(host.m_hWnd);
  ASSERT_NE(surface, nullptr);
  // The host's pixel 25, 25 is 5 pixels inside the button. 200 is 0xC8 and 40 is 0x28, with red in
  // the high byte, and the mask drops the unused top byte.
  EXPECT_EQ(surface->Row(25)[25] & 0xFFFFFF, 0xC82828u);  // kIn as the surface holds it
  // Still over the host, but up and left of the button, which starts at 120, 120.
  win::InjectMouseMove(POINT{105, 105});
  Pump();
  EXPECT_FALSE(button.IsHovered());
  button.UpdateWindow();
  TempFolder shots;
  display::SavePng(host.m_hWnd, ShotPath(shots, "skin_button.png"));
}

TEST_F(SkinButton, ADoubleClickIsTwoClicks) {
  afx_test::ClickAt(afx_test::CentreOf(button.m_hWnd), true);
  Pump();
  // The host handles only BN_CLICKED, so both presses must arrive as that notification.
  EXPECT_EQ(host.clicks, 2);
}

}  // namespace
