// The report list: columns, items with data, custom-draw notifications in
// Windows' order, clicks and double clicks told with the item, a selected
// row's picture drawn on its highlight, and a column drag that the list's
// own class refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_fixture.h"
#include "platform/gdi/paint.h"

namespace {

using afx_test::Pump;

constexpr UINT kListId = 1092;

// Both logs outlive a single test, so SetUp empties them before use.
std::vector<std::string> g_draws;
std::vector<std::string> g_clicks;

class CListHost : public CWnd {
 public:
  // The answer given at one stage decides which stages the list reports next, so this handler both
  // records the sequence and steers it.
  void OnCustomDraw(NMHDR* header, LRESULT* result) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    DWORD stage = draw->nmcd.dwDrawStage;
    int item = int(draw->nmcd.dwItemSpec);
    // A stage that matches none of the four named ones is logged as a sub-item: row 0, column 2
    // becomes "sub0.2".
    std::string name = stage == CDDS_PREPAINT        ? "pre"
                       : stage == CDDS_POSTPAINT     ? "post"
                       : stage == CDDS_ITEMPREPAINT  ? "item" + std::to_string(item)
                       : stage == CDDS_ITEMPOSTPAINT ? "itempost" + std::to_string(item)
                                                     : "sub" + std::to_string(item) + "." + std::to_string(draw->iSubItem);
    g_draws.push_back(name);
    if (stage == CDDS_PREPAINT) *result = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    // Only row 0 asks for its sub-items and for a notice after painting. The other rows take the
    // default, so each of them leaves a single entry such as "item1".
    if (stage == CDDS_ITEMPREPAINT) *result = item == 0 ? (CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT) : CDRF_DODEFAULT;
    // The sub-item stage is the item stage with another bit set. The equality tests above
    // therefore don't match it, and it needs an answer of its own.
    if (stage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
      draw->clrText = RGB(255, 0, 0);
      *result = CDRF_DODEFAULT;
    }
  }
  void OnClick(NMHDR* header, LRESULT*) { Record("click", header); }
  void OnDoubleClick(NMHDR* header, LRESULT*) { Record("double", header); }
  DECLARE_MESSAGE_MAP()

 private:
  // Logs the kind of click, the row and the row's data, so a click on row 2 reads "click 2 1002".
  void Record(const char* what, NMHDR* header) {
    auto* note = reinterpret_cast<NMITEMACTIVATE*>(header);
    g_clicks.push_back(std::string(what) + " " + std::to_string(note->iItem) + " " + std::to_string(note->lParam));
  }
};

BEGIN_MESSAGE_MAP(CListHost, CWnd)
  ON_NOTIFY(NM_CUSTOMDRAW, kListId, OnCustomDraw)
  ON_NOTIFY(NM_CLICK, kListId, OnClick)
  ON_NOTIFY(NM_DBLCLK, kListId, OnDoubleClick)
END_MESSAGE_MAP()

// Refuses drags of column 1, as a list with locked columns does.
class CLockedList : public CListCtrl {
 protected:
  // The header is a child of the list, so its notifications come here first. Answering 1 and
  // returning TRUE refuses the drag before the base class sees it; everything else must go on to
  // CListCtrl or the list would lose its usual header handling.
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override {
    auto* note = reinterpret_cast<NMHEADER*>(lparam);
    // Both the ANSI and the wide code are accepted. The code is tested before iItem because lparam
    // points to an NMHEADER only for header notifications.
    if ((note->hdr.code == HDN_BEGINTRACKA || note->hdr.code == HDN_BEGINTRACKW) && note->iItem == 1) {
      *result = 1;
      return TRUE;
    }
    return CListCtrl::OnNotify(wparam, lparam, result);
  }
};

class ReportList : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    g_draws.clear();
    g_clicks.clear();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 390, 290), &host, kListId));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, "用户名", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "银子", LVCFMT_RIGHT, 80);
    list.InsertColumn(2, "积分", LVCFMT_LEFT, 60);
    // Text and data differ from row to row, so a mixed-up index shows: row 7 holds "700" in column
    // 1, "7" in column 2 and 1007 as its data.
    for (int i = 0; i < 10; ++i) {
      list.InsertItem(i, ("玩家" + std::to_string(i)).c_str());
      list.SetItemText(i, 1, std::to_string(i * 100).c_str());
      list.SetItemText(i, 2, std::to_string(i).c_str());
      list.SetItemData(i, DWORD_PTR(1000 + i));
    }
    Pump();
    // Pump may already have painted the new list, and those entries must not count in a test that
    // checks the drawing order.
    g_draws.clear();
  }
  void TearDown() override {
    host.DestroyWindow();
    Screen::TearDown();
  }
  // Gives a screen point 30 pixels into the row and half way down it. GetItemRect answers in the
  // list's client coordinates, hence the conversion before the point is clicked.
  POINT RowPoint(int index) {
    RECT r{};
    list.GetItemRect(index, &r, LVIR_BOUNDS);
    POINT p{r.left + 30, (r.top + r.bottom) / 2};
    list.ClientToScreen(&p);
    return p;
  }
  CListHost host;
  // Declared after host, so it is destroyed before it.
  CLockedList list;
};

TEST_F(ReportList, ColumnsItemsAndDataAreKept) {
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 3);
  EXPECT_EQ(list.GetItemCount(), 10);
  EXPECT_EQ(list.GetColumnWidth(1), 80);
  EXPECT_EQ(std::string(list.GetItemText(7, 1)), "700");
  EXPECT_EQ(list.GetItemData(7), 1007u);
  LVFINDINFO find;
  // The search goes by item data, not text: data 1004 was given to row 4.
  find.flags = LVFI_PARAM;
  find.lParam = 1004;
  EXPECT_EQ(list.FindItem(&find), 4);
}

