// GetVersionEx with a fixed answer: the program runs as on Windows 7
// (NT 6.1, build 7601, Service Pack 1), a workstation. The answer only
// steers the messaging library's version flags.
#pragma once

#include "platform/core/wintypes.h"

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize = 0;
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  char szCSDVersion[128] = {};
};

struct OSVERSIONINFOEX {
  DWORD dwOSVersionInfoSize = 0;
  DWORD dwMajorVersion = 0;
  DWORD dwMinorVersion = 0;
  DWORD dwBuildNumber = 0;
  DWORD dwPlatformId = 0;
  char szCSDVersion[128] = {};
  WORD wServicePackMajor = 0;
  WORD wServicePackMinor = 0;
  WORD wSuiteMask = 0;
  BYTE wProductType = 0;
  BYTE wReserved = 0;
};

static_assert(sizeof(OSVERSIONINFO) == 148);
static_assert(sizeof(OSVERSIONINFOEX) == 156);

using OSVERSIONINFOA = OSVERSIONINFO;
using OSVERSIONINFOEXA = OSVERSIONINFOEX;
using LPOSVERSIONINFO = OSVERSIONINFO*;

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;

// dwOSVersionInfoSize must be 148 or 156 (the extended fields are filled
// only then); otherwise FALSE with ERROR_INVALID_PARAMETER. Callers pass an
// OSVERSIONINFOEX cast to OSVERSIONINFO*, as on Windows.
BOOL GetVersionEx(OSVERSIONINFO* info);
inline BOOL GetVersionEx(OSVERSIONINFOEX* info) { return GetVersionEx(reinterpret_cast<OSVERSIONINFO*>(info)); }
inline BOOL GetVersionExA(OSVERSIONINFO* info) { return GetVersionEx(info); }
