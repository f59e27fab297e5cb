// The Windows version classifier: one word of flags saying which system the
// program runs on (the platform layer answers as Windows 7 workstation).
#pragma once

#include "platform/core/wintypes.h"

constexpr DWORD OZL_OS_WIN32S = 0x1;
constexpr DWORD OZL_OS_WIN95 = 0x2;
constexpr DWORD OZL_OS_WIN98 = 0x4;
constexpr DWORD OZL_OS_WINME = 0x8;
constexpr DWORD OZL_OS_NT4 = 0x10;
constexpr DWORD OZL_OS_WIN2000 = 0x20;
constexpr DWORD OZL_OS_WINXP = 0x40;
constexpr DWORD OZL_OS_VISTA = 0x80;
constexpr DWORD OZL_OS_WIN7 = 0x100;
constexpr DWORD OZL_OS_NT7_OR_LATER = 0x10000000;
constexpr DWORD OZL_OS_PRODUCT_WINNT = 0x10000;
constexpr DWORD OZL_OS_WORKSTATION = 0x20000;
constexpr DWORD OZL_OS_SERVER = 0x40000;
constexpr DWORD OZL_OS_DOMAIN_CONTROLLER = 0x80000;

// What the classifier looks at.
struct OzlVersionFacts {
  DWORD platform = 0;         // VER_PLATFORM_*
  DWORD major = 0;
  DWORD minor = 0;
  bool extended = false;      // the extended structure was read
  BYTE productType = 0;       // from the extended structure
  const char* registryProductType = nullptr;  // "ProductType" otherwise
};

DWORD OzlClassifyVersion(const OzlVersionFacts& facts);

// Sets the flags and returns 1; 0 (flags 0) when the version cannot be read.
BOOL GetOSVersionFlags(DWORD* flags);
