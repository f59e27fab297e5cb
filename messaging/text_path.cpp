/*
 * Stateless helpers that copy text, pick parts of a path, write bytes as hex and do integer powers
 * of two.
 */
#include "messaging/text_path.h"

#include <cstring>
#include <string>

#include "platform/core/paths.h"

void OzlStrCopy(char* destination, const char* source, int length) {
  if (!destination || !source) return;
  if (length == -1) {
    std::strcpy(destination, source);
  } else if (length > 0) {
    // No terminator is written when the source has `length` or more characters.
    std::strncpy(destination, source, size_t(length));
  }
}

void OzlSplitPath(const char* path, int mask, CString& out) {
  out.Empty();
  if (!path) return;
  char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {}, name[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
  _splitpath(path, drive, dir, name, ext);
  if (mask & OZL_PATH_DRIVE) out += drive;
  if (mask & OZL_PATH_DIR) out += dir;
  if (mask & OZL_PATH_NAME) out += name;
  if (mask & OZL_PATH_EXT) out += ext;
}

void OzlBytesToHex(const BYTE* bytes, int count, CString& text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  if (!bytes || count <= 0) return;
  std::string hex;
  hex.reserve(size_t(count) * 2);
  for (int i = 0; i < count; ++i) {
    // High half first: 0x3A becomes "3a".
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0xF];
  }
  text += CString(hex);
}

int IntLog2(UINT n) {
  int result = 0;
  // Counts halvings: 10 goes to 5, 2, 1, giving 3.
  while (n >= 2) {
    n >>= 1;
    ++result;
  }
  return result;
}

// Shifting a 32-bit value by 32 or more is undefined, so those powers give 0.
UINT IntPow2(int n) { return n < 1 ? 1u : (n >= 32 ? 0u : (1u << n)); }
