// File and folder operations on program paths (mapped by ResolveFilePath,
// see paths.h). Failures answer FALSE or INVALID_FILE_ATTRIBUTES and set the
// last error as Windows would.
#pragma once

#include "platform/core/wintypes.h"

struct SECURITY_ATTRIBUTES;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_MORE_DATA = 234;

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_ARCHIVE for a file,
// plus FILE_ATTRIBUTE_READONLY when nobody may write it.
DWORD GetFileAttributes(LPCSTR path);

// Deletes a file (not a folder); a missing file is ERROR_FILE_NOT_FOUND.
BOOL DeleteFile(LPCSTR path);

// Creates one folder (not its parents): ERROR_ALREADY_EXISTS when the name is
// taken, ERROR_PATH_NOT_FOUND when the parent is missing. The security
// attributes are not used.
BOOL CreateDirectory(LPCSTR path, SECURITY_ATTRIBUTES* attributes);

// Removes an empty folder.
BOOL RemoveDirectory(LPCSTR path);

// The Windows error code for a C library errno.
DWORD Win32ErrorFromErrno(int error);

// The spellings some callers use.
inline DWORD GetFileAttributesA(LPCSTR path) { return GetFileAttributes(path); }
inline BOOL DeleteFileA(LPCSTR path) { return DeleteFile(path); }
inline BOOL CreateDirectoryA(LPCSTR path, SECURITY_ATTRIBUTES* attributes) {
  return CreateDirectory(path, attributes);
}
inline BOOL RemoveDirectoryA(LPCSTR path) { return RemoveDirectory(path); }
