/*
 * Each call resolves the file name, reads the whole file and parses it into a ProfileDocument, so
 * the write mutex is the one piece of state shared between calls. Reads hand their result to
 * CopyValue or CopyList, which cut it to the caller's buffer and terminate it. A write checks its
 * names first, then holds the mutex while it reads, edits and replaces the file, and skips the
 * replacement when the edit changed nothing.
 */
#include "platform/core/profile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/file_writes.h"
#include "platform/core/gbk.h"
#include "platform/core/paths.h"
#include "platform/core/profile_document.h"

using plat::ProfileDocument;

namespace {

constexpr size_t kMaxProfileBytes = size_t(16) << 20;

// Serialises read-modify-write of ini files between the program's threads.
std::mutex g_write_mutex;

enum class ReadStatus { kOk, kMissing, kTooLarge, kFailed };

// Keeps a missing file apart from one that could not be read, because the write path starts an
// empty document for the first. Treating a failed read as missing would replace the existing
// entries with just the new one.
ReadStatus ReadWholeFile(const std::string& native, std::string& bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(native.c_str(), "rb"), std::fclose);
  if (!file) return errno == ENOENT || errno == ENOTDIR ? ReadStatus::kMissing : ReadStatus::kFailed;
  struct stat st;
  // On Linux fopen can open a directory for reading, so directories are turned away here.
  if (fstat(fileno(file.get()), &st) != 0 || S_ISDIR(st.st_mode)) return ReadStatus::kFailed;
  if (size_t(st.st_size) > kMaxProfileBytes) {
    std::fprintf(stderr, "profile: %s is larger than %zu bytes; not read\n", native.c_str(), kMaxProfileBytes);
    return ReadStatus::kTooLarge;
  }
  bytes.clear();
  char chunk[8192];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    bytes.append(chunk, n);
    // The size from fstat may be out of date by now, so the limit is enforced again while reading.
    // The bytes gathered so far are left behind; callers use them on kOk alone.
    if (bytes.size() > kMaxProfileBytes) return ReadStatus::kTooLarge;
  }
  return std::ferror(file.get()) ? ReadStatus::kFailed : ReadStatus::kOk;
}

std::optional<ProfileDocument> LoadForReading(LPCSTR file) {
  if (!file || !*file) return std::nullopt;
  std::string bytes;
  if (ReadWholeFile(ResolveFilePath(file), bytes) != ReadStatus::kOk) return std::nullopt;
  return ProfileDocument::Parse(bytes);
}

// Needs size to be at least 1, since size - 1 is unsigned and would wrap at 0; the public
// functions return early for that. With "abcdef" and size 4, "abc" and a NUL are stored and 3 is
// returned. The last error is left alone when the value fits.
DWORD CopyValue(std::string_view value, LPSTR buffer, DWORD size) {
  size_t n = value.size();
  if (n > size - 1) {
    n = size - 1;
    SetLastError(ERROR_MORE_DATA);
  }
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return DWORD(n);
}

// The items "ab" and "c" make a 5-byte list, which needs 6 bytes with its final NUL and returns 5.
// With size 5, the first 3 bytes are copied, NULs go to offsets 3 and 4, and 3 is returned.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size) {
  std::string list;
  for (const auto& item : items) {
    list += item;
    list += '\0';
  }
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    // An empty list has no item NUL before the final one, so the second is added when there is
    // room.
    if (list.empty() && size > 1) buffer[1] = '\0';
    return DWORD(list.size());
  }
  SetLastError(ERROR_MORE_DATA);
  // Only size 1 gets here, and size - 2 would wrap.
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

// 99 is above every base in use, so the caller's test against the base also stops at characters
// that are no digit.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// "-0x1F" is read as 31 in base 16 and returned as 0xFFFFFFE1; "12abc" gives 12.
UINT ParseProfileInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  // A leading zero alone does not choose octal: "010" is decimal 10.
  if (i + 1 < text.size() && text[i] == '0') {
    char p = text[i + 1];
    base = (p == 'x' || p == 'X') ? 16 : (p == 'o' || p == 'O') ? 8 : (p == 'b' || p == 'B') ? 2 : 10;
    if (base != 10) i += 2;
  }
  uint32_t value = 0;
  // Unsigned arithmetic makes the overflow defined: "4294967297" gives 1.
  for (; i < text.size() && DigitValue(text[i]) < base; ++i) value = value * uint32_t(base) + uint32_t(DigitValue(text[i]));
  return negative ? UINT(0u - value) : UINT(value);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// A GBK trail byte may be 0x5D, so ']' is looked for character by character.
