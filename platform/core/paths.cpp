/*
 * Translates between the program's GBK paths and the UTF-8 names on disk, and splits and joins
 * paths in the program's form. ResolveFilePath first tries the whole path, as UTF-8 and then as
 * raw GBK bytes, and only when both fail walks it component by component, searching directories
 * through FindEntry. Nothing is remembered between calls, so the answer follows the disk as it is
 * at that moment. Scans for a backslash advance by whole GBK characters.
 */
#include "platform/core/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/gbk.h"

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Checks the byte pattern only: the lead byte gives the length (0xE4 >> 4 is 0xE, so three bytes)
// and the bytes after it must look like 10xxxxxx. A sequence cut off by the end fails.
bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

std::string GbkToNative(std::string_view gbk) { return IsAscii(gbk) ? std::string(gbk) : GbkToUtf8(gbk); }

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& native) {
  struct stat st;
  return !native.empty() && lstat(native.c_str(), &st) == 0;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// UTF-8 continuation and lead bytes are all above 0x7F, so folding ASCII
// letters byte by byte never touches part of a multi-byte character.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The entry of `dir` that stands for the component, or empty when none does.
std::string FindEntry(const std::string& dir, std::string_view native, std::string_view raw) {
  // An empty `dir` is the start of a relative path, hence the current directory. The smart pointer
  // closes the directory on every return.
  std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(dir.empty() ? "." : dir.c_str()), closedir);
  if (!handle) return {};
  std::vector<std::string> folded;
  std::vector<std::string> raw_equal;
  while (dirent* entry = readdir(handle.get())) {
    std::string_view name(entry->d_name);
    if (EqualsIgnoringAsciiCase(name, native)) folded.emplace_back(name);
    else if (name == raw) raw_equal.emplace_back(name);
  }
  auto& pick = folded.empty() ? raw_equal : folded;
  if (pick.empty()) return {};
  // readdir promises no order, so taking the smallest name keeps the answer stable: "Skin" wins
  // over "skin" because 'S' (0x53) is below 's' (0x73).
  return *std::min_element(pick.begin(), pick.end());
}

// Copies at most `capacity - 1` bytes of `part` (whole characters only).
void CopyPart(char* out, size_t capacity, std::string_view part) {
  if (!out) return;
  size_t n = GbkCutLength(part, capacity - 1);
  if (n > 0) std::memcpy(out, part.data(), n);
  out[n] = '\0';
}

}  // namespace

std::string ToSlashSeparators(std::string_view path) {
  std::string out(path);
  for (size_t i = 0; i < out.size(); i += GbkCharLength(out, i)) {
    if (out[i] == '\\') out[i] = '/';
  }
  return out;
}

std::string ResolveFilePath(std::string_view path) {
  if (path.empty()) return {};
  const std::string gbk = ToSlashSeparators(path);
  std::string native = GbkToNative(gbk);
  if (Exists(native)) return native;
  // Finds files whose names are stored on disk as GBK bytes. Pure ASCII paths skip this, since the
  // same path has just been tested.
  if (native != gbk && Exists(gbk)) return gbk;

  // Walk the GBK text: '/' is never part of a double-byte character.
  std::string resolved = gbk.front() == '/' ? "/" : "";
  size_t pos = 0;
  // Once a component is missing, nothing below it can exist, so the rest is only converted. With
  // skins/skin1 on disk, "Skins/Skin1/New.ini" becomes "skins/skin1/New.ini".
  bool found_so_far = true;
  while (pos < gbk.size()) {
    size_t end = gbk.find('/', pos);
    if (end == std::string::npos) end = gbk.size();
    std::string_view raw(gbk.data() + pos, end - pos);
    const bool more = end < gbk.size();
    pos = end + 1;
    // Drops the empty pieces of doubled separators ("a//b" gives "a/b") and the one before a
    // leading '/', which `resolved` already holds.
    if (raw.empty()) continue;

    std::string part = GbkToNative(raw);
    if (found_so_far) {
      if (!Exists(resolved + part)) {
        std::string entry = FindEntry(resolved, part, raw);
        if (entry.empty()) found_so_far = false;
        else part = entry;
      }
    }
    resolved += part;
    if (more) resolved += '/';
  }
  return resolved;
}

std::string ToProgramPath(std::string_view native) {
  if (IsAscii(native) || !IsValidUtf8(native)) return std::string(native);
  return Utf8ToGbk(native);
}

// For example, "C:\a.b\c.tar.gz" splits into "C:", "\a.b\", "c.tar" and ".gz".
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  std::string_view p = path ? path : "";
  std::string_view drive_part;
  if (p.size() >= 2 && p[1] == ':' && static_cast<unsigned char>(p[0]) < 0x80) {
    drive_part = p.substr(0, 2);
    p.remove_prefix(2);
  }
  // Last separator and last dot, stepping over double-byte characters.
  size_t name_start = 0;
  size_t last_dot = std::string_view::npos;
  for (size_t i = 0; i < p.size(); i += GbkCharLength(p, i)) {
    if (IsPathSeparator(p[i])) {
      name_start = i + 1;
      // A dot seen so far belonged to a folder name and must not start the extension.
      last_dot = std::string_view::npos;
    } else if (p[i] == '.') {
      last_dot = i;
    }
  }
  std::string_view dir_part = p.substr(0, name_start);
  std::string_view name = p.substr(name_start);
  std::string_view ext_part;
  if (last_dot != std::string_view::npos) {
    ext_part = p.substr(last_dot);
    name = p.substr(name_start, last_dot - name_start);
  }
  CopyPart(drive, _MAX_DRIVE, drive_part);
  CopyPart(dir, _MAX_DIR, dir_part);
  CopyPart(fname, _MAX_FNAME, name);
  CopyPart(ext, _MAX_EXT, ext_part);
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  if (!path) return;
  // Joining in a local string lets `path` be the same buffer as one of the parts.
  std::string out;
  if (drive && *drive) {
    out += drive[0];
    out += ':';
  }
  if (dir && *dir) {
    std::string_view d(dir);
    out += d;
    // The last character decides, read GBK-aware: a trail byte 0x5C is not a separator.
    size_t last = 0;
    for (size_t i = 0; i < d.size(); i += GbkCharLength(d, i)) last = i;
    if (!(GbkCharLength(d, last) == 1 && IsPathSeparator(d[last]))) out += '\\';
  }
  if (fname) out += fname;
  if (ext && *ext) {
    if (*ext != '.') out += '.';
    out += ext;
  }
  CopyPart(path, _MAX_PATH, out);
}
