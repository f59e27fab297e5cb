// Vertical scroll bars of the list, the multi-line edit and the rich edit:
// the thumb's geometry, and on the screen the arrows, the track, a dragged
// thumb and the wheel moving the first visible line, the bar drawn.
#include "platform/afx/controls/scroll_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "afx_fixture.h"
#include "support/shot_path.h"
#include "support/temp_folder.h"

namespace {

using afx::controls::ApplyScrollCode;
using afx::controls::ScrollRange;
using afx::controls::VScrollBar;

TEST(ScrollBar, CodesMoveTheFirstLineWithinTheRange) {
  const ScrollRange range{40, 10, 5};  // positions 0 to 30
  struct Case {
    UINT code;
    int thumb;
    int pos;
  };
  const Case cases[] = {{SB_LINEUP, 0, 4},         {SB_LINEDOWN, 0, 6},      {SB_PAGEUP, 0, 0},
                        {SB_PAGEDOWN, 0, 15},      {SB_THUMBTRACK, 22, 22},  {SB_THUMBPOSITION, 99, 30},
                        {SB_TOP, 0, 0},            {SB_BOTTOM, 0, 30},       {SB_ENDSCROLL, 0, 5}};
  for (const Case& c : cases) EXPECT_EQ(ApplyScrollCode(c.code, c.thumb, range), c.pos) << c.code;
  EXPECT_EQ(ApplyScrollCode(SB_BOTTOM, 0, ScrollRange{3, 10, 0}), 0);  // all fits: nothing moves
  EXPECT_EQ(ApplyScrollCode(SB_LINEDOWN, 0, ScrollRange{0, 0, 0}), 0);
}

TEST(ScrollBar, TheThumbShowsTheVisibleShareAndFitsTheTrack) {
  const CRect bar(0, 0, 17, 134);  // a track of 100 between the arrows
  EXPECT_EQ(CRect(VScrollBar::Thumb(bar, ScrollRange{40, 10, 0})), CRect(0, 17, 17, 42));
  EXPECT_EQ(CRect(VScrollBar::Thumb(bar, ScrollRange{40, 10, 30})), CRect(0, 92, 17, 117));
  EXPECT_EQ(VScrollBar::Thumb(bar, ScrollRange{100000, 10, 0}).bottom, 17 + 8);  // never thinner than 8
  EXPECT_TRUE(CRect(VScrollBar::Thumb(bar, ScrollRange{5, 10, 0})).IsRectEmpty());  // nothing to scroll
  EXPECT_TRUE(CRect(VScrollBar::Thumb(CRect(0, 0, 17, 30), ScrollRange{40, 10, 0})).IsRectEmpty());  // no track
}

// One control of each kind filled with 40 lines or rows in a 200 x 150 window.
struct Kind {
  const char* name;
  const char* cls;
  DWORD style;
  UINT first_message;  // answers the first visible line or row
};

const Kind kKinds[] = {
    {"list", WC_LISTVIEW, LVS_REPORT | LVS_NOCOLUMNHEADER, LVM_GETTOPINDEX},
    {"edit", WC_EDIT, ES_MULTILINE | WS_VSCROLL, EM_GETFIRSTVISIBLELINE},
    {"rich edit", RICHEDIT_CLASS, ES_MULTILINE | WS_VSCROLL, EM_GETFIRSTVISIBLELINE},
};

class ScrolledControls : public afx_test::Screen, public ::testing::WithParamInterface<Kind> {
 protected:
  void SetUp() override {
    Screen::SetUp();
    afx::RegisterStandardControls();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr));
    control = CreateWindowEx(0, GetParam().cls, "", WS_CHILD | WS_VISIBLE | GetParam().style, 0, 0, 200, 150,
                             host.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_TRUE(control);
    if (std::string(GetParam().cls) == WC_LISTVIEW) {
      LVCOLUMN column;
      column.mask = LVCF_WIDTH;
      column.cx = 150;
      SendMessage(control, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
      for (int i = 0; i < 40; ++i) {
        std::string text = "row " + std::to_string(i);
        LVITEM item;
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = text.data();
        SendMessage(control, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
      }
    } else {
      std::string text;
      for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\r\n";
      SetWindowText(control, text.c_str());
    }
    UpdateWindow(control);
  }
  void TearDown() override {
    host.DestroyWindow();
    Screen::TearDown();
  }
  int First() const { return int(SendMessage(control, GetParam().first_message, 0, 0)); }
  // A point of the bar (x from its left, y from the control's top), on the screen.
  POINT Bar(int y, int x = 8) const { return POINT{100 + 200 - 17 + x, 100 + y}; }
  void Press(POINT at) {
    afx_test::ClickAt(at);
    afx_test::Pump();
  }

  CWnd host;
  HWND control = nullptr;
};

TEST_P(ScrolledControls, ArrowsTrackThumbAndWheelMoveTheFirstLine) {
  EXPECT_EQ(First(), 0);
  // The bar is drawn: an arrow button's face and a thumb at the top.
  HDC screen = GetDC(nullptr);
  auto at = [&](POINT p) { return GetPixel(screen, p.x, p.y); };
  EXPECT_EQ(at(Bar(3, 3)), GetSysColor(COLOR_3DFACE));  // beside the up arrow's triangle
  EXPECT_EQ(at(Bar(8)), GetSysColor(COLOR_BTNTEXT));    // the triangle
  EXPECT_EQ(at(Bar(17 + 4)), GetSysColor(COLOR_3DFACE));  // the thumb
  EXPECT_EQ(at(Bar(17 + 40)), VScrollBar::TrackColor());  // bare track below the thumb
  ReleaseDC(nullptr, screen);
  TempFolder pictures;
  EXPECT_TRUE(display::SavePng(host.m_hWnd, ShotPath(pictures, std::string("scrolled_") + GetParam().cls + ".png")));

  Press(Bar(150 - 8));  // the down arrow
  EXPECT_EQ(First(), 1);
  Press(Bar(8));  // the up arrow
  EXPECT_EQ(First(), 0);
  Press(Bar(150 - 17 - 3));  // the track below the thumb: a page
  const int page = First();
  EXPECT_GT(page, 3);

  // The thumb dragged to the bottom of the track shows the last page.
  SendMessage(control, WM_VSCROLL, SB_TOP, 0);
  POINT grab = Bar(17 + 3);
  win::InjectMouseMove(grab);
  win::InjectMouseButton(win::MouseButton::kLeft, true, grab);
  afx_test::Pump();
  POINT down{grab.x, grab.y + 60};
  win::InjectMouseMove(down);
  afx_test::Pump();
  const int midway = First();
  EXPECT_GT(midway, 5);
  POINT bottom{grab.x, 100 + 150 + 40};  // past the end: held at the last page
  win::InjectMouseMove(bottom);
  win::InjectMouseButton(win::MouseButton::kLeft, false, bottom);
  afx_test::Pump();
  const int last = First();
  EXPECT_GT(last, midway);
  SendMessage(control, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(First(), last);

  // The wheel: three lines a notch, anywhere over the control.
  SendMessage(control, WM_VSCROLL, SB_TOP, 0);
  win::InjectMouseMove(POINT{150, 150});
  win::InjectMouseWheel(-WHEEL_DELTA, POINT{150, 150});
  afx_test::Pump();
  EXPECT_EQ(First(), 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScrolledControls, ::testing::ValuesIn(kKinds),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

}  // namespace
