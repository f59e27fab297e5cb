/*
 * Carries out Win32 file calls with POSIX ones. Each path goes through Native, an empty result is
 * refused before any system call, and a failing errno is translated by Win32ErrorFromErrno and
 * stored as the last error.
 */
#include "platform/core/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/core/paths.h"

namespace {

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// A path whose last component is empty ("dir\\") names the folder itself.
std::string Native(LPCSTR path) {
  // The loop stops at one character, so the root "/" is not stripped to nothing.
  std::string native = ResolveFilePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

}  // namespace

DWORD Win32ErrorFromErrno(int error) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
    case EBUSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
    case EINVAL: return ERROR_INVALID_PARAMETER;
    // An errno without its own case is still reported as a failure, never as ERROR_SUCCESS.
    default: return ERROR_ACCESS_DENIED;
  }
}

DWORD GetFileAttributes(LPCSTR path) {
  std::string native = Native(path);
  struct stat st;
  if (native.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (stat(native.c_str(), &st) != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Judged by the mode bits alone: one write bit for owner, group or others is enough to clear the
  // flag, whoever is asking.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

BOOL DeleteFile(LPCSTR path) {
  std::string native = Native(path);
  if (native.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  struct stat st;
  // lstat does not follow links, so a link to a folder is not refused and the link itself is
  // deleted.
  if (lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (unlink(native.c_str()) != 0) return Fail(Win32ErrorFromErrno(errno));
  return TRUE;
}

BOOL CreateDirectory(LPCSTR path, SECURITY_ATTRIBUTES*) {
  std::string native = Native(path);
  if (native.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (mkdir(native.c_str(), 0755) != 0) {
    // For mkdir ENOENT means a missing parent, while the general table would call it a missing
    // file.
    return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
  }
  return TRUE;
}

BOOL RemoveDirectory(LPCSTR path) {
  std::string native = Native(path);
  if (native.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (rmdir(native.c_str()) != 0) {
    // Caught before the general table, which turns ENOTEMPTY into ERROR_ACCESS_DENIED.
    return Fail(errno == ENOTEMPTY ? ERROR_DIR_NOT_EMPTY : Win32ErrorFromErrno(errno));
  }
  return TRUE;
}
