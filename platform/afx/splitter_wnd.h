// CSplitterWnd: a static splitter of rows and columns of panes (views or
// nested splitters) with bars between them. RecalcLayout sizes the columns
// and rows from their ideal and minimum sizes; dragging a bar changes the
// ideal size of the row or column before it. Every box, bar, intersection
// and border is painted through OnDrawSplitter, which derived classes
// override to change the look.
#pragma once

#include <vector>

#include "platform/afx/doc_view.h"

class CSplitterWnd : public CWnd {
 public:
  enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };

  CSplitterWnd();

  BOOL CreateStatic(CWnd* parent, int rows, int columns, DWORD style = WS_CHILD | WS_VISIBLE,
                    UINT id = AFX_IDW_PANE_FIRST);
  // A pane of `view_class` at (row, column); `initial` is its column's ideal
  // width and its row's ideal height.
  virtual BOOL CreateView(int row, int column, const CRuntimeClass* view_class, SIZE initial,
                          CCreateContext* context);
  int IdFromRowCol(int row, int column) const { return int(AFX_IDW_PANE_FIRST) + row * 16 + column; }
  CWnd* GetPane(int row, int column) const;
  int GetRowCount() const { return int(rows_.size()); }
  int GetColumnCount() const { return int(columns_.size()); }
  void SetRowInfo(int row, int ideal, int min);
  void GetRowInfo(int row, int& current, int& min) const;
  void SetColumnInfo(int column, int ideal, int min);
  void GetColumnInfo(int column, int& current, int& min) const;
  virtual void RecalcLayout();
  virtual void OnDrawSplitter(CDC* dc, ESplitType type, const RECT& rect);

 protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  BOOL OnSetCursor(CWnd* window, UINT hit_test, UINT message);

  struct RowColInfo {
    int nMinSize = 0;
    int nIdealSize = 0;
    int nCurSize = 0;
  };
  // Sizes the panes of one direction into `size` pixels with `gap` between.
  static void LayoutRowCol(std::vector<RowColInfo>& info, int size, int gap);
  virtual void GetInsideRect(CRect& rect) const;
  // The bars between panes, as rectangles of the splitter's client area.
  std::vector<CRect> BarRects(bool vertical) const;

  int m_cxSplitter = 7, m_cySplitter = 7;        // bar width and height
  int m_cxSplitterGap = 7, m_cySplitterGap = 7;  // room kept between panes
  int m_cxBorderShare = 0, m_cyBorderShare = 0;
  int m_cxBorder = 2, m_cyBorder = 2;            // border round the panes

 private:
  std::vector<RowColInfo> rows_;
  std::vector<RowColInfo> columns_;
  // Dragging: which bar (column index for a vertical bar, row index for a
  // horizontal one), and where it started.
  int tracking_ = -1;
  bool tracking_column_ = true;
  int track_offset_ = 0;
};
