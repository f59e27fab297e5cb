/*
 * Keeps a grid of child windows sized to the splitter's client area and lets the user drag the
 * bars between them. Callers first fix the grid with CreateStatic, then fill its cells with
 * CreateView, which records ideal sizes. RecalcLayout turns ideal and minimum sizes into current
 * sizes and moves the panes. Painting, hit testing and the cursor all take the bars from BarRects,
 * which reads those current sizes, so they are right only after a layout. A drag ends by writing a
 * new ideal size and laying out again.
 */
#include "platform/afx/splitter_wnd.h"

#include <algorithm>
#include <climits>

#include "platform/afx/log_line.h"

namespace {

constexpr int kMaxPanes = 16;  // pane ids leave room for 16 rows and columns

}  // namespace

CSplitterWnd::CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int columns, DWORD style, UINT id) {
  if (!parent || rows < 1 || columns < 1 || rows > kMaxPanes || columns > kMaxPanes) return FALSE;
  // Sized before the window is made, so a handler that runs during creation already finds the
  // final row and column counts.
  rows_.assign(size_t(rows), RowColInfo{});
  columns_.assign(size_t(columns), RowColInfo{});
  CRect area;
  parent->GetClientRect(&area);
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW), nullptr);
  // WS_CLIPCHILDREN matters because OnPaint fills the whole client area; without it the fill would
  // paint over the panes.
  return CreateEx(0, cls, "", style | WS_CHILD | WS_CLIPCHILDREN, area, parent, id);
}

BOOL CSplitterWnd::CreateView(int row, int column, const CRuntimeClass* view_class, SIZE initial,
                              CCreateContext* context) {
  if (row < 0 || column < 0 || row >= GetRowCount() || column >= GetColumnCount() || !view_class) return FALSE;
  if (GetPane(row, column)) {
    afx::LogLine("splitter: pane %d,%d exists already", row, column);
    return FALSE;
  }
  // These sizes belong to the whole column and row, so the pane created last in a row decides its
  // height, and likewise for a column's width. They take effect at the next RecalcLayout; until
  // then the pane has the rectangle given to Create.
  columns_[size_t(column)].nIdealSize = int(initial.cx);
  rows_[size_t(row)].nIdealSize = int(initial.cy);
  CObject* object = view_class->CreateObject();
  auto* pane = dynamic_cast<CWnd*>(object);
  // Either the class could not create an object (deleting null does nothing) or the object is no
  // window, and is still ours to delete.
  if (!pane) {
    delete object;
    return FALSE;
  }
  CCreateContext own;
  if (!context) context = &own;
  // A pane that fails to be made has deleted itself.
  if (!pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, initial.cx, initial.cy), this,
                    UINT(IdFromRowCol(row, column)), context)) {
    return FALSE;
  }
  return TRUE;
}

// Panes are not stored: the child id is the only link between a cell and its window. Row 1, column
// 2 is the first pane id plus 18.
CWnd* CSplitterWnd::GetPane(int row, int column) const {
  return CWnd::FromHandle(::GetDlgItem(m_hWnd, IdFromRowCol(row, column)));
}

// Only stores the sizes; the panes move at the next RecalcLayout. An ideal below the minimum hides
// the row there.
void CSplitterWnd::SetRowInfo(int row, int ideal, int min) {
  if (row < 0 || row >= GetRowCount()) return;
  rows_[size_t(row)].nIdealSize = ideal;
  rows_[size_t(row)].nMinSize = min;
}

// Gives the size from the last layout, not the ideal one; a row out of range gives zeros.
void CSplitterWnd::GetRowInfo(int row, int& current, int& min) const {
  current = min = 0;
  if (row < 0 || row >= GetRowCount()) return;
  current = rows_[size_t(row)].nCurSize;
  min = rows_[size_t(row)].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int column, int ideal, int min) {
  if (column < 0 || column >= GetColumnCount()) return;
  columns_[size_t(column)].nIdealSize = ideal;
  columns_[size_t(column)].nMinSize = min;
}

void CSplitterWnd::GetColumnInfo(int column, int& current, int& min) const {
  current = min = 0;
  if (column < 0 || column >= GetColumnCount()) return;
  current = columns_[size_t(column)].nCurSize;
  min = columns_[size_t(column)].nMinSize;
}

void CSplitterWnd::GetInsideRect(CRect& rect) const {
  GetClientRect(&rect);
  rect.DeflateRect(m_cxBorder, m_cyBorder);
}