bool HasClosingBracket(std::string_view text) {
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) {
    if (text[i] == ']') return true;
  }
  return false;
}

bool IsSafeWrite(LPCSTR section, LPCSTR key, LPCSTR value) {
  std::string_view s(section);
  if (HasLineBreak(s) || HasClosingBracket(s)) return false;
  if (key) {
    std::string_view k(key);
    size_t first = k.find_first_not_of(" \t");
    // A plain byte search is enough here, as '=' and line breaks lie below the range of GBK trail
    // bytes, unlike ']'.
    if (HasLineBreak(k) || k.find('=') != std::string_view::npos) return false;
    if (first != std::string_view::npos && (k[first] == '[' || k[first] == ';')) return false;
  }
  return !(value && HasLineBreak(value));
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// The old file stays whole when the write fails.
BOOL ReplaceFile(const std::string& target, const std::string& bytes) {
  if (WriteFileWhole(target, bytes)) return TRUE;
  // Reads errno as WriteFileWhole left it, so no other call may come between. ENOENT is reported
  // as a missing path rather than a missing file, since the target itself need not exist.
  return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
}

}  // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size,
                              LPCSTR file) {
  if (!buffer || size == 0) return 0;
  auto doc = LoadForReading(file);
  // Reset after loading and before copying, so that an error set by the copy or by the fallback
  // below reaches the caller.
  SetLastError(ERROR_SUCCESS);
  if (!section) return CopyList(doc ? doc->SectionNames() : std::vector<std::string>{}, buffer, size);
  if (!key) return CopyList(doc ? doc->KeyNames(section) : std::vector<std::string>{}, buffer, size);
  if (auto value = doc ? doc->Find(section, key) : std::nullopt) return CopyValue(*value, buffer, size);
  std::string_view fallback = default_value ? default_value : "";
  while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
  // Set before the copy, so a default that is itself cut ends with ERROR_MORE_DATA instead.
  SetLastError(ERROR_FILE_NOT_FOUND);
  return CopyValue(fallback, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file) {
  auto doc = LoadForReading(file);
  if (!doc || !section || !key) return UINT(default_value);
  auto value = doc->Find(section, key);
  // Find has already removed quotes, so key="" counts as empty and gives the default too.
  if (!value || value->empty()) return UINT(default_value);
  return ParseProfileInt(*value);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section) return (!key && !value) ? TRUE : Fail(ERROR_INVALID_PARAMETER);  // all null: a flush
  if (!file || !*file || !IsSafeWrite(section, key, value)) return Fail(ERROR_INVALID_PARAMETER);

  // Held until the file is replaced. Otherwise two threads could both read the old text, and the
  // later replacement would drop the other's change.
  std::lock_guard<std::mutex> lock(g_write_mutex);
  const std::string native = ResolveFilePath(file);
  std::string bytes;
  switch (ReadWholeFile(native, bytes)) {
    case ReadStatus::kOk: break;
    case ReadStatus::kMissing: bytes.clear(); break;
    case ReadStatus::kTooLarge: return Fail(ERROR_NOT_ENOUGH_MEMORY);
    case ReadStatus::kFailed: return Fail(ERROR_ACCESS_DENIED);
  }
  ProfileDocument doc = ProfileDocument::Parse(bytes);
  // The key is tested first, so a null key deletes the section even when a value is passed.
  bool changed = !key ? doc.DeleteSection(section) : !value ? doc.DeleteKey(section, key)
                                                            : doc.SetValue(section, key, value);
  // Deleting something that is not there succeeds and creates no file.
  if (!changed) return TRUE;
  return ReplaceFile(native, doc.Serialize());
}

DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file) {
  if (!buffer || size == 0) return 0;
  auto doc = LoadForReading(file);
  std::optional<std::vector<std::string>> lines;
  if (doc && section) lines = doc->SectionLines(section);
  return CopyList(lines ? *lines : std::vector<std::string>{}, buffer, size);
}

DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR file) {
  return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, file);
}
