// The list laid out from column specs: the columns a spec gives (titles,
// widths, alignments, trailing bar or not), columns found by title in any
// letter case, locked columns that refuse a drag, item data and selection
// kept apart from other states, and the header drawing its own titles.
#include "framework/uikit/sort_list_ctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/afx_fixture.h"
#include "platform/afx/common_controls.h"
#include "platform/display/display.h"
#include "platform/gdi/paint.h"

namespace {

using afx_test::Pump;

constexpr UINT kListId = 1;

// One header column as the control reports it. The memberwise equality lets a whole vector of
// columns be compared in a single expectation.
struct Column {
  std::string title;
  int width;
  int format;
  bool operator==(const Column&) const = default;
};

// GoogleTest picks this up when an expectation fails, so a mismatch prints as title/width/format,
// such as 番数/60/1, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Column& c) {
  return os << c.title << "/" << c.width << "/" << c.format;
}

// A borderless host with the list as its child, both really created and visible, so that injected
// mouse input reaches the header and the painted pixels can be read back.
class SortList : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 20, 20, 500, 300, nullptr, nullptr));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 490, 290), &host,
                            kListId));
  }
  void TearDown() override {
    // Destroying the host takes the child list's window with it. This comes before the base class
    // tears down, while both C++ objects are still alive.
    host.DestroyWindow();
    Screen::TearDown();
  }
  // Reads the columns back from the header control itself, not from the spec, so the tests compare
  // what the control ended up with.
  std::vector<Column> Columns() {
    std::vector<Column> out;
    CHeaderCtrl* header = list.GetHeaderCtrl();
    for (int i = 0; i < header->GetItemCount(); ++i) {
      // GetItem fills this buffer through pszText. It is cleared for each column, and a title of
      // more than 63 bytes would not fit.
      char text[64] = {};
      HDITEM item;
      item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      header->GetItem(i, &item);
      // The mask drops flags such as HDF_STRING and leaves the alignment alone: 0 is left, 1
      // right, 2 centred, the same numbers the specs use.
      out.push_back({text, item.cxy, item.fmt & HDF_JUSTIFYMASK});
    }
    return out;
  }
  // The screen point on a column's right edge, halfway down the header, where a resize drag takes
  // hold. It is worked out afresh on each call, so it stays right after earlier columns change
  // width.
  POINT DividerPoint(int column) {
    RECT r{};
    list.GetHeaderCtrl()->GetItemRect(column, &r);
    POINT p{r.right, (r.top + r.bottom) / 2};
    list.GetHeaderCtrl()->ClientToScreen(&p);
    return p;
  }
  // The press is pumped through before the pointer moves, so the header has begun its drag at the
  // divider. Move and release then go in together, both at the target point.
  void Drag(POINT from, int dx) {
    win::InjectMouseMove(from);
    win::InjectMouseButton(win::MouseButton::kLeft, true, from);
    Pump();
    POINT to{from.x + dx, from.y};
    win::InjectMouseMove(to);
    win::InjectMouseButton(win::MouseButton::kLeft, false, to);
    Pump();
  }

  CWnd host;
  CSortListCtrl list;
};

// The cases share one list, so each also shows that the columns of the case before are gone. The
// empty spec at the end must therefore leave none, although 甲 stood there just before.
TEST_F(SortList, ASpecGivesItsColumnsWhateverItsEnd) {
  struct Case {
    const char* spec;
    std::vector<Column> want;
  } cases[] = {
      {"名目|100|0|番数|60|1|", {{"名目", 100, 0}, {"番数", 60, 1}}},
      {"名目|100|0|番数|60|1", {{"名目", 100, 0}, {"番数", 60, 1}}},  // no trailing bar
      {"名目|100|0|番数", {{"名目", 100, 0}}},                         // four fields: one column
      {"状态|50|2|", {{"状态", 50, 2}}},
      {"甲|x|0|", {{"甲", 0, 0}}},  // a width that is no number is 0
      {"", {}},
  };
  for (const Case& c : cases) {
    list.SetColumnSpec(c.spec);
    list.ApplyColumnSpec();  // again and again: the old columns go first
    EXPECT_EQ(Columns(), c.want) << c.spec;
  }
}

TEST_F(SortList, PairsAreLeftAlignedTitlesAndWidths) {
  std::vector<std::string> fields = CSortListCtrl::SplitSpec("用户名|130|银子|70|积分|50|状态|50|");
  // The count is in columns, two fields to each. Eight fields give four, and a ninth empty one
  // after the trailing bar would still halve to four.
  list.InsertColumns(int(fields.size()) / 2, fields);
  std::vector<Column> want{{"用户名", 130, 0}, {"银子", 70, 0}, {"积分", 50, 0}, {"状态", 50, 0}};
  EXPECT_EQ(Columns(), want);
}

