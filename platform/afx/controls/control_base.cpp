/*
 * Answers the window messages that controls have in common and gives derived controls their text,
 * drawing and notification helpers. Messages a control does not treat itself end in Handle, which
 * runs the derived Paint between BeginPaint and EndPaint or falls back to DefWindowProc.
 * Notifications and colour requests go out through SendMessage, so the parent has dealt with them
 * before the helper returns.
 */
#include "platform/afx/controls/control_base.h"

#include "platform/core/gbk.h"

namespace afx::controls {

LRESULT ControlState::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window_, &ps);
      Paint(dc);
      EndPaint(window_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(uintptr_t(lparam))) Redraw();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_ENABLE:
      Redraw();
      return 0;
    default:
      return DefWindowProc(window_, message, wparam, lparam);
  }
}

TEXTMETRIC ControlState::Metrics() const {
  HDC dc = GetDC(window_);
  HGDIOBJ old = SelectObject(dc, font());
  TEXTMETRIC m;
  GetTextMetrics(dc, &m);
  // The font goes back out of the DC before release; the DC is only borrowed.
  SelectObject(dc, old);
  ReleaseDC(window_, dc);
  return m;
}

LRESULT CopyText(std::string_view text, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  // One byte is kept for the terminator: a size of 1 copies nothing and writes only the zero.
  size_t n = GbkCutLength(text, size - 1);
  text.copy(buffer, n);
  buffer[n] = '\0';
  return LRESULT(n);
}

std::string ControlState::Text() const {
  int n = GetWindowTextLength(window_);
  // The extra byte takes the terminator GetWindowText writes; the second resize drops it.
  std::string text(size_t(n) + 1, '\0');
  n = GetWindowText(window_, text.data(), n + 1);
  text.resize(size_t(n));
  return text;
}

void ControlState::Notify(UINT code) const {
  if (HWND p = parent()) {
    SendMessage(p, WM_COMMAND, MAKEWPARAM(WORD(id()), WORD(code)), reinterpret_cast<LPARAM>(window_));
  }
}

LRESULT ControlState::NotifyHeader(NMHDR& header) const {
  // The caller fills in header.code and any larger structure around the header.
  header.hwndFrom = window_;
  header.idFrom = UINT_PTR(id());
  HWND p = parent();
  return p ? SendMessage(p, WM_NOTIFY, WPARAM(header.idFrom), reinterpret_cast<LPARAM>(&header)) : 0;
}

HBRUSH ControlState::ParentBrush(HDC dc, UINT message) const {
  HWND p = parent();
  LRESULT brush = p ? SendMessage(p, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window_)) : 0;
  if (brush) return reinterpret_cast<HBRUSH>(brush);
  // No answer: the classic colours.
  bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
  return GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
}

void DrawFrame(HDC dc, RECT& rect, bool sunken) {
  // BF_ADJUST shrinks the caller's rectangle to the inside of the edge.
  DrawEdge(dc, &rect, sunken ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
}

void DrawDisabledText(HDC dc, const std::string& text, RECT rect, UINT format) {
  int mode = SetBkMode(dc, TRANSPARENT);
  COLORREF old = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
  // The highlight copy lies one pixel down and right; the shadow copy drawn afterwards covers it.
  OffsetRect(&rect, 1, 1);
  DrawText(dc, text.c_str(), int(text.size()), &rect, format);
  OffsetRect(&rect, -1, -1);
  SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
  DrawText(dc, text.c_str(), int(text.size()), &rect, format);
  SetTextColor(dc, old);
  SetBkMode(dc, mode);
}

}  // namespace afx::controls
