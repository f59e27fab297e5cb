// Window classes: RegisterClass, UnregisterClass, GetClassInfo, GetClassLongPtr.
#include <cctype>

#include "platform/win/internal.h"

namespace win::detail {

// Keeps the table of window classes from which windows are made. Registration copies the caller's
// record into a shared WindowClass and files it under a lower-case key, with a numeric atom as a
// second way to find it, so a lookup by either reaches the same object. Changes to the table hold
// the registry lock exclusively, and reads hold it shared.
std::string ClassKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Has to be asked before the name is read as text, because an atom is a small number and not an
// address that can be dereferenced.
bool IsAtom(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) < 0x10000; }

// Under the registry lock.
std::shared_ptr<WindowClass> FindClassLocked(LPCSTR name) {
  if (!name) return nullptr;
  auto& classes = Windows().classes;
  if (IsAtom(name)) {
    ATOM atom = ATOM(reinterpret_cast<uintptr_t>(name));
    // The map is keyed by name, so an atom is found by walking the whole table.
    for (auto& [key, cls] : classes) {
      if (cls->atom == atom) return cls;
    }
    return nullptr;
  }
  auto it = classes.find(ClassKey(name));
  return it == classes.end() ? nullptr : it->second;
}

}  // namespace win::detail

using namespace win;
using namespace win::detail;

ATOM RegisterClass(const WNDCLASS* window_class) {
  if (!window_class || !window_class->lpszClassName || IsAtom(window_class->lpszClassName) ||
      !window_class->lpfnWndProc || window_class->cbWndExtra < 0 || window_class->cbClsExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::unique_lock<std::shared_mutex> lock(Windows().mutex);
  std::string key = ClassKey(window_class->lpszClassName);
  // The lower-case key makes "Button" and "BUTTON" collide here, and the class registered first
  // stays in place.
  if (Windows().classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name = window_class->lpszClassName;
  cls->info = *window_class;
  // The copied record still points at the caller's string, which may not outlive this call. It is
  // pointed at the class's own copy instead, so cls->name must not be changed afterwards.
  cls->info.lpszClassName = cls->name.c_str();
  // A menu name that is a number has no text to copy and stays in the record as it came.
  if (window_class->lpszMenuName && !IsAtom(window_class->lpszMenuName)) {
    cls->menu_name = window_class->lpszMenuName;
    cls->info.lpszMenuName = cls->menu_name.c_str();
  }
  cls->atom = Windows().next_atom++;
  Windows().classes.emplace(std::move(key), cls);
  return cls->atom;
}

ATOM RegisterClassEx(const WNDCLASSEX* window_class) {
  if (!window_class) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // cbSize and hIconSm have no place in the plain record and are dropped. RegisterClass makes the
  // checks on the rest.
  WNDCLASS plain;
  plain.style = window_class->style;
  plain.lpfnWndProc = window_class->lpfnWndProc;
  plain.cbClsExtra = window_class->cbClsExtra;
  plain.cbWndExtra = window_class->cbWndExtra;
  plain.hInstance = window_class->hInstance;
  plain.hIcon = window_class->hIcon;
  plain.hCursor = window_class->hCursor;
  plain.hbrBackground = window_class->hbrBackground;
  plain.lpszMenuName = window_class->lpszMenuName;
  plain.lpszClassName = window_class->lpszClassName;
  return RegisterClass(&plain);
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE) {
  std::unique_lock<std::shared_mutex> lock(Windows().mutex);
  auto cls = FindClassLocked(class_name);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // CreateWindowEx raises this count and RemoveLocked lowers it, both under the exclusive lock
  // held here.
  if (cls->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  // The key comes from the stored name because class_name may be an atom.
  Windows().classes.erase(ClassKey(cls->name));
  return TRUE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR class_name, WNDCLASS* out) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  auto cls = FindClassLocked(class_name);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (out) *out = cls->info;  // the name stays valid while the class is registered
  return TRUE;
}

int GetClassName(HWND window, LPSTR buffer, int size) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!buffer || size <= 0) return 0;
  // One byte is kept for the terminator: "Button" with size 4 gives "But" and returns 3.
  size_t n = std::min(w->window_class->name.size(), size_t(size - 1));
  w->window_class->name.copy(buffer, n);
  buffer[n] = '\0';
  return int(n);
}

DWORD_PTR GetClassLongPtr(HWND window, int index) {
  std::shared_lock<std::shared_mutex> lock(Windows().mutex);
  Window* w = FindLocked(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const WNDCLASS& info = w->window_class->info;
  switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<DWORD_PTR>(info.hbrBackground);
    case GCLP_HCURSOR: return reinterpret_cast<DWORD_PTR>(info.hCursor);
    case GCL_STYLE: return info.style;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}
