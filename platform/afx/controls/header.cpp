// The "SysHeader32" class: the column titles of a report list. Dragging a
// divider resizes the column unless the parent refuses HDN_BEGINTRACK;
// owner-drawn items (HDF_OWNERDRAW) are drawn by the parent's WM_DRAWITEM.
#include <algorithm>
#include <vector>

#include "platform/afx/common_controls.h"
#include "platform/afx/controls/classes.h"
#include "platform/afx/controls/control_base.h"

namespace afx::controls {

namespace {

// Keeps a row of column titles with their widths, paints them, and turns a mouse press into either
// a resize or a click. Positions are not stored: a title's left edge is the sum of the widths
// before it, and painting, hit tests and rectangles add up the same list. A press sets tracking_
// or pressed_, the moves and the release act on whichever is set, and the parent hears of it
// through Send. The HDM_ messages read and edit the list by index.
constexpr int kDividerReach = 4;  // pixels either side of a divider that grab it

struct HeaderItem {
  int width = 0;
  std::string text;
  int format = 0;
  LPARAM data = 0;
  int image = -1;
};

class HeaderState final : public ControlState {
 public:
  using ControlState::ControlState;
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // The index must be below items_.size(), so callers check it first. With widths 50, 30 and 40,
  // item 2 starts at 50 + 30 = 80 and ends at 120.
  RECT ItemRect(size_t index) const {
    RECT r = Client();
    int x = 0;
    for (size_t i = 0; i < index; ++i) x += items_[i].width;
    return RECT{x, r.top, x + items_[index].width, r.bottom};
  }
  // The item whose right divider is near x, or -1.
  int DividerAt(int x) const;
  int ItemAt(int x) const;
  // The parent's answer comes back as the result; nonzero from HDN_BEGINTRACK or HDN_TRACK means
  // it refuses.
  LRESULT Send(UINT code, int item, HDITEM* pitem) {
    NMHEADER header;
    header.hdr.code = code;
    header.iItem = item;
    header.pitem = pitem;
    return NotifyHeader(header.hdr);
  }
  void Fill(const HDITEM& in, HeaderItem& out) const;
  void Paint(HDC dc) override;

  std::vector<HeaderItem> items_;
  // The column being resized, or -1. One press sets at most one of tracking_ and pressed_.
  int tracking_ = -1;
  int track_left_ = 0;
  int pressed_ = -1;
};

// With widths 50 and 0 both right edges lie at 50, and a press there finds item 1, so a column
// dragged shut can be pulled open again. The reach is inclusive: x from 46 to 54 counts.
int HeaderState::DividerAt(int x) const {
  int edge = 0;
  int found = -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    edge += items_[i].width;
    if (std::abs(x - edge) <= kDividerReach) found = int(i);  // the last one wins for zero-width columns
  }
  return found;
}

// An item owns its left edge but not its right one: with widths 50 and 30, x = 50 is item 1 and x
// = 80 is -1. A zero-width item never matches.
int HeaderState::ItemAt(int x) const {
  int left = 0;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (x >= left && x < left + items_[i].width) return int(i);
    left += items_[i].width;
  }
  return -1;
}

// Copies just the fields named in the mask, so HDM_SETITEM can change a width and leave the text
// alone. A negative width becomes 0, which keeps the running sums from going backwards.
void HeaderState::Fill(const HDITEM& in, HeaderItem& out) const {
  if (in.mask & HDI_WIDTH) out.width = std::max(0, in.cxy);
  if ((in.mask & HDI_TEXT) && in.pszText) out.text = in.pszText;
  if (in.mask & HDI_FORMAT) out.format = in.fmt;
  if (in.mask & HDI_LPARAM) out.data = in.lParam;
  if (in.mask & HDI_IMAGE) out.image = in.iImage;
}

void HeaderState::Paint(HDC dc) {
  RECT all = Client();
  FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old_font = SelectObject(dc, font());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (size_t i = 0; i < items_.size(); ++i) {
    RECT r = ItemRect(i);
    if (items_[i].format & HDF_OWNERDRAW) {
      DRAWITEMSTRUCT draw;
      draw.CtlType = ODT_HEADER;
      draw.CtlID = UINT(id());
      draw.itemID = UINT(i);
      draw.itemAction = ODA_DRAWENTIRE;
      draw.itemState = int(i) == pressed_ ? ODS_SELECTED : 0;
      draw.hwndItem = window();
      draw.hDC = dc;
      draw.rcItem = r;
      draw.itemData = ULONG_PTR(items_[i].data);
      // The parent draws on the same device context, so its changes to font, colours or clipping
      // are undone before the next title is drawn.
      int saved = SaveDC(dc);
      SendMessage(parent(), WM_DRAWITEM, WPARAM(id()), reinterpret_cast<LPARAM>(&draw));
      RestoreDC(dc, saved);
      continue;
    }
    RECT face = r;
    if (int(i) == pressed_) {
      FrameRect(dc, &face, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
      DrawEdge(dc, &face, EDGE_RAISED, BF_RECT);
    }
    RECT text{r.left + 6, r.top, r.right - 6, r.bottom};
    if (int(i) == pressed_) OffsetRect(&text, 1, 1);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
    if ((items_[i].format & HDF_JUSTIFYMASK) == HDF_CENTER) format |= DT_CENTER;
    if ((items_[i].format & HDF_JUSTIFYMASK) == HDF_RIGHT) format |= DT_RIGHT;
    DrawText(dc, items_[i].text.c_str(), int(items_[i].text.size()), &text, format);
  }
  // The part right of the last column.
  int end = items_.empty() ? 0 : ItemRect(items_.size() - 1).right;
  if (end < all.right) {
    RECT rest{end, all.top, all.right, all.bottom};
    DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT);
  }
  SelectObject(dc, old_font);
}

