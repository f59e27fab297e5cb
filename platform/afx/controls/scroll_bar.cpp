/*
 * Lays out and draws a vertical scroll bar inside a given rectangle and turns mouse messages into
 * WM_VSCROLL messages for a window. The geometry is worked out afresh from the bar and the range:
 * Track cuts off the arrows, Thumb scales page and position into the track, and DragPosition runs
 * that scaling backwards. Draw and Handle share these functions, so a press hits what was drawn
 * when both get the same bar and range. Between messages only the press and the drag are
 * remembered; the position itself belongs to the caller.
 */
#include "platform/afx/controls/scroll_bar.h"

#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/win/input.h"
#include "platform/win/win.h"

namespace afx::controls {

namespace {

constexpr int kMinThumb = 8;

// An arrow takes at most half the bar, so the two cannot overlap on a short one: with a metric of
// 17, a bar 20 high gets two arrows of 10 and an empty track.
int ArrowHeight(const RECT& bar) { return std::min<int>(GetSystemMetrics(SM_CYVSCROLL), (bar.bottom - bar.top) / 2); }

RECT Track(const RECT& bar) {
  const int arrow = ArrowHeight(bar);
  return RECT{bar.left, bar.top + arrow, bar.right, bar.bottom - arrow};
}

// A raised button face with a triangle pointing up or down.
void DrawArrow(HDC dc, RECT box, bool up, bool enabled) {
  FillRect(dc, &box, GetSysColorBrush(COLOR_3DFACE));
  RECT edge = box;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  const int half = std::max(1, int(box.right - box.left) / 5);
  POINT points[3];
  if (up) {
    points[0] = {cx - half * 2 + 1, cy + half / 2 + 1};
    points[1] = {cx + half * 2 - 1, cy + half / 2 + 1};
    points[2] = {cx, cy - half};
  } else {
    points[0] = {cx - half * 2 + 1, cy - half / 2 - 1};
    points[1] = {cx + half * 2 - 1, cy - half / 2 - 1};
    points[2] = {cx, cy + half};
  }
  const COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  HPEN pen = CreatePen(PS_SOLID, 1, ink);
  HBRUSH brush = CreateSolidBrush(ink);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  Polygon(dc, points, 3);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(brush);
  DeleteObject(pen);
}

}  // namespace

int ApplyScrollCode(UINT code, int thumb, const ScrollRange& range) {
  const int page = std::max(1, range.page);
  int pos = range.pos;
  switch (code) {
    case SB_LINEUP: pos -= 1; break;
    case SB_LINEDOWN: pos += 1; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = thumb; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = range.MaxPos(); break;
    default: break;
  }
  // Stepping past an end stops at it: with count 50 and page 10, a page down from 35 gives 45 and
  // is cut to 40. A code not listed above, such as SB_ENDSCROLL, keeps the position but still
  // pulls it into range.
  return std::clamp(pos, 0, range.MaxPos());
}

COLORREF VScrollBar::TrackColor() {
  // The classic track is a dither of the light and the face colours; one
  // solid colour halfway stands for it.
  const COLORREF light = GetSysColor(COLOR_3DHILIGHT), face = GetSysColor(COLOR_3DFACE);
  return RGB((GetRValue(light) + GetRValue(face)) / 2, (GetGValue(light) + GetGValue(face)) / 2,
             (GetBValue(light) + GetBValue(face)) / 2);
}

int VScrollBar::Width() { return GetSystemMetrics(SM_CXVSCROLL); }

RECT VScrollBar::Place(const RECT& client) {
  return RECT{std::max(client.left, client.right - Width()), client.top, client.right, client.bottom};
}

RECT VScrollBar::Thumb(const RECT& bar, const ScrollRange& range) {
  const RECT track = Track(bar);
  const int length = track.bottom - track.top;
  // This also guards the lines below: MaxPos is a divisor there, and clamp needs kMinThumb to be
  // no larger than length.
  if (!range.Scrolls() || length < kMinThumb) return RECT{};
  const int thumb = std::clamp(int(int64_t(length) * range.page / range.count), kMinThumb, length);
  const int room = length - thumb;
  // With a track of 100, count 50, page 10 and position 20, the thumb is 20 long, room is 80 and
  // MaxPos 40, so the thumb starts 40 below the track's top.
  const int top = track.top + int(int64_t(room) * std::clamp(range.pos, 0, range.MaxPos()) / range.MaxPos());
  return RECT{bar.left, top, bar.right, top + thumb};
}

void VScrollBar::Draw(HDC dc, const RECT& bar, const ScrollRange& range) {
  if (bar.right <= bar.left || bar.bottom <= bar.top) return;
  const RECT track = Track(bar);
  HBRUSH track_brush = CreateSolidBrush(VScrollBar::TrackColor());
  FillRect(dc, &track, track_brush);
  DeleteObject(track_brush);
  const bool enabled = range.Scrolls();
  DrawArrow(dc, RECT{bar.left, bar.top, bar.right, track.top}, true, enabled);
  DrawArrow(dc, RECT{bar.left, track.bottom, bar.right, bar.bottom}, false, enabled);
  RECT thumb = Thumb(bar, range);
  if (thumb.bottom > thumb.top) {
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
  }
}

int VScrollBar::DragPosition(int y, const RECT& bar, const ScrollRange& range) const {
  const RECT track = Track(bar);
  const RECT thumb = Thumb(bar, range);
  const int room = int(track.bottom - track.top) - int(thumb.bottom - thumb.top);
  if (room <= 0) return 0;  // a thumb as long as its track cannot move
  const int offset = y - grab_ - int(track.top);
  // Adding half of room rounds to the nearest position: with room 80 and MaxPos 40, an offset of
  // 41 gives (1640 + 40) / 80 = 21, where plain division would give 20.
  return std::clamp(int((int64_t(offset) * range.MaxPos() + room / 2) / room), 0, range.MaxPos());
}

bool VScrollBar::Takes(UINT message, LPARAM lparam, const RECT& bar) const {
  const POINT p{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return PtInRect(&bar, p) != FALSE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return pressed_;
    case WM_MOUSEWHEEL:
    // Handle answers false to a capture change, but must still be given it to forget the press.
    case WM_CAPTURECHANGED: return true;
    default: return false;
  }
}

bool VScrollBar::Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam, const RECT& bar,
                        const ScrollRange& range, LRESULT* result) {
  const POINT p{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
  auto send = [window](UINT code, int thumb = 0) {
    // The position has only 16 bits in the message; clamping sends 70000 as 65535 instead of
    // letting it wrap to 4464.
    SendMessage(window, WM_VSCROLL, MAKEWPARAM(WORD(code), WORD(std::clamp(thumb, 0, 0xFFFF))), 0);
  };
  *result = 0;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!PtInRect(&bar, p)) return false;
      pressed_ = true;
      SetCapture(window);
      if (!range.Scrolls()) return true;
      const RECT track = Track(bar);
      const RECT thumb = Thumb(bar, range);
      if (p.y < track.top) {
        send(SB_LINEUP);
      } else if (p.y >= track.bottom) {
        send(SB_LINEDOWN);
      } else if (p.y < thumb.top) {
        send(SB_PAGEUP);
      } else if (p.y >= thumb.bottom) {
        send(SB_PAGEDOWN);
      } else {
        dragging_ = true;
        // Kept so that the thumb moves with the point where it was gripped, instead of its top
        // jumping to the pointer.
        grab_ = p.y - thumb.top;
        track_pos_ = range.pos;
      }
      return true;
    }
    case WM_MOUSEMOVE:
      if (!pressed_) return false;
      if (dragging_) {
        int pos = DragPosition(p.y, bar, range);
        if (pos != track_pos_) {
          track_pos_ = pos;
          send(SB_THUMBTRACK, pos);
        }
      }
      return true;
    case WM_LBUTTONUP:
      if (!pressed_) return false;
      if (dragging_) send(SB_THUMBPOSITION, track_pos_);
      // Cleared after SB_THUMBPOSITION, so that Dragging is still true while the window handles
      // that code, and before ReleaseCapture, which itself brings the window a WM_CAPTURECHANGED.
      pressed_ = dragging_ = false;
      if (GetCapture() == window) ReleaseCapture();
      send(SB_ENDSCROLL);
      return true;
    case WM_CAPTURECHANGED:
      pressed_ = dragging_ = false;
      return false;
    case WM_MOUSEWHEEL: {
      const int notches = SHORT(HIWORD(uintptr_t(wparam))) / WHEEL_DELTA;
      UINT lines = 3;
      SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
      const int steps = std::min(std::abs(notches) * int(lines), range.count);
      for (int i = 0; i < steps; ++i) send(notches > 0 ? SB_LINEUP : SB_LINEDOWN);
      if (steps) send(SB_ENDSCROLL);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace afx::controls
