// System error texts, as FormatMessage gives them for a Win32 error code.
#pragma once

#include <cstdarg>

#include "platform/core/wintypes.h"

constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

using HLOCAL = void*;

// Only FORMAT_MESSAGE_FROM_SYSTEM is supported (the program asks for nothing
// else). With FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really a char** that
// receives a block to be released with LocalFree; otherwise the text is cut
// to `size` bytes including the NUL. Returns the text's length, 0 on failure.
DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id, LPSTR buffer,
                    DWORD size, va_list* args);
inline DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD id, DWORD lang, LPSTR buffer, DWORD size,
                            va_list* args) {
  return FormatMessage(flags, source, id, lang, buffer, size, args);
}
HLOCAL LocalFree(HLOCAL block);
