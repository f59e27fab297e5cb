/*
 * Lists files by pattern the way the Win32 find calls do. FindFirstFile splits off the last path
 * component, collects every match at once through FindMatching or FindOne, and keeps the list in a
 * FindState registered in g_searches. FindNextFile then only steps through that list, so later
 * changes in the folder do not show, and FindClose drops it. The mutex guards the registry and the
 * position in each list.
 */
#include "platform/core/find_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/files.h"
#include "platform/core/gbk.h"
#include "platform/core/paths.h"

namespace {

// The result list of one search; `next` is the index of the entry FindNextFile gives out next.
struct FindState {
  std::vector<WIN32_FIND_DATA> matches;
  size_t next = 0;
};

// Live searches by handle, so a stale or foreign handle is refused.
std::mutex g_searches_mutex;
// The key is the address of the FindState that the entry owns, so it stays unique while the search
// is open.
std::map<HANDLE, std::unique_ptr<FindState>> g_searches;

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Splits the text so that '?' takes a double-byte character whole. The pieces are views into
// `text`, which must outlive them.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < text.size();) {
    size_t n = GbkCharLength(text, i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

bool SameCharacter(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() == 1) return AsciiUpper(a[0]) == AsciiUpper(b[0]);
  return a == b;
}

// Greedy match with one backtrack point per '*'.
bool Match(std::string_view pattern, std::string_view name) {
  auto p = Characters(pattern);
  auto n = Characters(name);
  size_t pi = 0, ni = 0;
  size_t star = std::string_view::npos, star_name = 0;
  // For "a*b" and "aXbYb", 'a' matches and '*' is noted with star_name 1. X fails, so '*' takes
  // it; 'b' matches, but Y is left over, so the match falls back and '*' grows to "XbY". The last
  // 'b' then ends both texts.
  while (ni < n.size()) {
    if (pi < p.size() && p[pi] == "*") {
      star = pi++;
      star_name = ni;
    } else if (pi < p.size() && (p[pi] == "?" || SameCharacter(p[pi], n[ni]))) {
      ++pi;
      ++ni;
    } else if (star != std::string_view::npos) {
      // Lets the latest '*' take one more character and tries the rest of the pattern again behind
      // it. Earlier stars need no second try, as the latest can take up whatever they would.
      pi = star + 1;
      ni = ++star_name;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == "*") ++pi;
  // The name is used up; trailing stars may match nothing, but any other pattern character left
  // over is a mismatch.
  return pi == p.size();
}

bool HasWildcards(std::string_view text) {
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) {
    if (text[i] == '*' || text[i] == '?') return true;
  }
  return false;
}

FILETIME ToFileTime(const timespec& t) {
  constexpr uint64_t kSecondsFrom1601To1970 = 11644473600ull;
  // Counts 100-nanosecond ticks from 1601: 1 second and 500 nanoseconds after the 1970 epoch give
  // 11644473601 * 10000000 + 5 = 116444736010000005. The 64-bit value is then split into its low
  // and high halves.
  uint64_t ticks = (uint64_t(t.tv_sec) + kSecondsFrom1601To1970) * 10000000ull + uint64_t(t.tv_nsec) / 100;
  return FILETIME{DWORD(ticks), DWORD(ticks >> 32)};
}

bool Describe(const std::string& native, std::string_view program_name, WIN32_FIND_DATA& out) {
  struct stat st;
  // A name of MAX_PATH bytes or more would leave no room for its NUL. stat follows links, so a
  // link whose target is missing is left out of the results.
  if (program_name.size() >= MAX_PATH || stat(native.c_str(), &st) != 0) return false;
  // Clearing the record also supplies the NUL behind the name, as the memcpy below copies only the
  // name's own bytes.
  out = WIN32_FIND_DATA{};
  out.dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) out.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
  out.nFileSizeLow = DWORD(size);
  out.nFileSizeHigh = DWORD(size >> 32);
  // st_ctim is the time of the last status change, used here in place of a creation time.
  out.ftCreationTime = ToFileTime(st.st_ctim);
  out.ftLastAccessTime = ToFileTime(st.st_atim);
  out.ftLastWriteTime = ToFileTime(st.st_mtim);
  std::memcpy(out.cFileName, program_name.data(), program_name.size());
  return true;
}

