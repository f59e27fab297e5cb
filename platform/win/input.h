// Mouse, keyboard, activation, focus and cursors. Input arrives from the
// display backend (or a test) through the Inject* calls, which work out the
// target window at once (the capture window, else the one under the
// pointer, for the mouse; the focus window for keys) and queue the message
// for that window's thread; a mouse message whose capture was taken or
// released meanwhile goes where the capture says when it is taken. A mouse
// message is preceded by WM_SETCURSOR sent to its window.
//
// Activation and focus move as on Windows. One top-level window is active;
// the focus is in it. A top-level window shown with SW_SHOW, SW_SHOWNORMAL,
// SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED, SW_RESTORE or SW_SHOWDEFAULT becomes
// active (not with SW_SHOWNA or SW_SHOWNOACTIVATE); when the active window
// hides or goes, its owner (else the next window in z order that may be
// active) takes over. A change sends WM_NCACTIVATE and WM_ACTIVATE
// (WA_INACTIVE) to the window that loses it, then WM_NCACTIVATE and
// WM_ACTIVATE to the new one, which comes to the top of the z order with
// the windows it owns; DefWindowProc's WM_ACTIVATE gives the window the
// focus (or the control given it while the window was hidden), and a focus
// that stays behind gets WM_KILLFOCUS. A button
// pressed in a window whose top-level window is not active first sends it
// WM_MOUSEACTIVATE: MA_ACTIVATE (the default, unless the top-level window is
// WS_EX_NOACTIVATE) activates it and the press goes through; the *ANDEAT
// answers swallow the press. These messages reach a window of another
// thread posted, not sent: a thread that blocks while another shows a
// window does not hold that one up.
#pragma once

#include <string_view>

#include "platform/win/window.h"

// Key state bits of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;
constexpr LRESULT HTCLIENT = 1;

// WM_ACTIVATE states and WM_MOUSEACTIVATE answers.
constexpr UINT WA_INACTIVE = 0;
constexpr UINT WA_ACTIVE = 1;
constexpr UINT WA_CLICKACTIVE = 2;
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// Virtual-key codes.
constexpr UINT VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
               VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
               VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
               VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_NUMPAD0 = 0x60,
               VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F,
               VK_F1 = 0x70, VK_F12 = 0x7B, VK_OEM_3 = 0xC0;

HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
// Activates the window's top-level window first when that is not active.
// A control of a hidden top-level window that is not active is only noted:
// it gets the focus when its window is activated.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
HWND GetForegroundWindow();
// False for a hidden window, which stays where it is.
BOOL SetForegroundWindow(HWND window);
SHORT GetKeyState(int key);
SHORT GetAsyncKeyState(int key);
UINT GetDoubleClickTime();

// The deepest shown window under a screen point.
HWND WindowFromPoint(POINT point);
HWND ChildWindowFromPoint(HWND parent, POINT client_point);

BOOL GetCursorPos(LPPOINT point);
// Moves the pointer, which the windows see as a mouse move.
BOOL SetCursorPos(int x, int y);

// Cursors. System cursors are loaded with a null instance and an IDC_ id;
// any other id gives a cursor of the program's own (shown as the arrow).
inline LPCSTR MAKEINTRESOURCE(int id) { return reinterpret_cast<LPCSTR>(uintptr_t(WORD(id))); }
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCE(32513);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(32514);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCE(32515);
inline const LPCSTR IDC_UPARROW = MAKEINTRESOURCE(32516);
inline const LPCSTR IDC_SIZENWSE = MAKEINTRESOURCE(32642);
inline const LPCSTR IDC_SIZENESW = MAKEINTRESOURCE(32643);
inline const LPCSTR IDC_SIZEWE = MAKEINTRESOURCE(32644);
inline const LPCSTR IDC_SIZENS = MAKEINTRESOURCE(32645);
inline const LPCSTR IDC_SIZEALL = MAKEINTRESOURCE(32646);
inline const LPCSTR IDC_NO = MAKEINTRESOURCE(32648);
inline const LPCSTR IDC_HAND = MAKEINTRESOURCE(32649);
inline const LPCSTR IDC_APPSTARTING = MAKEINTRESOURCE(32650);
inline const LPCSTR IDC_HELP = MAKEINTRESOURCE(32651);

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
inline HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) { return LoadCursor(instance, name); }
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL DestroyCursor(HCURSOR cursor);
int ShowCursor(BOOL show);

constexpr DWORD TME_HOVER = 0x1;
constexpr DWORD TME_LEAVE = 0x2;
constexpr DWORD TME_CANCEL = 0x80000000;
struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = 0;
};
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;
// TME_LEAVE: WM_MOUSELEAVE is posted once the pointer leaves the window.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);

namespace win {

enum class MouseButton { kLeft, kRight, kMiddle };

// Input from the display backend or a test; points are screen coordinates.
// `shown` is the top-level window the display saw the pointer in, when it
// knows: its stacking is the one the player sees, so the event goes into
// that window when the point is inside it.
void InjectMouseMove(POINT screen, HWND shown = nullptr);
void InjectMouseButton(MouseButton button, bool down, POINT screen, HWND shown = nullptr);
void InjectMouseWheel(int delta, POINT screen, HWND shown = nullptr);
void InjectKey(UINT virtual_key, bool down);
// Typed text in GBK, as an input method or a keyboard layout gives it: each
// one-byte character becomes WM_CHAR, each two-byte one WM_IME_CHAR, posted
// to the focused window.
void InjectText(std::string_view gbk);
// An input method's composition: the text typed so far and not yet
// committed (GBK) with the caret's byte offset in it; empty ends it. The
// focused window hears WM_IME_STARTCOMPOSITION, then WM_IME_COMPOSITION
// (GCS_COMPSTR | GCS_CURSORPOS; the text is read with
// ImmGetCompositionString) for each change, and WM_IME_COMPOSITION (0) and
// WM_IME_ENDCOMPOSITION when it ends. Committed text (InjectText) ends it
// first.
void InjectComposition(std::string_view gbk, size_t caret);
// While a backend gives typed text, key messages are translated to control
// characters only (return, backspace, tab, escape): the text brings the rest.
void SetTypedTextSource(bool on);

// The system cursor id (32512 for the arrow...) of a cursor, for the display.
int CursorId(HCURSOR cursor);
// The cursor the windows asked for last.
HCURSOR CurrentCursor();

}  // namespace win
