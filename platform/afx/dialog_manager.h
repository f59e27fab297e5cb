// The keyboard side of dialogs: Tab order, the default button on Enter and
// IDCANCEL on Esc, and the default dialog procedure of the "#32770" class
// (default button id, dialog font, WM_CLOSE as IDCANCEL, the focus given
// back to its control when the dialog is activated again).
#pragma once

#include "platform/win/input.h"
#include "platform/win/message_box.h"
#include "platform/win/win.h"

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;
constexpr const char* kDialogClass = "#32770";

// The dialog's default procedure.
LRESULT CALLBACK DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Handles keyboard navigation for a message meant for `dialog` or one of
// its controls, and dispatches it; FALSE when the message is not the
// dialog's.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
// The dialog's font (set with WM_SETFONT); null for the system font.
HFONT DialogFont(HWND dialog);

namespace afx {

// Registers the dialog class once.
void RegisterDialogClass();
// Gives the dialog its font, which it deletes when it goes.
void SetDialogFontOwned(HWND dialog, HFONT font);

// The next (or previous) visible, enabled control with WS_TABSTOP after
// `from` among `dialog`'s descendants, wrapping round; the first (or last)
// when `from` is null. Null when the dialog has none.
HWND NextTabItem(HWND dialog, HWND from, bool previous);

}  // namespace afx
