// The folders the program asks the system for. All answers are program
// text (GBK, see paths.h) in Linux form, with '/' separators.
//
// Buffer rules, as on Windows:
//  - GetModuleFileName copies at most size - 1 bytes and a NUL; when the
//    path does not fit it answers `size` and sets ERROR_INSUFFICIENT_BUFFER.
//  - GetCurrentDirectory, GetTempPath and GetSystemDirectory answer the
//    length copied (without the NUL), or, when the buffer is too small, the
//    size needed including the NUL, leaving the buffer untouched.
#pragma once

#include "platform/core/wintypes.h"

// The running program's file. There is one module, so every module handle
// names the program. With MJ_MODULE_DIR set in the environment, the file is
// taken to lie in that folder instead (tests use it to give the program a
// folder of their own).
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);

DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);
// The path goes through ResolveFilePath.
BOOL SetCurrentDirectory(LPCSTR path);

// $TMPDIR, else "/tmp", always ending in '/'.
DWORD GetTempPath(DWORD size, LPSTR buffer);

// A stand-in for the Windows system folder, where the platform settings file
// qmhd.ini lives: $MJ_SYSTEM_DIR when set, else
// $XDG_CONFIG_HOME/qiruvo/system, else $HOME/.config/qiruvo/system, else
// /tmp/qiruvo/system. Created when missing. No trailing separator, as on
// Windows.
UINT GetSystemDirectory(LPSTR buffer, UINT size);

// The spellings some callers use.
inline DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  return GetModuleFileName(module, buffer, size);
}
inline DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) { return GetCurrentDirectory(size, buffer); }
inline BOOL SetCurrentDirectoryA(LPCSTR path) { return SetCurrentDirectory(path); }
inline DWORD GetTempPathA(DWORD size, LPSTR buffer) { return GetTempPath(size, buffer); }
inline UINT GetSystemDirectoryA(LPSTR buffer, UINT size) { return GetSystemDirectory(buffer, size); }
