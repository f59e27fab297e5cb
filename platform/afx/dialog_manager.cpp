/*
 * Provides the window procedure and keyboard handling that dialogs share. Each dialog's state,
 * namely default id, font, font ownership and last focus, lives in the window's extra bytes, so it
 * works from a bare handle. RegisterDialogClass reserves that space and must run before a dialog
 * is created. IsDialogMessage turns Tab into a focus change and Enter and Esc into WM_COMMAND, and
 * dispatches the dialog's other messages itself.
 */
#include "platform/afx/dialog_manager.h"

#include <strings.h>

#include <vector>

#include "platform/afx/afx_messages.h"
#include "platform/afx/control_styles.h"
#include "platform/gdi/gdi.h"
#include "platform/win/input.h"

namespace {

// Extra bytes of the dialog class.
constexpr int kDefIdSlot = 0;
constexpr int kFontSlot = int(sizeof(LONG_PTR));
constexpr int kOwnsFontSlot = int(2 * sizeof(LONG_PTR));
constexpr int kFocusSlot = int(3 * sizeof(LONG_PTR));  // the control that had the focus
// Must match the number of slots above, as it sets the extra bytes reserved: 4 slots of 8 bytes
// make 32 in a 64-bit build.
constexpr int kSlots = 4;

// Its own visibility: the dialog itself may still be hidden.
bool Usable(HWND w) {
  DWORD style = DWORD(::GetWindowLong(w, GWL_STYLE));
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Walks children in Z order, which is the Tab order. A WS_EX_CONTROLPARENT container is never an
// item itself: its children take its place, and a hidden or disabled container drops its whole
// subtree.
void CollectTabItems(HWND parent, std::vector<HWND>& out) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    DWORD style = DWORD(::GetWindowLong(child, GWL_STYLE));
    DWORD ex = DWORD(::GetWindowLong(child, GWL_EXSTYLE));
    if (ex & WS_EX_CONTROLPARENT) {
      if (Usable(child)) CollectTabItems(child, out);
      continue;
    }
    if ((style & WS_TABSTOP) && Usable(child)) out.push_back(child);
  }
}

HWND FindButton(HWND dialog, int id) {
  HWND button = ::GetDlgItem(dialog, id);
  return button;
}

// Sends the click of button `id` to the dialog, as pressing it would.
void PressButton(HWND dialog, int id) {
  HWND button = FindButton(dialog, id);
  // A disabled button blocks the command, but a missing one does not: the dialog still gets the
  // id, with a null handle.
  if (button && !::IsWindowEnabled(button)) return;
  ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), WORD(BN_CLICKED)), reinterpret_cast<LPARAM>(button));
}

int DefaultId(HWND dialog) {
  LRESULT def = ::SendMessage(dialog, DM_GETDEFID, 0, 0);
  // The high word tells a stored id from no answer; without the marker, Enter means IDOK.
  return HIWORD(uintptr_t(def)) == DC_HASDEFID ? int(LOWORD(uintptr_t(def))) : IDOK;
}

bool IsPushButton(HWND w) {
  char name[16];
  if (!::GetClassName(w, name, sizeof name)) return false;
  if (strcasecmp(name, WC_BUTTON) != 0) return false;
  // Button types are values in the low style bits, so they are masked out and compared whole.
  // Check boxes and radio buttons do not count, and Enter on them goes to the default button.
  DWORD type = DWORD(::GetWindowLong(w, GWL_STYLE)) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

}  // namespace

HFONT DialogFont(HWND dialog) { return reinterpret_cast<HFONT>(::GetWindowLongPtr(dialog, kFontSlot)); }

