// The link label: its click reaches the parent, its text becomes the
// target, it lights up and takes the capture while the mouse is over it and
// lets go when it leaves, and shows its cursor only when it has one.
#include "framework/uikit/hyperlink_static.h"

#include <gtest/gtest.h>

#include "platform/afx/afx_fixture.h"
#include "platform/display/display.h"
#include "platform/gdi/paint.h"
#include "support/shot_path.h"

namespace {

using afx_test::Pump;

constexpr UINT kLinkId = 1301;
constexpr COLORREF kHover = RGB(255, 0, 0);

class LinkHost : public CWnd {
 public:
  void OnClicked() { ++clicks; }
  int clicks = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LinkHost, CWnd)
  ON_CONTROL(STN_CLICKED, kLinkId, OnClicked)
END_MESSAGE_MAP()

class HyperLink : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "links", WS_POPUP | WS_VISIBLE, 100, 100, 200, 60, nullptr, nullptr));
    ASSERT_TRUE(link.Create("同意退出", WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 40), &host, kLinkId));
    link.SetColours(RGB(0, 0, 0), RGB(0, 0, 0), kHover);
  }
  void TearDown() override {
    host.DestroyWindow();
    Screen::TearDown();
  }
  // Pixels of the label inked in the hover colour (text edges are blended).
  int HoverPixels() {
    host.UpdateWindow();
    auto surface = win::TopLevelSurface(host.m_hWnd);
    int n = 0;
    for (int y = 20; y < 40; ++y) {
      for (int x = 20; x < 120; ++x) {
        uint32_t p = surface->Row(y)[x];
        n += ((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) < 64 && (p & 0xFF) < 64;  // reddish ink
      }
    }
    return n;
  }
  LinkHost host;
  CHyperLinkStatic link;
};

TEST_F(HyperLink, TakesItsTextAsTargetAndReportsClicks) {
  EXPECT_EQ(link.GetTarget(), "同意退出");
  EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
  afx_test::Click(link.m_hWnd);
  Pump();
  EXPECT_EQ(host.clicks, 1);
}

TEST_F(HyperLink, LightsUpWhileTheMouseIsOverAndLetsGoAfter) {
  EXPECT_EQ(HoverPixels(), 0);
  win::InjectMouseMove(afx_test::CentreOf(link.m_hWnd));
  Pump();
  EXPECT_TRUE(link.IsHovered());
  EXPECT_EQ(GetCapture(), link.m_hWnd);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
  EXPECT_GT(HoverPixels(), 0);
  TempFolder shots;
  display::SavePng(host.m_hWnd, ShotPath(shots, "hyperlink.png"));
  win::InjectMouseMove(POINT{290, 150});
  Pump();
  EXPECT_FALSE(link.IsHovered());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(HoverPixels(), 0);
}

TEST_F(HyperLink, WithoutACursorThePointerStaysAsItWas) {
  link.SetLinkCursor(nullptr);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  win::InjectMouseMove(afx_test::CentreOf(link.m_hWnd));
  Pump();
  EXPECT_TRUE(link.IsHovered());
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

}  // namespace