LRESULT HeaderState::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETCURSOR: {
      // WM_SETCURSOR carries no position, so it is asked for and brought from screen to client
      // coordinates.
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(window(), &p);
      if (DividerAt(p.x) >= 0 || tracking_ >= 0) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
      }
      return ControlState::Handle(message, wparam, lparam);
    }
    case WM_LBUTTONDOWN: {
      int x = SHORT(LOWORD(uintptr_t(lparam)));
      int divider = DividerAt(x);
      if (divider >= 0) {
        HDITEM item;
        item.mask = HDI_WIDTH;
        item.cxy = items_[size_t(divider)].width;
        if (Send(HDN_BEGINTRACK, divider, &item)) return 0;  // the parent refused the drag
        tracking_ = divider;
        track_left_ = ItemRect(size_t(divider)).left;
        SetCapture(window());
        return 0;
      }
      pressed_ = (style() & HDS_BUTTONS) ? ItemAt(x) : -1;
      if (pressed_ >= 0) {
        SetCapture(window());
        Redraw();
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (tracking_ >= 0) {
        // The cast to SHORT keeps the sign: under capture x can lie left of the window, and -10
        // must not read as 65526.
        int x = SHORT(LOWORD(uintptr_t(lparam)));
        HDITEM item;
        item.mask = HDI_WIDTH;
        // With the left edge at 100, x = 180 gives 80, and x = 90 gives 0 rather than -10. The
        // width is stored only if the parent answers 0.
        item.cxy = std::max(0, x - track_left_);
        if (!Send(HDN_TRACK, tracking_, &item)) {
          items_[size_t(tracking_)].width = item.cxy;
          Redraw();
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      int x = SHORT(LOWORD(uintptr_t(lparam)));
      if (GetCapture() == window()) ReleaseCapture();
      if (tracking_ >= 0) {
        // Cleared before the notices go out, so a message the parent sends from its handler finds
        // no drag running. The width is stored before them too, so the parent reads the new one.
        int index = tracking_;
        tracking_ = -1;
        HDITEM item;
        item.mask = HDI_WIDTH;
        item.cxy = std::max(0, x - track_left_);
        items_[size_t(index)].width = item.cxy;
        Send(HDN_ENDTRACK, index, &item);
        Send(HDN_ITEMCHANGED, index, &item);
        Redraw();
        InvalidateRect(parent(), nullptr, TRUE);
      } else if (pressed_ >= 0) {
        int index = pressed_;
        pressed_ = -1;
        Redraw();
        // A click counts only if the release is over the title that was pressed; y is not looked
        // at.
        if (ItemAt(x) == index) Send(HDN_ITEMCLICK, index, nullptr);
      }
      return 0;
    }
    case HDM_GETITEMCOUNT:
      return LRESULT(items_.size());
    case HDM_INSERTITEM: {
      auto* in = reinterpret_cast<const HDITEM*>(lparam);
      if (!in) return -1;
      // An index past the end appends: with 3 items, 10 becomes 3. A -1 passed as WPARAM is huge
      // once unsigned and appends as well.
      size_t at = std::min(size_t(wparam), items_.size());
      HeaderItem item;
      Fill(*in, item);
      items_.insert(items_.begin() + std::ptrdiff_t(at), item);
      Redraw();
      return LRESULT(at);
    }
    case HDM_DELETEITEM:
      if (wparam >= items_.size()) return FALSE;
      items_.erase(items_.begin() + std::ptrdiff_t(wparam));
      Redraw();
      return TRUE;
    case HDM_GETITEM: {
      auto* out = reinterpret_cast<HDITEM*>(lparam);
      if (!out || wparam >= items_.size()) return FALSE;
      const HeaderItem& item = items_[wparam];
      if (out->mask & HDI_WIDTH) out->cxy = item.width;
      if (out->mask & HDI_FORMAT) out->fmt = item.format;
      if (out->mask & HDI_LPARAM) out->lParam = item.data;
      if (out->mask & HDI_IMAGE) out->iImage = item.image;
      if (out->mask & HDI_ORDER) out->iOrder = int(wparam);
      if (out->mask & HDI_TEXT) CopyText(item.text, out->pszText, size_t(std::max(0, out->cchTextMax)));
      return TRUE;
    }
    case HDM_SETITEM: {
      auto* in = reinterpret_cast<const HDITEM*>(lparam);
      if (!in || wparam >= items_.size()) return FALSE;
      Fill(*in, items_[wparam]);
      Redraw();
      return TRUE;
    }
    case HDM_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lparam);
      if (!out || wparam >= items_.size()) return FALSE;
      *out = ItemRect(wparam);
      return TRUE;
    }
    default:
      return ControlState::Handle(message, wparam, lparam);
  }
}

}  // namespace

void RegisterHeader() { RegisterControl<HeaderState>(WC_HEADER); }

}  // namespace afx::controls