LRESULT CALLBACK DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case DM_GETDEFID: {
      LONG_PTR id = ::GetWindowLongPtr(dialog, kDefIdSlot);
      // Id 2 is returned as 0x534B0002, the marker above the id. A slot of 0 means that no default
      // was set.
      return id ? LRESULT(MAKELONG(WORD(id), DC_HASDEFID)) : 0;
    }
    case DM_SETDEFID:
      ::SetWindowLongPtr(dialog, kDefIdSlot, LONG_PTR(wparam));
      return TRUE;
    case WM_SETFONT:
      ::SetWindowLongPtr(dialog, kFontSlot, LONG_PTR(wparam));
      return 0;
    case WM_GETFONT:
      return ::GetWindowLongPtr(dialog, kFontSlot);
    case WM_CLOSE:
      // Closing is only a request: the IDCANCEL handler decides what happens. Returning 0 keeps
      // DefWindowProc from destroying the window.
      PressButton(dialog, IDCANCEL);
      return 0;
    case WM_ACTIVATE: {
      // The control that had the focus when the dialog lost activation gets
      // it back.
      HWND focus = ::GetFocus();
      if (LOWORD(wparam) == WA_INACTIVE) {
        if (focus && ::IsChild(dialog, focus)) ::SetWindowLongPtr(dialog, kFocusSlot, reinterpret_cast<LONG_PTR>(focus));
        break;
      }
      HWND saved = reinterpret_cast<HWND>(::GetWindowLongPtr(dialog, kFocusSlot));
      // Nothing is restored if the dialog is minimized, no longer active or already has the focus
      // inside it, or if the saved control is gone or disabled. Returning 0 after restoring keeps
      // DefWindowProc from moving the focus to the dialog itself.
      if (HIWORD(wparam) || ::GetActiveWindow() != dialog || (focus && ::IsChild(dialog, focus)) || !saved ||
          !::IsChild(dialog, saved) || !::IsWindowEnabled(saved))
        break;
      ::SetFocus(saved);
      return 0;
    }
    case WM_NCDESTROY:
      // By this message the child controls are gone, so the font is no longer in use. A font set
      // through WM_SETFONT alone belongs to the caller and is kept.
      if (::GetWindowLongPtr(dialog, kOwnsFontSlot)) {
        ::DeleteObject(reinterpret_cast<HGDIOBJ>(::GetWindowLongPtr(dialog, kFontSlot)));
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
      ::SetBkColor(reinterpret_cast<HDC>(wparam), ::GetSysColor(COLOR_BTNFACE));
      ::SetTextColor(reinterpret_cast<HDC>(wparam), ::GetSysColor(COLOR_BTNTEXT));
      // The brush paints the control's background and matches the text background set above.
      // System color brushes are shared and must not be deleted.
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      ::SetBkColor(reinterpret_cast<HDC>(wparam), ::GetSysColor(COLOR_WINDOW));
      ::SetTextColor(reinterpret_cast<HDC>(wparam), ::GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    default:
      break;
  }
  return ::DefWindowProc(dialog, message, wparam, lparam);
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
  if (!dialog || !msg || !msg->hwnd) return FALSE;
  if (msg->hwnd != dialog && !::IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    UINT key = UINT(msg->wParam);
    if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
      // The focused control may want the key for itself, as a multi-line edit does with Enter. If
      // so, the key falls through to the normal dispatch below.
      UINT code = UINT(::SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
      if (key == VK_TAB && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))) {
        bool back = ::GetKeyState(int(VK_SHIFT)) < 0;
        HWND next = afx::NextTabItem(dialog, ::GetFocus(), back);
        if (next) ::SetFocus(next);
        return TRUE;
      }
      if (key == VK_RETURN && !(code & DLGC_WANTALLKEYS)) {
        HWND focus = ::GetFocus();
        // A focused push button takes Enter ahead of the default button.
        if (focus && ::IsChild(dialog, focus) && IsPushButton(focus)) {
          PressButton(dialog, ::GetDlgCtrlID(focus));
        } else {
          PressButton(dialog, DefaultId(dialog));
        }
        return TRUE;
      }
      if (key == VK_ESCAPE && !(code & DLGC_WANTALLKEYS)) {
        ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(WORD(IDCANCEL), WORD(BN_CLICKED)),
                      reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
        return TRUE;
      }
    }
  }
  ::TranslateMessage(msg);
  ::DispatchMessage(msg);
  // Whether or not the key meant navigation, the message has been dealt with and the caller's loop
  // must not dispatch it.
  return TRUE;
}

namespace afx {

void RegisterDialogClass() {
  WNDCLASS info;
  if (::GetClassInfo(nullptr, kDialogClass, &info)) return;
  info = WNDCLASS{};
  info.style = CS_DBLCLKS | CS_SAVEBITS;
  info.lpfnWndProc = &DefDlgProc;
  // The extra bytes start as zero, which the slots read as no default id, no font, no ownership
  // and no saved focus.
  info.cbWndExtra = kSlots * int(sizeof(LONG_PTR));
  info.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  info.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1));
  info.lpszClassName = kDialogClass;
  ::RegisterClass(&info);
}

void SetDialogFontOwned(HWND dialog, HFONT font) {
  ::SetWindowLongPtr(dialog, kFontSlot, reinterpret_cast<LONG_PTR>(font));
  ::SetWindowLongPtr(dialog, kOwnsFontSlot, 1);
}

HWND NextTabItem(HWND dialog, HWND from, bool previous) {
  std::vector<HWND> items;
  CollectTabItems(dialog, items);
  if (items.empty()) return nullptr;
  size_t n = items.size();
  size_t at = n;
  for (size_t i = 0; i < n; ++i) {
    // The focus may be inside a composite control, such as the edit of a combo box, so a
    // descendant of an item counts as that item.
    if (items[i] == from || (from && ::IsChild(items[i], from))) at = i;
  }
  // `at` still equal to `n` means `from` is null or not in the Tab order, so the walk starts at
  // one end.
  if (at == n) return previous ? items[n - 1] : items[0];
  // Adding n before subtracting keeps the unsigned index from wrapping below zero: with 3 items,
  // going back from 0 gives (0 + 3 - 1) % 3 = 2.
  return previous ? items[(at + n - 1) % n] : items[(at + 1) % n];
}

}  // namespace afx
