// Classes for hidden windows: windows that only carry messages (a socket's
// notifications, a thread's replies) and are never shown, so they need no
// cursor, icon or menu.
#pragma once

#include "platform/win/window.h"

namespace win {

// Registers the class as RegisterClass does: 0 when it exists already.
ATOM RegisterHiddenWindowClass(LPCSTR name, WNDPROC proc, HBRUSH background = nullptr);
// Registers the class unless a class of that name exists. True when it is
// registered afterwards. Safe to call from several threads at once.
bool EnsureHiddenWindowClass(LPCSTR name, WNDPROC proc);

}  // namespace win
