// CPoint, CSize and CRect: MFC's value types over POINT, SIZE and RECT.
#pragma once

#include "platform/core/rect.h"

// Adds no fields and no virtual functions, so it keeps SIZE's layout. Negative extents are kept as
// they are; nothing here clamps them.
class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
  CSize(SIZE s) : SIZE(s) {}  // NOLINT: implicit, as MFC
  bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(const SIZE& o) const { return !(*this == o); }
  CSize operator+(SIZE o) const { return CSize(cx + o.cx, cy + o.cy); }
  CSize operator-(SIZE o) const { return CSize(cx - o.cx, cy - o.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
  void operator+=(SIZE o) { cx += o.cx; cy += o.cy; }
  void operator-=(SIZE o) { cx -= o.cx; cy -= o.cy; }
};

// The operand's type decides what arithmetic yields: taking a SIZE from a point gives another
// point, taking a POINT gives the distance as a CSize. CPoint(10, 8) - POINT{4, 3} is CSize(6, 5).
class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x_, int y_) : POINT{x_, y_} {}
  CPoint(POINT p) : POINT(p) {}  // NOLINT
  explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}
  // Unpacks x from the low word and y from the high word. The SHORT casts keep the sign:
  // 0x0003FFFB gives (-5, 3), where a plain word would give x = 65531.
  explicit CPoint(LPARAM lp) : POINT{SHORT(LOWORD(uintptr_t(lp))), SHORT(HIWORD(uintptr_t(lp)))} {}
  void Offset(int dx, int dy) { x += dx; y += dy; }
  void Offset(POINT p) { Offset(p.x, p.y); }
  void Offset(SIZE s) { Offset(s.cx, s.cy); }
  void SetPoint(int x_, int y_) { x = x_; y = y_; }
  bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
  bool operator!=(const POINT& o) const { return !(*this == o); }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
  CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
  CPoint operator-() const { return CPoint(-x, -y); }
  void operator+=(SIZE s) { Offset(s); }
  void operator-=(SIZE s) { Offset(-s.cx, -s.cy); }
  void operator+=(POINT p) { Offset(p); }
  void operator-=(POINT p) { Offset(-p.x, -p.y); }
};

// Adds no fields to RECT. Right and bottom are exclusive edges, so the width is right - left. The
// edges may be out of order, as the constructors store them unchecked; NormalizeRect puts them
// right.
class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}  // NOLINT
  // A null pointer gives the all-zero rectangle instead of being read.
  CRect(const RECT* r) : RECT(r ? *r : RECT{}) {}  // NOLINT
  // The far edges are position plus size: (10, 20) with size (30, 40) gives {10, 20, 40, 60}.
  CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
  CRect(POINT tl, POINT br) : RECT{tl.x, tl.y, br.x, br.y} {}

  // Negative while left is greater than right.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // Views left and top as one CPoint, which depends on RECT laying them out in the order of
  // POINT's x and y. The reference points into this rectangle, so writing through it moves that
  // corner alone and changes the size.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
  const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
  // Integer division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  operator LPRECT() { return this; }  // NOLINT
  operator LPCRECT() const { return this; }  // NOLINT

  BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
  // Stricter than IsRectEmpty, which accepts any rectangle without area: {5, 5, 5, 9} is empty but
  // not null.
  BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // The left and top edges count as inside, the right and bottom ones do not: {0, 0, 10, 10} holds
  // (9, 9) but not (10, 10).
  BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
  void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
  void SetRectEmpty() { ::SetRectEmpty(this); }
  void CopyRect(LPCRECT r) { ::CopyRect(this, r); }
  BOOL EqualRect(LPCRECT r) const { return ::EqualRect(this, r); }
  void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
  void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  // The fields of `r` are read as four separate margins, not as an area.
  void InflateRect(LPCRECT r) { InflateRect(r->left, r->top, r->right, r->bottom); }
  void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
  void DeflateRect(SIZE s) { DeflateRect(s.cx, s.cy); }
  // The edges may cross: taking 6 from both sides of a width of 10 leaves -2.
  void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
  void DeflateRect(LPCRECT r) { DeflateRect(r->left, r->top, r->right, r->bottom); }
  void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
  // Shifts by the gap between the target and the current corner, so the size stays: with left at
  // 10, x = 25 moves both vertical edges by 15.
  void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
  void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
  void MoveToX(int x) { OffsetRect(x - left, 0); }
  void MoveToY(int y) { OffsetRect(0, y - top); }
  // Swaps reversed edges, as a drag up or to the left produces: {30, 5, 10, 20} becomes {10, 5,
  // 30, 20}. A reversed rectangle otherwise counts as empty and contains no point.
  void NormalizeRect() {
    if (left > right) { LONG t = left; left = right; right = t; }
    if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
  }
  // Without an overlap the answer is zero and this rectangle becomes empty.
  BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
  BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
  // The result must be one rectangle, so `b` is cut away only where it spans `a` fully in one
  // direction: {0, 0, 10, 10} less {6, 0, 10, 10} leaves {0, 0, 6, 10}.
  BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }

  bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != 0; }
  bool operator!=(const RECT& r) const { return !(*this == r); }
  CRect& operator=(const RECT& r) { RECT::operator=(r); return *this; }
  void operator+=(POINT p) { OffsetRect(p); }
  void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
  void operator+=(SIZE s) { OffsetRect(s); }
  void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
  void operator&=(const RECT& r) { ::IntersectRect(this, this, &r); }
  // An empty operand is ignored, so a union can be gathered starting from an empty CRect without
  // drawing in the point (0, 0).
  void operator|=(const RECT& r) { ::UnionRect(this, this, &r); }
  CRect operator+(POINT p) const { CRect c(*this); c.OffsetRect(p); return c; }
  CRect operator-(POINT p) const { CRect c(*this); c.OffsetRect(-p.x, -p.y); return c; }
  CRect operator&(const RECT& r) const { CRect c; ::IntersectRect(&c, this, &r); return c; }
  CRect operator|(const RECT& r) const { CRect c; ::UnionRect(&c, this, &r); return c; }
};
