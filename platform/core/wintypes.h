// Integer, handle and geometry types with their Windows names, so that code
// written against the Windows model reads the same here.
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using UINT_PTR = uintptr_t;
using INT_PTR = intptr_t;
using DWORD_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = DWORD;
using TCHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr int MAX_PATH = 260;

// Handles are opaque pointers to objects owned by the platform layer.
using HANDLE = void*;
// Each name gets a pointer to its own incomplete struct, so passing an HDC for an HWND does not
// compile, while any of them still converts to HANDLE or HGDIOBJ.
#define MJ_DECLARE_HANDLE(name) struct name##__; using name = name##__*
MJ_DECLARE_HANDLE(HWND);
MJ_DECLARE_HANDLE(HINSTANCE);
MJ_DECLARE_HANDLE(HDC);
MJ_DECLARE_HANDLE(HBITMAP);
MJ_DECLARE_HANDLE(HBRUSH);
MJ_DECLARE_HANDLE(HPEN);
MJ_DECLARE_HANDLE(HFONT);
MJ_DECLARE_HANDLE(HRGN);
MJ_DECLARE_HANDLE(HICON);
MJ_DECLARE_HANDLE(HMENU);
MJ_DECLARE_HANDLE(HCURSOR);
MJ_DECLARE_HANDLE(HKEY);
MJ_DECLARE_HANDLE(HPALETTE);
#undef MJ_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HGDIOBJ = void*;

// Not null, so a test for null does not catch it. It is const and not constexpr because a
// reinterpret_cast cannot stand in a constant expression.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

struct SIZE {
  LONG cx = 0;
  LONG cy = 0;
};

struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  WORD wDayOfWeek = 0;
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};

// Both views share the same 8 bytes. On a little-endian machine a QuadPart of 0x100000002 reads as
// LowPart 2 and HighPart 1; HighPart is signed, as it carries the sign of the whole.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

constexpr WORD LOWORD(uintptr_t v) { return WORD(v & 0xFFFF); }
// Takes bits 16 to 31 and ignores those above. The result is unsigned: a packed -1 comes back as
// 65535 until it is cast to SHORT.
constexpr WORD HIWORD(uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(uintptr_t v) { return BYTE(v & 0xFF); }
constexpr BYTE HIBYTE(uintptr_t v) { return BYTE((v >> 8) & 0xFF); }
// The high half is widened before the shift; as a plain WORD it would be promoted to signed int,
// and 0x8000 or more would reach the sign bit. MAKELONG(0x1234, 0xABCD) is 0xABCD1234.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return WORD(lo | (WORD(hi) << 8)); }
// The unsigned 32-bit value is widened without its sign, so where LPARAM has 64 bits the result is
// never negative, even with a high word of 0xFFFF.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return LPARAM(MAKELONG(lo, hi)); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return WPARAM(MAKELONG(lo, hi)); }

// COLORREF is 0x00BBGGRR.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  // RGB(255, 128, 0) is 0x000080FF: red sits in the lowest byte, the reverse of the usual RRGGBB
  // notation.
  return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
// The top byte is masked off here, so flags kept there do not disturb the blue value.
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }

// The last-error slot of the calling thread.
DWORD GetLastError();
void SetLastError(DWORD code);

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_TIMEOUT = 1460;