int OrderRank(std::string_view name) { return name == "." ? 0 : name == ".." ? 1 : 2; }

// Puts "." and ".." first and the rest in order without regard to ASCII case. Comparing as
// unsigned char places bytes from 0x80 up after ASCII.
bool NameOrder(const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
  std::string_view x(a.cFileName), y(b.cFileName);
  if (OrderRank(x) != OrderRank(y)) return OrderRank(x) < OrderRank(y);
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
    return static_cast<unsigned char>(AsciiUpper(l)) < static_cast<unsigned char>(AsciiUpper(r));
  });
}

std::vector<WIN32_FIND_DATA> FindOne(const std::string& path) {
  std::vector<WIN32_FIND_DATA> out;
  std::string native = ResolveFilePath(path);
  // The reported name comes from the resolved path, not from the caller's spelling. Without a
  // slash, rfind gives npos, and npos + 1 wraps to 0, which takes the whole text.
  std::string name = ToProgramPath(native.substr(native.rfind('/') + 1));
  WIN32_FIND_DATA data;
  if (Describe(native, name, data)) out.push_back(data);
  return out;
}

std::vector<WIN32_FIND_DATA> FindMatching(const std::string& folder, std::string_view pattern, bool& folder_found) {
  std::vector<WIN32_FIND_DATA> out;
  std::string native = folder.empty() ? std::string(".") : ResolveFilePath(folder);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(native.c_str()), closedir);
  // Lets the caller tell a folder that cannot be opened from one without matches, which get
  // different error codes.
  folder_found = dir != nullptr;
  if (!dir) return out;
  if (native.back() != '/') native += '/';
  while (dirent* entry = readdir(dir.get())) {
    std::string name = ToProgramPath(entry->d_name);
    if (!MatchesFilePattern(std::string(pattern).c_str(), name.c_str())) continue;
    WIN32_FIND_DATA data;
    // The raw directory entry is used to reach the file, while the converted name is what was
    // matched and is reported.
    if (Describe(native + entry->d_name, name, data)) out.push_back(data);
  }
  std::sort(out.begin(), out.end(), NameOrder);
  return out;
}

}  // namespace

bool MatchesFilePattern(const char* pattern, const char* name) {
  if (!pattern || !name) return false;
  std::string_view p(pattern), n(name);
  if (p == "*.*") return true;
  if (Match(p, n)) return true;
  // A trailing ".*" also fits a name without a dot: "read.*" is tried as "read" and so finds
  // "read", but not "readme".
  return p.size() >= 2 && p.substr(p.size() - 2) == ".*" && n.find('.') == std::string_view::npos &&
         Match(p.substr(0, p.size() - 2), n);
}

HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data) {
  if (!pattern || !*pattern || !data) {
    SetLastError(!data ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string path = ToSlashSeparators(pattern);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string last = slash == std::string::npos ? path : path.substr(slash + 1);

  auto state = std::make_unique<FindState>();
  // Only the last component is tested for wildcards.
  if (HasWildcards(last)) {
    bool folder_found = false;
    state->matches = FindMatching(folder, last, folder_found);
    if (!folder_found) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  } else {
    state->matches = FindOne(path);
  }
  if (state->matches.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = state->matches[0];
  // Entry 0 has just been handed to the caller.
  state->next = 1;
  // Taken before the move, which leaves `state` null; the object itself keeps its address inside
  // the map.
  HANDLE handle = state.get();
  std::lock_guard<std::mutex> lock(g_searches_mutex);
  g_searches.emplace(handle, std::move(state));
  SetLastError(ERROR_SUCCESS);
  return handle;
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data) {
  // Held through the copy as well, so FindClose on another thread cannot free the list meanwhile.
  std::lock_guard<std::mutex> lock(g_searches_mutex);
  auto it = g_searches.find(find);
  if (it == g_searches.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  FindState& state = *it->second;
  if (state.next >= state.matches.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  // Checked before `next` moves on, so a call with null data skips no entry.
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *data = state.matches[state.next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  // Declared outside the locked block, so the list is freed only after the mutex is released.
  std::unique_ptr<FindState> state;
  {
    std::lock_guard<std::mutex> lock(g_searches_mutex);
    auto it = g_searches.find(find);
    if (it == g_searches.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    state = std::move(it->second);
    g_searches.erase(it);
  }
  return TRUE;
}