TEST_F(ReportList, CustomDrawIsAskedInWindowsOrder) {
  list.Invalidate();
  // Paints at once instead of waiting for the queue, so g_draws is filled when the next line reads
  // it.
  list.UpdateWindow();
  // Guards the range of seven taken below. One full pass gives 16 entries: "pre", five for row 0
  // with its three sub-items, one each for rows 1 to 9, and "post".
  ASSERT_GE(g_draws.size(), 9u);
  std::vector<std::string> first(g_draws.begin(), g_draws.begin() + 7);
  EXPECT_EQ(first, (std::vector<std::string>{"pre", "item0", "sub0.0", "sub0.1", "sub0.2", "itempost0", "item1"}));
  EXPECT_EQ(g_draws.back(), "post");
  // The last row is asked about once, so the log holds one pass that reaches the end of the list.
  EXPECT_EQ(std::count(g_draws.begin(), g_draws.end(), std::string("item9")), 1);
}

TEST_F(ReportList, ClicksAndDoubleClicksNameTheItemAndItsData) {
  afx_test::ClickAt(RowPoint(2));
  Pump();
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
  afx_test::ClickAt(RowPoint(5), /*twice=*/true);
  Pump();
  // The double click on row 5 gives three entries: a click for the first press and release, the
  // double click, and another click for the second release.
  EXPECT_EQ(g_clicks, (std::vector<std::string>{"click 2 1002", "click 5 1005", "double 5 1005", "click 5 1005"}));
}

// The highlight lies under a selected row's picture and text, not over
// them: the picture's pixels are there, where the list says it stands, and
// the highlight is round it.
TEST_F(ReportList, ASelectedRowKeepsItsPictureOnItsHighlight) {
  constexpr COLORREF kPicture = RGB(0, 160, 0), kMask = RGB(255, 0, 255);
  CBitmap square;
  square.Attach(CreateCompatibleBitmap(nullptr, 16, 16));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, square);
  CRect all(0, 0, 16, 16);
  CBrush green(kPicture);
  FillRect(dc, &all, green);
  // The bitmap is taken out of the device context before the context is deleted and before the
  // image list reads it.
  SelectObject(dc, old);
  DeleteDC(dc);
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLORDDB | ILC_MASK, 1, 1));
  // The mask colour doesn't occur in the green square, so no pixel becomes transparent and all 256
  // should be seen later. The expected index 0 is the one the rows use as iImage.
  ASSERT_EQ(images.Add(&square, kMask), 0);
  list.SetImageList(&images, LVSIL_SMALL);
  for (int i = 0; i < list.GetItemCount(); ++i) {
    LVITEM item;
    // Only the picture is marked as valid, so the rows keep their text and data.
    item.mask = LVIF_IMAGE;
    item.iItem = i;
    item.iImage = 0;
    ASSERT_TRUE(list.SetItem(&item));
  }
  list.SetFocus();
  list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.Invalidate();
  list.UpdateWindow();
  // LVS_SHOWSELALWAYS keeps the selection visible without the focus, but in the button face
  // colour, so the expected colour follows the focus.
  const COLORREF highlight = GetSysColor(::GetFocus() == list.m_hWnd ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  // If the two colours were equal, the counts below could not tell picture from highlight.
  ASSERT_NE(highlight, kPicture);

  CRect row, icon, label;
  ASSERT_TRUE(list.GetItemRect(2, &row, LVIR_BOUNDS));
  ASSERT_TRUE(list.GetItemRect(2, &icon, LVIR_ICON));
  ASSERT_TRUE(list.GetItemRect(2, &label, LVIR_LABEL));
  EXPECT_EQ(icon.Size(), CSize(16, 16));
  EXPECT_GE(label.left, icon.right);
  EXPECT_TRUE(row.top <= icon.top && icon.bottom <= row.bottom);
  // In the host window's picture.
  CRect window;
  host.GetWindowRect(&window);
  // Client coordinates of the list become screen coordinates, then offsets from the host window's
  // corner, because the surface read below is that of the host. The label is only compared with
  // the icon beforehand and needs no conversion.
  for (CRect* r : {&row, &icon}) {
    list.ClientToScreen(r);
    r->OffsetRect(-window.left, -window.top);
  }
  auto surface = win::TopLevelSurface(host.m_hWnd);
  ASSERT_TRUE(surface);
  auto count = [&](int left, int right, COLORREF colour) {
    // A COLORREF has red in its lowest byte while the surface has blue there, so the bytes are put
    // in the other order: RGB(255, 0, 0) is 0x0000FF and becomes 0xFF0000. The mask in the loop
    // drops the surface's top byte.
    const uint32_t want = uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
    int n = 0;
    for (int y = icon.top; y < icon.bottom; ++y)
      for (int x = left; x < right; ++x) n += (surface->Row(y)[x] & 0xFFFFFF) == want;
    return n;
  };
  EXPECT_EQ(count(icon.left, icon.right, kPicture), icon.Width() * icon.Height()) << "the picture is whole";
  EXPECT_EQ(count(row.left, icon.left, highlight), (icon.left - row.left) * icon.Height())
      << "the highlight is round it";
}

TEST_F(ReportList, AColumnDragIsRefusedWhereTheListSaysNo) {
  afx_test::Drag(afx_test::DividerPoint(list, 1), 30);
  EXPECT_EQ(list.GetColumnWidth(1), 80);
  // The same gesture on an unlocked column does work, 100 + 25 = 125, so the width kept above
  // comes from the refusal and not from a drag that missed the divider.
  afx_test::Drag(afx_test::DividerPoint(list, 0), 25);
  EXPECT_EQ(list.GetColumnWidth(0), 125);
}

}  // namespace
