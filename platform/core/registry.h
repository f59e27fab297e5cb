// A stand-in registry answering only what the program reads: the product
// type of the system.
//
//   HKEY_LOCAL_MACHINE "SYSTEM\\CurrentControlSet\\Control\\ProductOptions"
//     "ProductType" = "WinNT" (REG_SZ)
//
// Key paths and value names compare without regard to case; any other key
// or value is ERROR_FILE_NOT_FOUND. Results are Windows error codes.
#pragma once

#include "platform/core/files.h"
#include "platform/core/wintypes.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t(0x80000002u));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(uintptr_t(0x80000003u));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_READ = 0x20019;
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

LONG RegOpenKeyEx(HKEY parent, LPCSTR sub_key, DWORD options, REGSAM desired, PHKEY result);

// With a null data pointer only the size is reported. When the buffer is
// too small: ERROR_MORE_DATA and the size needed in *size. The size counts
// the string's NUL.
LONG RegQueryValueEx(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);

LONG RegCloseKey(HKEY key);

inline LONG RegOpenKeyExA(HKEY parent, LPCSTR sub_key, DWORD options, REGSAM desired, PHKEY result) {
  return RegOpenKeyEx(parent, sub_key, options, desired, result);
}
inline LONG RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                             LPDWORD size) {
  return RegQueryValueEx(key, value_name, reserved, type, data, size);
}
