// The "SysListView32" class in report mode: a header child (id 0) over rows
// of items with sub-items, item data, states and small images. Painting goes
// through NM_CUSTOMDRAW in Windows' order (pre-paint, then per item
// item-pre-paint, its sub-items, item-post-paint, then post-paint, each
// only when asked for); clicks are told with NM_CLICK, NM_DBLCLK and
// NM_RCLICK; header notifications are passed on to the parent.
#include <algorithm>
#include <vector>

#include "platform/afx/common_controls.h"
#include "platform/afx/controls/classes.h"
#include "platform/afx/controls/control_base.h"
#include "platform/afx/controls/scroll_bar.h"

namespace afx::controls {

namespace {

// Where a row's parts stand: the small image this far into the first
// column, its label this far past the image, and every cell's text this far
// in from each side of its cell or label.
constexpr int kIconInset = 2;
constexpr int kLabelGap = 2;
constexpr int kTextInset = 2;
constexpr int kRowMargin = 1;

// The header item a column description asks for.
HDITEM HeaderItemOf(const LVCOLUMN& in) {
  // Only the parts named in the column's mask are carried over, so LVM_SETCOLUMN leaves the rest
  // of the title as it was.
  HDITEM item;
  if (in.mask & LVCF_FMT) {
    item.mask |= HDI_FORMAT;
    // LVCFMT_LEFT, LVCFMT_RIGHT and LVCFMT_CENTER use the same low bits as the HDF_ values, so
    // masking is the whole conversion.
    item.fmt = HDF_STRING | (in.fmt & HDF_JUSTIFYMASK);
  }
  if (in.mask & LVCF_WIDTH) {
    item.mask |= HDI_WIDTH;
    item.cxy = in.cx;
  }
  if ((in.mask & LVCF_TEXT) && in.pszText) {
    item.mask |= HDI_TEXT;
    item.pszText = in.pszText;
  }
  return item;
}

// One row. texts may be shorter than the number of columns; a column past its end is read as
// empty.
struct ListItem {
  std::vector<std::string> texts;  // by column
  UINT state = 0;
  LPARAM data = 0;
  int image = -1;
};

// Column widths, titles and formats live in the header child and are asked for by message; the
// rows live here. Paint works the geometry out afresh from top_, the font and the header, so
// little has to be kept in step. The exception is each row's texts, which must be shifted whenever
// a column is inserted or deleted.
class ListState final : public ControlState {
 public:
  using ControlState::ControlState;
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  int Columns() const { return header_ ? int(SendMessage(header_, HDM_GETITEMCOUNT, 0, 0)) : 0; }
  // The column must be one the header has: when HDM_GETITEM is refused, item stays as it was
  // built.
  int ColumnWidth(int column) const {
    HDITEM item;
    item.mask = HDI_WIDTH;
    SendMessage(header_, HDM_GETITEM, WPARAM(column), reinterpret_cast<LPARAM>(&item));
    return item.cxy;
  }
  int ColumnFormat(int column) const {
    HDITEM item;
    item.mask = HDI_FORMAT;
    SendMessage(header_, HDM_GETITEM, WPARAM(column), reinterpret_cast<LPARAM>(&item));
    return item.fmt;
  }
  // Read from the child's real window, so the rows start just where the header ends, or at the top
  // when it is hidden.
  int HeaderHeight() const {
    if (!header_ || (style() & LVS_NOCOLUMNHEADER)) return 0;
    RECT r{};
    GetWindowRect(header_, &r);
    return r.bottom - r.top;
  }
  int RowHeight() const;
  // top_ is the first row shown. With a header 24 high, rows 18 high and top_ at 5, row 7 starts
  // at 24 + 2 * 18 = 60. A row before top_ gets a y smaller than 24.
  RECT RowRect(int index) const {
    RECT c = Client();
    int y = HeaderHeight() + (index - top_) * RowHeight();
    return RECT{c.left, y, c.right, y + RowHeight()};
  }
  // Adds up the same widths as the header does, which keeps the cells under their titles.
  RECT CellRect(int index, int column) const {
    RECT row = RowRect(index);
    int x = 0;
    for (int c = 0; c < column; ++c) x += ColumnWidth(c);
    return RECT{x, row.top, x + ColumnWidth(column), row.bottom};
  }
  SIZE IconSize() const {
    int cx = 0, cy = 0;
    if (small_images_) ImageList_GetIconSize(small_images_, &cx, &cy);
    return SIZE{cx, cy};
  }
  // The first column's small image, and the label beside it.
  RECT IconRect(int index) const {
    const RECT cell = CellRect(index, 0);
    const SIZE icon = IconSize();
    const int top = cell.top + (cell.bottom - cell.top - icon.cy) / 2;
    return RECT{cell.left + kIconInset, top, cell.left + kIconInset + icon.cx, top + icon.cy};
  }
  // With an image list the label starts past the image even for a row whose own image is -1, so
  // the labels line up. For images 16 wide and a cell at x = 0 that is 2 + 16 + 2 = 20.
  RECT LabelRect(int index) const {
    RECT label = CellRect(index, 0);
    if (small_images_) label.left = IconRect(index).right + kLabelGap;
    return label;
  }
  // Counts whole rows only: a client area 205 high with a header of 24 and rows of 18 gives 181 /
  // 18 = 10. The result is at least 1, so a tiny window still has a page to scroll by.
  int VisibleRows() const {
    RECT c = Client();
    return std::max(1, (c.bottom - HeaderHeight()) / RowHeight());
  }
  ScrollRange Range() const { return ScrollRange{int(items_.size()), VisibleRows(), top_}; }
  // Below the header at the right edge, while there are more rows than fit.
  RECT BarRect() const {
    if (!Range().Scrolls()) return RECT{};
    RECT c = Client();
    c.top = HeaderHeight();
    return VScrollBar::Place(c);
  }
  void HitTest(LVHITTESTINFO& info) const;
  void LayoutHeader();
  void SetState(int index, UINT state, UINT mask);
  void Paint(HDC dc) override;
  LRESULT CustomDraw(DWORD stage, HDC dc, RECT rect, int item, int sub_item, NMLVCUSTOMDRAW* out = nullptr);
  void DrawCell(HDC dc, int index, int column, COLORREF text, COLORREF back);
  void Activate(UINT code, LPARAM lparam);
  bool SetItem(const LVITEM& in);
  bool GetItem(LVITEM& out) const;

