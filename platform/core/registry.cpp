/*
 * Answers registry calls from one constant record. Opening hands out the record's address as the
 * handle, querying compares against that address, and closing only checks the handle, as nothing
 * was allocated.
 */
#include "platform/core/registry.h"

#include <cstring>
#include <string_view>

namespace {

// The one key that can be opened; its handle is the address of its record.
struct StandInKey {
  HKEY root;
  const char* path;
  const char* value_name;
  const char* value;
};
const StandInKey kProductOptions{HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions",
                                 "ProductType", "WinNT"};

// The const_cast serves only to form the handle value; the record is not written through it.
HKEY HandleOf(const StandInKey& key) { return reinterpret_cast<HKEY>(const_cast<StandInKey*>(&key)); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

bool IsPredefined(HKEY key) {
  auto value = reinterpret_cast<uintptr_t>(key);
  return value >= 0x80000000u && value <= 0x80000003u;
}

}  // namespace

LONG RegOpenKeyEx(HKEY parent, LPCSTR sub_key, DWORD, REGSAM, PHKEY result) {
  if (!result) return LONG(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  // The whole path must be given from the root in one call, as intermediate keys cannot be opened.
  // On failure the result stays null.
  if (parent != kProductOptions.root || !sub_key || !EqualsNoCase(sub_key, kProductOptions.path)) {
    return LONG(ERROR_FILE_NOT_FOUND);
  }
  *result = HandleOf(kProductOptions);
  return LONG(ERROR_SUCCESS);
}

LONG RegQueryValueEx(HKEY key, LPCSTR value_name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  // A predefined root is a valid handle without values here, so it gives "not found" and not
  // "invalid handle".
  if (key != HandleOf(kProductOptions)) return LONG(IsPredefined(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE);
  if (!value_name || !EqualsNoCase(value_name, kProductOptions.value_name)) return LONG(ERROR_FILE_NOT_FOUND);
  if (data && !size) return LONG(ERROR_INVALID_PARAMETER);
  // Counts the NUL: "WinNT" needs 6 bytes.
  const DWORD needed = DWORD(std::strlen(kProductOptions.value) + 1);
  if (type) *type = REG_SZ;
  if (!data) {
    if (size) *size = needed;
    return LONG(ERROR_SUCCESS);
  }
  // A buffer of 5 bytes is left untouched, though the type has already been stored.
  if (*size < needed) {
    *size = needed;
    return LONG(ERROR_MORE_DATA);
  }
  std::memcpy(data, kProductOptions.value, needed);
  *size = needed;
  return LONG(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY key) {
  return LONG(key == HandleOf(kProductOptions) || IsPredefined(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}