// Walks the panes in order, with `size` as the room still left. With 200 pixels, a gap of 7 and a
// first ideal of 50, the first pane takes 50, the gap leaves 143, and the last pane gets 143. Once
// the room is used up, the panes that follow get 0.
void CSplitterWnd::LayoutRowCol(std::vector<RowColInfo>& info, int size, int gap) {
  if (info.empty()) return;
  size = std::max(0, size);
  for (size_t i = 0; i + 1 < info.size(); ++i) {
    // Written back to the ideal size, so a pane squeezed below its minimum stays hidden until a
    // new ideal size is set.
    if (info[i].nIdealSize < info[i].nMinSize) info[i].nIdealSize = 0;
    info[i].nCurSize = info[i].nIdealSize;
  }
  info.back().nCurSize = INT_MAX;  // the last pane takes the rest
  for (size_t i = 0; i < info.size(); ++i) {
    RowColInfo& pane = info[i];
    if (size == 0) {
      pane.nCurSize = 0;
    } else if (size < pane.nMinSize && i != 0) {
      // Too small to show: the room goes to the pane before it.
      pane.nCurSize = 0;
      // The 2 lets the bar run two pixels past the inside area, as wide as the default border.
      // With 100 pixels, a first ideal of 90 and a last minimum of 20, 3 are left after the gap:
      // the first pane becomes 95 and its bar ends at 102.
      info[i - 1].nCurSize += size + 2;
      size = 0;
    } else {
      if (pane.nCurSize == 0) {
        // a pane sized 0 stays hidden
      } else if (size < pane.nCurSize) {
        pane.nCurSize = size;
      }
      size -= pane.nCurSize;
    }
    if (i + 1 < info.size()) {
      if (size > gap) {
        size -= gap;
      } else {
        // No room for a full gap and another pane, so this pane takes the rest, less the bar's
        // width but for the same two pixels. With 100 pixels and an ideal of 95, 5 are left: 95 +
        // 5 - 5 is 95, and the bar again ends at 102.
        pane.nCurSize += size;
        if (pane.nCurSize > gap - 2) pane.nCurSize -= gap - 2;
        size = 0;
      }
    }
  }
}

void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd) return;
  CRect inside;
  GetInsideRect(inside);
  LayoutRowCol(columns_, inside.Width(), m_cxSplitterGap);
  LayoutRowCol(rows_, inside.Height(), m_cySplitterGap);
  int y = inside.top;
  for (int r = 0; r < GetRowCount(); ++r) {
    int x = inside.left;
    int height = rows_[size_t(r)].nCurSize;
    for (int c = 0; c < GetColumnCount(); ++c) {
      int width = columns_[size_t(c)].nCurSize;
      if (HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(r, c))) {
        CRect rect(x, y, x + width, y + height);
        bool nested = dynamic_cast<CSplitterWnd*>(CWnd::FromHandlePermanent(pane)) != nullptr;
        // Grown by one pixel on each side, so the pane's own edge reaches into the border and the
        // gap.
        if (nested || (::GetWindowLong(pane, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) rect.InflateRect(1, 1);
        CRect now;
        ::GetWindowRect(pane, &now);
        ScreenToClient(&now);
        // Panes already in place are left alone, which spares them a needless move and repaint.
        if (!now.EqualRect(&rect)) ::MoveWindow(pane, rect.left, rect.top, rect.Width(), rect.Height(), TRUE);
      }
      x += width + m_cxSplitterGap;
    }
    y += height + m_cySplitterGap;
  }
  Invalidate(FALSE);
}

// One bar follows each pane but the last, filling the gap. With the inside starting at 2 and a
// first column of 50, the first vertical bar covers 52 to 59.
std::vector<CRect> CSplitterWnd::BarRects(bool vertical) const {
  std::vector<CRect> bars;
  CRect inside;
  GetInsideRect(inside);
  const std::vector<RowColInfo>& info = vertical ? columns_ : rows_;
  int at = vertical ? inside.left : inside.top;
  for (size_t i = 0; i + 1 < info.size(); ++i) {
    at += info[i].nCurSize;
    int gap = vertical ? m_cxSplitterGap : m_cySplitterGap;
    bars.push_back(vertical ? CRect(at, inside.top, at + gap, inside.bottom)
                            : CRect(inside.left, at, inside.right, at + gap));
    at += gap;
  }
  return bars;
}

void CSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect) {
  // Without a device context the call only asks for a repaint of the rectangle.
  if (!dc) {
    InvalidateRect(&rect);
    return;
  }
  CRect r(rect);
  switch (type) {
    case splitBorder:
      // Two nested one-pixel frames, which together fill the default border of 2.
      dc->Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
      r.DeflateRect(1, 1);
      dc->Draw3dRect(&r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_3DFACE));
      break;
    case splitIntersection:
    case splitBox:
    case splitBar:
      dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
      if (type == splitBar) {
        dc->Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
      }
      break;
  }
}

void CSplitterWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_hWnd, &ps);
  CDC* dc = CDC::FromHandle(hdc);
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  std::vector<CRect> vertical = BarRects(true);
  std::vector<CRect> horizontal = BarRects(false);
  for (const CRect& bar : vertical) OnDrawSplitter(dc, splitBar, bar);
  for (const CRect& bar : horizontal) OnDrawSplitter(dc, splitBar, bar);
  // Order matters here: the flat intersections cover the bar edges that cross, and the borders
  // come last because they reach into the gaps the bars fill.
  for (const CRect& v : vertical) {
    for (const CRect& h : horizontal) OnDrawSplitter(dc, splitIntersection, v & h);
  }
  if (m_cxBorder > 0 || m_cyBorder > 0) {
    for (int r = 0; r < GetRowCount(); ++r) {
      for (int c = 0; c < GetColumnCount(); ++c) {
        HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(r, c));
        if (!pane) continue;
        CRect rect;
        ::GetWindowRect(pane, &rect);
        ScreenToClient(&rect);
        rect.InflateRect(m_cxBorder, m_cyBorder);
        OnDrawSplitter(dc, splitBorder, rect);
      }
    }
  }
  EndPaint(m_hWnd, &ps);
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
  std::vector<CRect> vertical = BarRects(true);
  for (size_t i = 0; i < vertical.size(); ++i) {
    if (vertical[i].PtInRect(point)) {
      tracking_ = int(i);
      tracking_column_ = true;
      // Where in the bar it was grabbed, so the bar does not jump by that distance on release.
      track_offset_ = point.x - vertical[i].left;
    }
  }
  std::vector<CRect> horizontal = BarRects(false);
  // Runs only when no vertical bar was hit, so a press on an intersection drags the column.
  for (size_t i = 0; tracking_ < 0 && i < horizontal.size(); ++i) {
    if (horizontal[i].PtInRect(point)) {
      tracking_ = int(i);
      tracking_column_ = false;
      track_offset_ = point.y - horizontal[i].top;
    }
  }
  if (tracking_ >= 0) SetCapture();
}

// The panes do not follow the drag; only the release point counts.
void CSplitterWnd::OnMouseMove(UINT, CPoint) {}

void CSplitterWnd::OnLButtonUp(UINT, CPoint point) {
  if (tracking_ < 0) return;
  int index = tracking_;
  tracking_ = -1;
  if (GetCapture() == this) ReleaseCapture();
  CRect inside;
  GetInsideRect(inside);
  std::vector<RowColInfo>& info = tracking_column_ ? columns_ : rows_;
  int start = tracking_column_ ? inside.left : inside.top;
  int gap = tracking_column_ ? m_cxSplitterGap : m_cySplitterGap;
  // Finds where the dragged pane begins. With the inside at 2 and a column of 50 before it, start
  // is 59; a bar grabbed 3 pixels in and released at x 142 has its edge at 139, so the ideal width
  // becomes 80.
  for (int i = 0; i < index; ++i) start += info[size_t(i)].nCurSize + gap;
  int edge = (tracking_column_ ? point.x : point.y) - track_offset_;
  // A release before the pane's start gives 0, and the layout turns a size below the minimum into
  // 0 too, so dragging far enough hides the pane.
  info[size_t(index)].nIdealSize = std::max(0, edge - start);
  RecalcLayout();
}

BOOL CSplitterWnd::OnSetCursor(CWnd* window, UINT hit_test, UINT message) {
  if (window != this) return CWnd::OnSetCursor(window, hit_test, message);
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(&p);
  // Vertical bars are tried first, as in OnLButtonDown, so the cursor over an intersection matches
  // the drag it starts.
  for (const CRect& bar : BarRects(true)) {
    if (bar.PtInRect(p)) {
      SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
      return TRUE;
    }
  }
  for (const CRect& bar : BarRects(false)) {
    if (bar.PtInRect(p)) {
      SetCursor(LoadCursor(nullptr, IDC_SIZENS));
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(window, hit_test, message);
}

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()