  HWND header_ = nullptr;
  std::vector<ListItem> items_;
  DWORD ex_style_ = 0;
  HIMAGELIST small_images_ = nullptr;
  HIMAGELIST normal_images_ = nullptr;
  COLORREF back_ = GetSysColor(COLOR_WINDOW);
  COLORREF text_ = GetSysColor(COLOR_WINDOWTEXT);
  COLORREF text_back_ = GetSysColor(COLOR_WINDOW);
  int top_ = 0;
  VScrollBar scroll_;
  bool focused_ = false;
};

// The margins alone make this at least 2, so the divisions by it in VisibleRows and HitTest cannot
// be by zero.
int ListState::RowHeight() const {
  // A line of text or an image, whichever is taller, with a pixel above
  // and below.
  return std::max(int(Metrics().tmHeight), int(IconSize().cy)) + 2 * kRowMargin;
}

// Must run after the size or the font changes, as both go into the header's rectangle. With
// LVS_NOCOLUMNHEADER the child is hidden, not destroyed, since it still holds the columns.
void ListState::LayoutHeader() {
  if (!header_) return;
  RECT c = Client();
  int height = (style() & LVS_NOCOLUMNHEADER) ? 0 : Metrics().tmHeight + 8;
  MoveWindow(header_, 0, 0, c.right - c.left, height, TRUE);
  ShowWindow(header_, height ? SW_SHOWNA : SW_HIDE);
}

void ListState::HitTest(LVHITTESTINFO& info) const {
  info.iItem = -1;
  info.iSubItem = 0;
  info.flags = LVHT_NOWHERE;
  // Checked before the division, which rounds toward zero: with a header 24 high and rows of 18, y
  // = 20 would give -4 / 18 = 0 and hit the top row through the header.
  if (info.pt.y < HeaderHeight() || RowHeight() <= 0) return;
  int index = top_ + (info.pt.y - HeaderHeight()) / RowHeight();
  if (index < 0 || index >= int(items_.size())) return;
  int x = 0;
  int columns = Columns();
  for (int c = 0; c < columns; ++c) {
    int w = ColumnWidth(c);
    // A point right of the last column matches nothing and leaves iItem at -1, even at the height
    // of a row.
    if (info.pt.x >= x && info.pt.x < x + w) {
      info.iItem = index;
      info.iSubItem = c;
      info.flags = LVHT_ONITEMLABEL;
      return;
    }
    x += w;
  }
}

// Sets the bits in mask to those in state, for one row or, with a negative index, for all of them.
// Old state 1, state 2 and mask 3 give (1 & ~3) | (2 & 3) = 2. The parent gets LVN_ITEMCHANGED
// just for rows whose state really changes. An index past the end is ignored.
void ListState::SetState(int index, UINT state, UINT mask) {
  auto change = [&](int i) {
    ListItem& item = items_[size_t(i)];
    UINT old = item.state;
    UINT now = (old & ~mask) | (state & mask);
    if (now == old) return;
    // Stored before the notice, so a parent that asks for the selection from its handler sees the
    // new state.
    item.state = now;
    NMLISTVIEW note;
    note.hdr.code = LVN_ITEMCHANGED;
    note.iItem = i;
    note.uNewState = now;
    note.uOldState = old;
    note.uChanged = LVIF_STATE;
    note.lParam = item.data;
    NotifyHeader(note.hdr);
    InvalidateRect(window(), nullptr, FALSE);
  };
  if (index < 0) {
    // The size is read again on each pass, because the parent may add or delete rows while it
    // handles a notice.
    for (int i = 0; i < int(items_.size()); ++i) change(i);
  } else if (size_t(index) < items_.size()) {
    change(index);
  }
}

// Sends one NM_CUSTOMDRAW stage and returns the parent's CDRF_ answer. An item of -1 stands for
// the whole control, so no row is looked up. Colours travel both ways through out: they start as
// the caller's, the parent may overwrite them, and the copy back lets Paint hand them on to
// DrawCell.
LRESULT ListState::CustomDraw(DWORD stage, HDC dc, RECT rect, int item, int sub_item, NMLVCUSTOMDRAW* out) {
  NMLVCUSTOMDRAW draw;
  draw.nmcd.hdr.code = NM_CUSTOMDRAW;
  draw.nmcd.dwDrawStage = stage;
  draw.nmcd.hdc = dc;
  draw.nmcd.rc = rect;
  if (item >= 0) {
    draw.nmcd.dwItemSpec = DWORD_PTR(item);
    draw.nmcd.lItemlParam = items_[size_t(item)].data;
    draw.nmcd.uItemState = (items_[size_t(item)].state & LVIS_SELECTED) ? CDIS_SELECTED : 0;
    if (items_[size_t(item)].state & LVIS_FOCUSED) draw.nmcd.uItemState |= CDIS_FOCUS;
  }
  draw.clrText = out ? out->clrText : text_;
  draw.clrTextBk = out ? out->clrTextBk : text_back_;
  draw.iSubItem = sub_item;
  LRESULT result = NotifyHeader(draw.nmcd.hdr);
  if (out) *out = draw;
  return result;
}

void ListState::DrawCell(HDC dc, int index, int column, COLORREF text, COLORREF back) {
  const ListItem& item = items_[size_t(index)];
  RECT cell = CellRect(index, column);
  // Without the focus a selection shows only under LVS_SHOWSELALWAYS, and then in the button
  // colour instead of the highlight.
  bool selected = (item.state & LVIS_SELECTED) && (focused_ || (style() & LVS_SHOWSELALWAYS));
  bool full_row = (ex_style_ & LVS_EX_FULLROWSELECT) != 0;
  const RECT label = column == 0 ? LabelRect(index) : cell;
  if (selected && (full_row || column == 0)) {
    back = GetSysColor(focused_ ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    text = GetSysColor(focused_ ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  }
  // The highlight first: the image and the text lie on it.
  if (back != back_ || selected) {
    HBRUSH brush = CreateSolidBrush(back);
    // Without full-row select, the first column's fill starts at the label and leaves the image
    // uncovered; otherwise the cell is filled from edge to edge.
    RECT fill = (column == 0 && !full_row) ? label : cell;
    FillRect(dc, &fill, brush);
    DeleteObject(brush);
  }
  if (column == 0 && small_images_ && item.image >= 0) {
    const RECT icon = IconRect(index);
    ImageList_Draw(small_images_, item.image, dc, icon.left, icon.top, ILD_TRANSPARENT);
  }
  // A row may hold fewer texts than there are columns; such a cell still gets its background and
  // grid lines.
  if (size_t(column) < item.texts.size()) {
    const std::string& s = item.texts[size_t(column)];
    RECT r{label.left + kTextInset, label.top, label.right - kTextInset, label.bottom};
    int fmt = ColumnFormat(column) & HDF_JUSTIFYMASK;
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX |
                  (fmt == HDF_RIGHT ? DT_RIGHT : fmt == HDF_CENTER ? DT_CENTER : DT_LEFT);
    SetTextColor(dc, text);
    DrawText(dc, s.c_str(), int(s.size()), &r, format);
  }
  if (ex_style_ & LVS_EX_GRIDLINES) {
    HBRUSH line = GetSysColorBrush(COLOR_BTNFACE);
    // The lines come last so the fill cannot cover them. They lie inside the right and bottom
    // edges, so a neighbour needs none on its left or top.
    RECT right{cell.right - 1, cell.top, cell.right, cell.bottom};
    RECT bottom{cell.left, cell.bottom - 1, cell.right, cell.bottom};
    FillRect(dc, &right, line);
    FillRect(dc, &bottom, line);
  }
}

void ListState::Paint(HDC dc) {
  RECT c = Client();
  HBRUSH back = CreateSolidBrush(back_);
  FillRect(dc, &c, back);
  DeleteObject(back);
  HGDIOBJ old_font = SelectObject(dc, font());
  SetBkMode(dc, TRANSPARENT);
  // This answer decides which later stages are sent. Without CDRF_NOTIFYITEMDRAW the rows are
  // drawn in the list's own colours and the parent is not asked about them.
  LRESULT asked = CustomDraw(CDDS_PREPAINT, dc, c, -1, 0);
  if (!(asked & CDRF_SKIPDEFAULT)) {
    int columns = Columns();
    // One row more than fits whole, so a row cut off by the bottom edge is drawn too: top_ at 5
    // with 10 visible rows gives an end of 16, and rows 5 to 15 are drawn.
    int last = std::min(int(items_.size()), top_ + VisibleRows() + 1);
    for (int i = top_; i < last; ++i) {
      RECT row = RowRect(i);
      NMLVCUSTOMDRAW colours;
      colours.clrText = text_;
      colours.clrTextBk = text_back_;
      LRESULT item_asked = CDRF_DODEFAULT;
      if (asked & CDRF_NOTIFYITEMDRAW) item_asked = CustomDraw(CDDS_ITEMPREPAINT, dc, row, i, 0, &colours);
      if (!(item_asked & CDRF_SKIPDEFAULT)) {
        for (int column = 0; column < columns; ++column) {
          // Each cell starts from a copy of the row's colours, so a colour set for one sub-item
          // does not carry over to the next.
          NMLVCUSTOMDRAW cell_colours = colours;
          LRESULT sub_asked = CDRF_DODEFAULT;
          if (item_asked & CDRF_NOTIFYSUBITEMDRAW) {
            sub_asked = CustomDraw(CDDS_ITEMPREPAINT | CDDS_SUBITEM, dc, CellRect(i, column), i, column, &cell_colours);
          }
          if (!(sub_asked & CDRF_SKIPDEFAULT)) DrawCell(dc, i, column, cell_colours.clrText, cell_colours.clrTextBk);
        }
      }
      if (item_asked & CDRF_NOTIFYPOSTPAINT) CustomDraw(CDDS_ITEMPOSTPAINT, dc, row, i, 0);
    }
  }
  if (asked & CDRF_NOTIFYPOSTPAINT) CustomDraw(CDDS_POSTPAINT, dc, c, -1, 0);
  // The rows span the full client width, so the bar is drawn after them and on top.
  VScrollBar::Draw(dc, BarRect(), Range());
  SelectObject(dc, old_font);
}

// Tells the parent of a click at the point packed in lparam. The notice is sent off the rows too,
// with iItem at -1; the row's data is added only for a real row, since -1 must not index items_.
void ListState::Activate(UINT code, LPARAM lparam) {
  NMITEMACTIVATE note;
  note.hdr.code = code;
  LVHITTESTINFO hit;
  hit.pt = POINT{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
  HitTest(hit);
  note.iItem = hit.iItem;
  note.iSubItem = hit.iSubItem;
  note.ptAction = hit.pt;
  if (hit.iItem >= 0) note.lParam = items_[size_t(hit.iItem)].data;
  NotifyHeader(note.hdr);
}

// Data, image and state belong to the whole row and are taken only with iSubItem 0, while text can
// go to a sub-item. The limit of 255 bounds how far a stray iSubItem can grow texts, to 256
// entries.
bool ListState::SetItem(const LVITEM& in) {
  if (in.iItem < 0 || size_t(in.iItem) >= items_.size() || in.iSubItem < 0 || in.iSubItem > 255) return false;
  ListItem& item = items_[size_t(in.iItem)];
  if ((in.mask & LVIF_TEXT) && in.pszText) {
    // Setting sub-item 3 on a row with one text grows it to 4 entries, with 1 and 2 left empty.
    if (item.texts.size() <= size_t(in.iSubItem)) item.texts.resize(size_t(in.iSubItem) + 1);
    item.texts[size_t(in.iSubItem)] = in.pszText;
  }
  if (in.iSubItem == 0) {
    if (in.mask & LVIF_PARAM) item.data = in.lParam;
    if (in.mask & LVIF_IMAGE) item.image = in.iImage;
    // Last of the fields, because SetState notifies the parent at once and item must not be used
    // after that: the rows may have moved.
    if (in.mask & LVIF_STATE) SetState(in.iItem, in.state, in.stateMask);
  }
  InvalidateRect(window(), nullptr, FALSE);
  return true;
}

// A column without text succeeds with an empty string; only a bad row index fails.
bool ListState::GetItem(LVITEM& out) const {
  if (out.iItem < 0 || size_t(out.iItem) >= items_.size()) return false;
  const ListItem& item = items_[size_t(out.iItem)];
  if (out.mask & LVIF_TEXT) {
    std::string_view text;
    if (out.iSubItem >= 0 && size_t(out.iSubItem) < item.texts.size()) text = item.texts[size_t(out.iSubItem)];
    CopyText(text, out.pszText, size_t(std::max(0, out.cchTextMax)));
  }
  if (out.mask & LVIF_PARAM) out.lParam = item.data;
  if (out.mask & LVIF_IMAGE) out.iImage = item.image;
  if (out.mask & LVIF_STATE) out.state = item.state & out.stateMask;
  return true;
}

LRESULT ListState::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  // The bar is painted by the list itself, so mouse input over it has to be offered to it first;
  // otherwise a press on the bar would select the row beneath.
  if (scroll_.Takes(message, lparam, BarRect())) {
    LRESULT result = 0;
    if (scroll_.Handle(window(), message, wparam, lparam, BarRect(), Range(), &result)) return result;
  }
  switch (message) {
    case WM_CREATE:
      // The class must be registered before the child can be created. If there is no header, the
      // -1 below makes the creation of the list fail.
      RegisterHeader();
      header_ = CreateWindowEx(0, WC_HEADER, "", WS_CHILD | WS_VISIBLE | HDS_BUTTONS, 0, 0, 0, 0, window(), nullptr,
                               nullptr, nullptr);
      LayoutHeader();
      return header_ ? 0 : -1;
    case WM_SIZE:
      LayoutHeader();
      return 0;
    case WM_SETFONT:
      // The base class goes first, so that Metrics() measures the new font when LayoutHeader sets
      // the height.
      ControlState::Handle(message, wparam, lparam);
      if (header_) SendMessage(header_, WM_SETFONT, wparam, lparam);
      LayoutHeader();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      focused_ = message == WM_SETFOCUS;
      InvalidateRect(window(), nullptr, FALSE);
      return 0;
    case WM_NOTIFY: {
      auto* note = reinterpret_cast<NMHDR*>(lparam);
      if (!note || note->hwndFrom != header_) return 0;
      if (note->code == HDN_ITEMCHANGED) InvalidateRect(window(), nullptr, TRUE);
      // A title click reaches the parent twice: here as LVN_COLUMNCLICK with the column's index,
      // then as the header's own notice.
      if (note->code == HDN_ITEMCLICK) {
        NMLISTVIEW click;
        click.hdr.code = LVN_COLUMNCLICK;
        click.iSubItem = reinterpret_cast<NMHEADER*>(lparam)->iItem;
        NotifyHeader(click.hdr);
      }
      // Passed on as it is, so the parent may refuse a drag.
      return SendMessage(parent(), WM_NOTIFY, wparam, lparam);
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      SetFocus(window());
      LVHITTESTINFO hit;
      hit.pt = POINT{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
      HitTest(hit);
      // Ctrl keeps the other rows selected, except in a single-selection list. Without it the
      // others are cleared first, so the parent hears of the deselections before the selection,
      // and a press on empty space clears them all.
      bool add = (wparam & MK_CONTROL) && !(style() & LVS_SINGLESEL);
      if (!add) {
        for (int i = 0; i < int(items_.size()); ++i) {
          if (i != hit.iItem) SetState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
        }
      }
      if (hit.iItem >= 0) SetState(hit.iItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      return 0;
    }
    case WM_LBUTTONUP:
      Activate(NM_CLICK, lparam);
      return 0;
    case WM_RBUTTONUP: {
      Activate(NM_RCLICK, lparam);
      // Then the context menu, as Windows' list asks for it, at the screen point.
      POINT at{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
      ClientToScreen(window(), &at);
      // The halves are packed as signed values, since a monitor left of or above the main one has
      // negative coordinates.
      SendMessage(window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window()),
                  MAKELPARAM(WORD(SHORT(at.x)), WORD(SHORT(at.y))));
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      Activate(NM_DBLCLK, lparam);
      return 0;
    case WM_VSCROLL: {
      const int before = top_;
      top_ = ApplyScrollCode(LOWORD(wparam), HIWORD(wparam), Range());
      if (top_ != before) InvalidateRect(window(), nullptr, FALSE);
      return 0;
    }
    case WM_GETDLGCODE:
      // Asks the dialog manager to pass the arrow keys here instead of moving the focus with them.
      return DLGC_WANTARROWS;
    case LVM_GETHEADER:
      return reinterpret_cast<LRESULT>(header_);
    case LVM_SETBKCOLOR:
      back_ = COLORREF(lparam);
      InvalidateRect(window(), nullptr, TRUE);
      return TRUE;
    case LVM_SETTEXTCOLOR:
      text_ = COLORREF(lparam);
      return TRUE;
    case LVM_SETTEXTBKCOLOR:
      text_back_ = COLORREF(lparam);
      return TRUE;
    case LVM_SETIMAGELIST: {
      HIMAGELIST& slot = wparam == WPARAM(LVSIL_SMALL) ? small_images_ : normal_images_;
      HIMAGELIST old = slot;
      slot = reinterpret_cast<HIMAGELIST>(lparam);
      InvalidateRect(window(), nullptr, TRUE);
      // The old list goes back to the caller; nothing here destroys it.
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wparam == WPARAM(LVSIL_SMALL) ? small_images_ : normal_images_);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD old = ex_style_;
      // A zero mask means all bits. With 0x21 set, mask 0x20 and value 0 clear just that bit and
      // leave 0x01.
      DWORD mask = wparam ? DWORD(wparam) : 0xFFFFFFFFu;
      ex_style_ = (ex_style_ & ~mask) | (DWORD(lparam) & mask);
      InvalidateRect(window(), nullptr, TRUE);
      return LRESULT(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return LRESULT(ex_style_);
    case LVM_INSERTCOLUMN: {
      auto* in = reinterpret_cast<const LVCOLUMN*>(lparam);
      if (!in) return -1;
      HDITEM item = HeaderItemOf(*in);
      item.mask |= HDI_FORMAT;  // a column without a format is left-aligned
      LRESULT at = SendMessage(header_, HDM_INSERTITEM, wparam, reinterpret_cast<LPARAM>(&item));
      if (at >= 0) {
        for (ListItem& row : items_) {
          // Shifts the texts so that each stays under its own title. A column added past the end
          // of a row's texts needs nothing, as missing entries read as empty.
          if (size_t(at) < row.texts.size()) row.texts.insert(row.texts.begin() + at, std::string());
        }
      }
      InvalidateRect(window(), nullptr, TRUE);
      return at;
    }
    case LVM_DELETECOLUMN:
      // The header refuses a bad index, and then the rows must not lose a text.
      if (!SendMessage(header_, HDM_DELETEITEM, wparam, 0)) return FALSE;
      for (ListItem& row : items_) {
        if (wparam < row.texts.size()) row.texts.erase(row.texts.begin() + std::ptrdiff_t(wparam));
      }
      InvalidateRect(window(), nullptr, TRUE);
      return TRUE;
    case LVM_GETCOLUMN: {
      auto* out = reinterpret_cast<LVCOLUMN*>(lparam);
      if (!out || int(wparam) >= Columns()) return FALSE;
      HDITEM item;
      item.mask = HDI_WIDTH | HDI_FORMAT | HDI_TEXT;
      item.pszText = out->pszText;
      item.cchTextMax = (out->mask & LVCF_TEXT) ? out->cchTextMax : 0;
      SendMessage(header_, HDM_GETITEM, wparam, reinterpret_cast<LPARAM>(&item));
      if (out->mask & LVCF_WIDTH) out->cx = item.cxy;
      if (out->mask & LVCF_FMT) out->fmt = item.fmt & HDF_JUSTIFYMASK;
      if (out->mask & LVCF_SUBITEM) out->iSubItem = int(wparam);
      return TRUE;
    }
    case LVM_SETCOLUMN: {
      auto* in = reinterpret_cast<const LVCOLUMN*>(lparam);
      if (!in) return FALSE;
      HDITEM item = HeaderItemOf(*in);
      return SendMessage(header_, HDM_SETITEM, wparam, reinterpret_cast<LPARAM>(&item));
    }
    case LVM_GETCOLUMNWIDTH:
      return int(wparam) < Columns() ? ColumnWidth(int(wparam)) : 0;
    case LVM_SETCOLUMNWIDTH: {
      HDITEM item;
      item.mask = HDI_WIDTH;
      item.cxy = int(SHORT(LOWORD(uintptr_t(lparam))));
      LRESULT done = SendMessage(header_, HDM_SETITEM, wparam, reinterpret_cast<LPARAM>(&item));
      InvalidateRect(window(), nullptr, TRUE);
      return done;
    }
    case LVM_GETITEMCOUNT:
      return LRESULT(items_.size());
    case LVM_INSERTITEM: {
      auto* in = reinterpret_cast<const LVITEM*>(lparam);
      if (!in || in->iSubItem != 0) return -1;
      // A negative index goes to the front and one past the end appends: with 3 rows, -1 gives 0
      // and 9 gives 3.
      size_t at = std::min(size_t(std::max(0, in->iItem)), items_.size());
      items_.insert(items_.begin() + std::ptrdiff_t(at), ListItem{});
      // Taken only after the insert, which may move the rows in memory.
      ListItem& item = items_[at];
      item.texts.resize(size_t(std::max(1, Columns())));
      if ((in->mask & LVIF_TEXT) && in->pszText) item.texts[0] = in->pszText;
      if (in->mask & LVIF_PARAM) item.data = in->lParam;
      if (in->mask & LVIF_IMAGE) item.image = in->iImage;
      // Stored directly, so a new row's first state sends no LVN_ITEMCHANGED, unlike a state set
      // through SetItem.
      if (in->mask & LVIF_STATE) item.state = in->state & in->stateMask;
      InvalidateRect(window(), nullptr, FALSE);
      return LRESULT(at);
    }
    case LVM_DELETEITEM:
      if (wparam >= items_.size()) return FALSE;
      items_.erase(items_.begin() + std::ptrdiff_t(wparam));
      // Keeps the first shown row a real one: with 10 rows and top_ at 9, deleting one moves it to
      // 8. With no rows left it is 0.
      top_ = std::min(top_, std::max(0, int(items_.size()) - 1));
      InvalidateRect(window(), nullptr, TRUE);
      return TRUE;
    case LVM_DELETEALLITEMS:
      items_.clear();
      top_ = 0;
      InvalidateRect(window(), nullptr, TRUE);
      return TRUE;
    case LVM_SETITEM:
      return lparam && SetItem(*reinterpret_cast<const LVITEM*>(lparam));
    case LVM_GETITEM:
      return lparam && GetItem(*reinterpret_cast<LVITEM*>(lparam));
    case LVM_SETITEMTEXT: {
      auto* in = reinterpret_cast<LVITEM*>(lparam);
      if (!in) return FALSE;
      // Works on a copy, because the row comes from wparam and the mask is forced to text; the
      // caller's structure stays as it was.
      LVITEM item = *in;
      item.iItem = int(wparam);
      item.mask = LVIF_TEXT;
      return SetItem(item);
    }
    case LVM_GETITEMTEXT: {
      auto* out = reinterpret_cast<LVITEM*>(lparam);
      if (!out) return 0;
      out->iItem = int(wparam);
      out->mask = LVIF_TEXT;
      if (!GetItem(*out)) return 0;
      return out->pszText ? LRESULT(std::char_traits<char>::length(out->pszText)) : 0;
    }
    case LVM_SETITEMSTATE: {
      auto* in = reinterpret_cast<const LVITEM*>(lparam);
      if (!in) return FALSE;
      // The casts turn a -1 in wparam back into a negative index, which SetState takes as all
      // rows.
      SetState(int(intptr_t(wparam)), in->state, in->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      return wparam < items_.size() ? LRESULT(items_[wparam].state & UINT(lparam)) : 0;
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(items_.begin(), items_.end(), [](const ListItem& i) { return i.state & LVIS_SELECTED; });
    case LVM_GETNEXTITEM: {
      int start = int(intptr_t(wparam));
      UINT want = UINT(lparam) & (LVNI_SELECTED | LVNI_FOCUSED);
      // The search starts after the given row, so -1 starts at the first. With no flags in want
      // the next row matches; with both, a row must be selected and focused.
      for (int i = start + 1; i < int(items_.size()); ++i) {
        UINT state = items_[size_t(i)].state;
        bool ok = (!(want & LVNI_SELECTED) || (state & LVIS_SELECTED)) && (!(want & LVNI_FOCUSED) || (state & LVIS_FOCUSED));
        if (ok) return i;
      }
      return -1;
    }
    case LVM_FINDITEM: {
      auto* find = reinterpret_cast<const LVFINDINFO*>(lparam);
      if (!find) return -1;
      // Here too -1 starts at the first row. With both flags set either match is enough, and the
      // text is compared whole and with case.
      for (int i = int(intptr_t(wparam)) + 1; i < int(items_.size()); ++i) {
        const ListItem& item = items_[size_t(i)];
        if ((find->flags & LVFI_PARAM) && item.data == find->lParam) return i;
        if ((find->flags & LVFI_STRING) && find->psz && !item.texts.empty() && item.texts[0] == find->psz) return i;
      }
      return -1;
    }
    case LVM_GETITEMRECT: {
      // The part asked for comes in the rectangle's left edge.
      auto* out = reinterpret_cast<RECT*>(lparam);
      if (!out || wparam >= items_.size()) return FALSE;
      const int index = int(wparam);
      switch (out->left) {
        case LVIR_ICON: *out = IconRect(index); break;
        case LVIR_LABEL: *out = LabelRect(index); break;
        default: *out = RowRect(index);
      }
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lparam);
      if (!info) return -1;
      HitTest(*info);
      return info->iItem;
    }
    case LVM_ENSUREVISIBLE: {
      int index = int(wparam);
      // A row above the view becomes the first one, and a row below it becomes the last whole one:
      // with top_ at 0 and 10 visible rows, row 12 gives 12 - 10 + 1 = 3, which shows rows 3 to
      // 12.
      if (index < top_) top_ = index;
      if (index >= top_ + VisibleRows()) top_ = index - VisibleRows() + 1;
      InvalidateRect(window(), nullptr, FALSE);
      return TRUE;
    }
    case LVM_GETCOUNTPERPAGE:
      return VisibleRows();
    case LVM_GETTOPINDEX:
      return top_;
    default:
      return ControlState::Handle(message, wparam, lparam);
  }
}

}  // namespace

void RegisterListView() { RegisterControl<ListState>(WC_LISTVIEW); }

}  // namespace afx::controls
