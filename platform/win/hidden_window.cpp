#include "platform/win/hidden_window.h"

namespace win {

ATOM RegisterHiddenWindowClass(LPCSTR name, WNDPROC proc, HBRUSH background) {
  WNDCLASS window_class{};
  window_class.lpfnWndProc = proc;
  window_class.hbrBackground = background;
  window_class.lpszClassName = name;
  return RegisterClass(&window_class);
}

bool EnsureHiddenWindowClass(LPCSTR name, WNDPROC proc) {
  WNDCLASS existing;
  if (GetClassInfo(nullptr, name, &existing)) return true;
  // Another thread may register it between the look and this call.
  return RegisterHiddenWindowClass(name, proc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace win