TEST_F(SortList, ColumnsAreFoundByTitleInAnyLetterCase) {
  list.SetColumnSpec("Name|100|0|银子|80|1|Score|60|0|");
  list.ApplyColumnSpec();
  EXPECT_EQ(list.FindColumn("name"), 0);
  EXPECT_EQ(list.FindColumn("SCORE"), 2);
  EXPECT_EQ(list.FindColumn("银子"), 1);
  EXPECT_EQ(list.FindColumn("级别"), -1);
  EXPECT_EQ(list.FindColumn("80"), -1);  // widths are no titles
  EXPECT_EQ(list.FindColumn(nullptr), -1);
}

// Both drags would widen their column if allowed: the locked one from 80 to 110, the free one from
// 100 to 125. An index below zero or at kMaxColumns counts as unlocked.
TEST_F(SortList, ALockedColumnRefusesADragAndAnUnlockedOneResizes) {
  list.SetColumnSpec("用户名|100|0|银子|80|1|积分|60|0|");
  list.ApplyColumnSpec();
  list.LockColumn(1, TRUE);
  EXPECT_TRUE(list.IsColumnLocked(1));
  EXPECT_FALSE(list.IsColumnLocked(-1));
  EXPECT_FALSE(list.IsColumnLocked(CSortListCtrl::kMaxColumns));
  Drag(DividerPoint(1), 30);
  EXPECT_EQ(list.GetColumnWidth(1), 80);
  Drag(DividerPoint(0), 25);
  EXPECT_EQ(list.GetColumnWidth(0), 125);
}

// The rows get the data 9000 to 9003, and rows 1 and 3 are selected before a spec with an extra
// leading column is applied. Rows and their data must come through that rebuild.
TEST_F(SortList, ItemDataAndStatesOutliveAColumnRebuildAndClearingTheSelection) {
  list.SetColumnSpec("用户名|100|0|银子|80|1|");
  list.ApplyColumnSpec();
  for (int i = 0; i < 4; ++i) {
    list.InsertItem(i, ("p" + std::to_string(i)).c_str());
    list.SetItemData(i, DWORD_PTR(9000 + i));
  }
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
  list.SetColumnSpec("昵称|50|0|用户名|100|0|银子|80|1|");
  list.ApplyColumnSpec();
  EXPECT_EQ(list.FindItemByData(9003), 3);
  EXPECT_EQ(list.FindItemByData(1234), -1);
  // The result matches the four rows in the list, not the two that were selected.
  EXPECT_EQ(list.ClearSelection(), 4);
  EXPECT_EQ(list.GetSelectedCount(), 0);
  EXPECT_EQ(list.GetItemState(1, LVIS_FOCUSED), UINT(LVIS_FOCUSED));  // the focus stays
  list.DeleteAllItems();
  EXPECT_EQ(list.FindItemByData(9000), -1);
}

TEST_F(SortList, TheHeaderDrawsItsTitlesAlignedOnTheFaceColour) {
  // A wide left column, a right-aligned one, and one too narrow for any text.
  list.SetColumnSpec("WWWW|160|0|WWWW|160|1|WWWW|10|0|");
  list.ApplyColumnSpec();
  host.UpdateWindow();
  display::SavePng(host.m_hWnd, ::testing::TempDir() + "sort_list_header.png");
  auto surface = win::TopLevelSurface(host.m_hWnd);
  ASSERT_NE(surface, nullptr);
  CRect header;
  // The host has no frame, so its client coordinates are also the surface's, and the header
  // rectangle can index pixels directly.
  list.GetHeaderCtrl()->GetWindowRect(&header);
  host.ScreenToClient(&header);
  // Counts near-black pixels, those with every channel below 80, between two x positions. Two rows
  // at the top and bottom are left out, so edge lines there do not count as text.
  auto ink = [&](int left, int right) {
    int n = 0;
    for (int y = header.top + 2; y < header.bottom - 2; ++y) {
      for (int x = left; x < right; ++x) {
        uint32_t p = surface->Row(y)[x];
        n += ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
      }
    }
    return n;
  };
  // The columns cover 0 to 160, 160 to 320 and 320 to 330 from here. Each wide one is checked in
  // halves of 80, with the text in one half and nothing in the other.
  int x0 = header.left;
  EXPECT_GT(ink(x0, x0 + 80), 10);           // left title at the left
  EXPECT_EQ(ink(x0 + 80, x0 + 160), 0);
  EXPECT_EQ(ink(x0 + 160, x0 + 240), 0);     // right title at the right
  EXPECT_GT(ink(x0 + 240, x0 + 320), 10);
  EXPECT_EQ(ink(x0 + 320, x0 + 330), 0);     // no room left inside the margins
  // This point lies in the empty right half of the first column, so it shows background and no
  // text. A surface pixel keeps red in the high byte while a COLORREF keeps it in the low one,
  // hence the repacking below.
  uint32_t face = surface->Row(header.top + 3)[x0 + 100] & 0xFFFFFF;
  COLORREF c = ::GetSysColor(COLOR_3DFACE);
  EXPECT_EQ(face, uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c));
}

}  // namespace
