// What every standard control shares: its state object hangs on the
// window's extra bytes from WM_NCCREATE to WM_NCDESTROY; its font; the
// notifications it sends its parent; the colours its parent chooses
// through WM_CTLCOLORxxx.
#pragma once

#include <string>

#include "platform/afx/afx_messages.h"
#include "platform/afx/control_styles.h"
#include "platform/gdi/gdi.h"
#include "platform/win/input.h"
#include "platform/gdi/paint.h"
#include "platform/win/win.h"

namespace afx::controls {

class ControlState {
 public:
  explicit ControlState(HWND window) : window_(window) {}
  virtual ~ControlState() = default;
  // Answers WM_PAINT through Paint (the control paints all of itself, so
  // WM_ERASEBKGND erases nothing), WM_SETFONT and WM_GETFONT.
  virtual LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

 protected:
  virtual void Paint(HDC dc) = 0;
  HWND window() const { return window_; }
  DWORD style() const { return DWORD(GetWindowLong(window_, GWL_STYLE)); }
  int id() const { return GetDlgCtrlID(window_); }
  HWND parent() const { return GetParent(window_); }
  // The font to draw with: the one given by WM_SETFONT, else the GUI font.
  HFONT font() const { return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }
  std::string Text() const;
  void Notify(UINT code) const;
  LRESULT NotifyHeader(NMHDR& header) const;
  // Asks the parent for colours (WM_CTLCOLORxxx): sets them in `dc` and
  // answers the background brush (null when the parent paints nothing).
  HBRUSH ParentBrush(HDC dc, UINT message) const;
  // The metrics of the control's font.
  TEXTMETRIC Metrics() const;
  RECT Client() const {
    RECT r{};
    GetClientRect(window_, &r);
    return r;
  }
  void Redraw() const { InvalidateRect(window_, nullptr, TRUE); }

 private:
  HWND window_;
  HFONT font_ = nullptr;
};

// The class's procedure: makes the State on WM_NCCREATE, deletes it after
// WM_NCDESTROY.
template <class State>
LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = reinterpret_cast<ControlState*>(GetWindowLongPtr(window, 0));
  if (message == WM_NCCREATE && !state) {
    state = new State(window);
    SetWindowLongPtr(window, 0, reinterpret_cast<LONG_PTR>(state));
  }
  if (!state) return DefWindowProc(window, message, wparam, lparam);
  LRESULT result = state->Handle(message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtr(window, 0, 0);
    delete state;
  }
  return result;
}

template <class State>
void RegisterControl(const char* name, UINT class_style = CS_DBLCLKS) {
  WNDCLASS info;
  if (GetClassInfo(nullptr, name, &info)) return;
  info = WNDCLASS{};
  info.style = class_style;
  info.lpfnWndProc = &ControlProc<State>;
  info.cbWndExtra = int(sizeof(void*));
  info.hCursor = LoadCursor(nullptr, IDC_ARROW);
  info.lpszClassName = name;
  RegisterClass(&info);
}

// Copies `text` into a caller's buffer of `size` bytes, cut on a character
// boundary and terminated; answers the bytes copied (WM_GETTEXT's rule).
LRESULT CopyText(std::string_view text, char* buffer, size_t size);

// A 3-D box in the classic look: raised (buttons) or sunken (fields).
void DrawFrame(HDC dc, RECT& rect, bool sunken);
// Text drawn greyed out, embossed as Windows draws disabled text.
void DrawDisabledText(HDC dc, const std::string& text, RECT rect, UINT format);

}  // namespace afx::controls
