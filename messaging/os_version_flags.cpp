/*
 * Reduces the system version to a word of flags. GetOSVersionFlags gathers the facts, from the
 * extended structure or else from the basic one plus the registry, and OzlClassifyVersion turns
 * them into bits without calling the system.
 */
#include "messaging/os_version_flags.h"

#include <strings.h>

#include "platform/core/os_version.h"
#include "platform/core/registry.h"

DWORD OzlClassifyVersion(const OzlVersionFacts& f) {
  DWORD flags = 0;
  if (f.platform == VER_PLATFORM_WIN32s) return OZL_OS_WIN32S;
  if (f.platform == VER_PLATFORM_WIN32_WINDOWS) {
    // True for any major below 4 and for 4.0 exactly; 4.10 and 4.90 fall through to the minor
    // tests.
    if (f.major < 5 && !(f.major == 4 && f.minor != 0)) return OZL_OS_WIN95;
    if (f.minor == 10) return OZL_OS_WIN98;
    if (f.minor == 90) return OZL_OS_WINME;
    return 0;
  }
  if (f.platform != VER_PLATFORM_WIN32_NT) return 0;
  // Versions such as 5.2 or 6.2 match no branch and get no version bit, but can still get a
  // product bit below. 10.0 gives OZL_OS_NT7_OR_LATER.
  if (f.major < 5) {
    flags = OZL_OS_NT4;
  } else if (f.major == 5 && f.minor <= 1) {
    flags = f.minor == 0 ? OZL_OS_WIN2000 : OZL_OS_WINXP;
  } else if (f.major == 6 && f.minor <= 1) {
    flags = f.minor == 0 ? OZL_OS_VISTA : OZL_OS_WIN7;
  } else if (f.major >= 7) {
    flags = OZL_OS_NT7_OR_LATER;
  }
  if (f.extended) {
    if (f.productType == VER_NT_WORKSTATION) flags |= OZL_OS_WORKSTATION;
    if (f.productType == VER_NT_SERVER) flags |= OZL_OS_SERVER;
    if (f.productType == VER_NT_DOMAIN_CONTROLLER) flags |= OZL_OS_DOMAIN_CONTROLLER;
  } else if (f.registryProductType) {
    if (strcasecmp(f.registryProductType, "WINNT") == 0) flags |= OZL_OS_PRODUCT_WINNT;
    if (strcasecmp(f.registryProductType, "SERVERNT") == 0) flags |= OZL_OS_SERVER;
  }
  return flags;
}

BOOL GetOSVersionFlags(DWORD* flags) {
  if (!flags) return FALSE;
  *flags = 0;
  OSVERSIONINFOEX info;
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEX);
  OzlVersionFacts facts;
  facts.extended = true;
  if (!GetVersionEx(&info)) {
    // The second attempt passes the smaller size and starts from a zeroed structure, so
    // productType stays 0. The cast works because the extended structure begins with the basic
    // one's fields.
    info = OSVERSIONINFOEX{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
    if (!GetVersionEx(reinterpret_cast<OSVERSIONINFO*>(&info))) return FALSE;
    facts.extended = false;
  }
  facts.platform = info.dwPlatformId;
  facts.major = info.dwMajorVersion;
  facts.minor = info.dwMinorVersion;
  facts.productType = info.wProductType;
  // Declared at function level because facts keeps a pointer into it until the classification.
  char product[80] = {};
  if (!facts.extended && info.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0,
                     KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
      // One byte is held back so the text stays terminated even if the stored value has no final
      // zero.
      DWORD size = sizeof product - 1;
      if (RegQueryValueEx(key, "ProductType", nullptr, nullptr, reinterpret_cast<LPBYTE>(product),
                          &size) == ERROR_SUCCESS)
        facts.registryProductType = product;
      RegCloseKey(key);
    }
  }
  *flags = OzlClassifyVersion(facts);
  return TRUE;
}
