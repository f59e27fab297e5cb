/*
 * Answers where the program, its working folder, its temporary files and its system folder are,
 * from /proc, getcwd and environment variables. Native paths pass through ToProgramPath before
 * they are measured or copied, so lengths count program-text bytes. Three of the queries finish in
 * CopyOrNeed; GetModuleFileName does its own copying because it cuts a long path instead of asking
 * for room.
 */
#include "platform/core/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/gbk.h"
#include "platform/core/paths.h"

namespace {

// A variable set to the empty string counts as unset, so GetTempPath can call back() on the
// result.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return (value && *value) ? std::string(value) : fallback;
}

std::string ExecutablePath() {
  std::string path(4096, '\0');
  // readlink writes no NUL; its count alone gives the length.
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return {};
  path.resize(size_t(n));
  return path;
}

// Answer convention of the folder queries: the length copied, or the size
// needed (NUL included) when the buffer is too small.
DWORD CopyOrNeed(const std::string& text, LPSTR buffer, DWORD size) {
  // For "/tmp/", a size of 5 answers 6 and copies nothing, while a size of 6 copies and answers 5.
  if (!buffer || size < text.size() + 1) return DWORD(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return DWORD(text.size());
}

// Makes each parent first: "/a/b" gives mkdir "/a", then "/a/b". Results are ignored, since a
// prefix that already exists fails harmlessly.
void MakeFolders(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') mkdir(path.substr(0, pos).c_str(), 0755);
  }
}

}  // namespace

DWORD GetModuleFileName(HMODULE, LPSTR buffer, DWORD size) {
  std::string path = ExecutablePath();
  if (path.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  std::string folder = EnvOr("MJ_MODULE_DIR", "");
  if (!folder.empty()) {
    if (folder.back() != '/') folder += '/';
    path = folder + path.substr(path.rfind('/') + 1);
  }
  path = ToProgramPath(path);
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() + 1 > size) {
    // With size 5, three single bytes and a double-byte character are cut to 3 bytes, not 4, and
    // the answer is still 5.
    size_t n = GbkCutLength(path, size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return DWORD(path.size());
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buffer) {
  std::string path(4096, '\0');
  if (!getcwd(path.data(), path.size())) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  path.resize(std::strlen(path.c_str()));
  return CopyOrNeed(ToProgramPath(path), buffer, size);
}

BOOL SetCurrentDirectory(LPCSTR path) {
  std::string native = ResolveFilePath(path);
  if (native.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (chdir(native.c_str()) != 0) {
    SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : errno == ENOENT ? ERROR_FILE_NOT_FOUND
                                                                         : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

DWORD GetTempPath(DWORD size, LPSTR buffer) {
  std::string path = EnvOr("TMPDIR", "/tmp");
  if (path.back() != '/') path += '/';
  return CopyOrNeed(ToProgramPath(path), buffer, size);
}

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
  std::string path = EnvOr("MJ_SYSTEM_DIR", "");
  if (path.empty()) {
    std::string config = EnvOr("XDG_CONFIG_HOME", "");
    if (config.empty()) {
      std::string home = EnvOr("HOME", "");
      config = home.empty() ? "/tmp" : home + "/.config";
    }
    path = config + "/qiruvo/system";
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Runs even when the caller only asks for the size.
  MakeFolders(path);
  return CopyOrNeed(ToProgramPath(path), buffer, size);
}
