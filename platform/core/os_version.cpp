/*
 * Answers the version query from constants, using the size the caller stored in the first field to
 * tell which of the two structs it holds. A block of any other size is left untouched.
 */
#include "platform/core/os_version.h"

#include <cstddef>
#include <cstring>

BOOL GetVersionEx(OSVERSIONINFO* info) {
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEX))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 7601;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  std::strcpy(info->szCSDVersion, "Service Pack 1");
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEX)) {
    // The caller's object is an OSVERSIONINFOEX; its tail is written as bytes.
    OSVERSIONINFOEX tail;
    tail.wServicePackMajor = 1;
    tail.wServicePackMinor = 0;
    tail.wSuiteMask = 0x0100;  // VER_SUITE_SINGLEUSERTS, as a desktop reports
    tail.wProductType = VER_NT_WORKSTATION;
    // The fields before this one take 5 * 4 + 128 = 148 bytes in both structs, so only the last 8
    // of 156 are copied and the values set above stay.
    constexpr size_t offset = offsetof(OSVERSIONINFOEX, wServicePackMajor);
    std::memcpy(reinterpret_cast<unsigned char*>(info) + offset, reinterpret_cast<unsigned char*>(&tail) + offset,
                sizeof(OSVERSIONINFOEX) - offset);
  }
  return TRUE;
}
