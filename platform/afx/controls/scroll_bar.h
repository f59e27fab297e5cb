// The vertical scroll bar a control draws at the right edge of its client
// area: two arrow buttons, the track, and a thumb sized to the visible
// share, in the classic look. Presses on the arrows and the track, thumb
// drags and the wheel reach the control as WM_VSCROLL codes, which it
// applies to its own first visible line or row with ApplyScrollCode.
#pragma once

#include "platform/afx/afx_messages.h"
#include "platform/gdi/gdi_types.h"
#include "platform/win/messages.h"

namespace afx::controls {

// In the control's units (lines or rows): `count` in all, `page` visible,
// `pos` the first visible.
struct ScrollRange {
  int count = 0;
  int page = 1;
  int pos = 0;
  int MaxPos() const { return count > page ? count - page : 0; }
  bool Scrolls() const { return MaxPos() > 0; }
};

// The first position after a WM_VSCROLL code (`thumb` for the thumb codes),
// kept in [0, MaxPos].
int ApplyScrollCode(UINT code, int thumb, const ScrollRange& range);

class VScrollBar {
 public:
  static int Width();
  static COLORREF TrackColor();
  // The bar's strip at the right of `client`.
  static RECT Place(const RECT& client);
  static void Draw(HDC dc, const RECT& bar, const ScrollRange& range);
  // The thumb; empty when nothing scrolls or the track has no room for it.
  static RECT Thumb(const RECT& bar, const ScrollRange& range);

  // The bar's share of the control's mouse messages, sent on to `window`
  // as WM_VSCROLL: true (with the answer in `result`) when the message was
  // the bar's. An empty `bar` takes no presses; the wheel scrolls anyway.
  bool Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const RECT& bar, const ScrollRange& range,
              LRESULT* result);
  bool Dragging() const { return dragging_; }
  // Whether Handle would take the message: a control works out its range
  // (a layout) only then.
  bool Takes(UINT message, LPARAM lparam, const RECT& bar) const;

 private:
  // The position the thumb stands for with the pointer at `y`.
  int DragPosition(int y, const RECT& bar, const ScrollRange& range) const;

  bool pressed_ = false;
  bool dragging_ = false;
  int grab_ = 0;  // the pointer's offset inside the thumb
  int track_pos_ = 0;
};

}  // namespace afx::controls
