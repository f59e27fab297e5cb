// Listing a folder: FindFirstFile, FindNextFile, FindClose.
//
// The pattern is a program path (see paths.h) whose last component may hold
// the wildcards '*' (any run of characters) and '?' (one character, a GBK
// double-byte character counting as one), matched without regard to ASCII
// case; "*.*" matches every name, and "x.*" also matches "x". A last
// component without wildcards finds that one file or folder; a trailing
// separator finds the folder itself. A "*" listing includes "." and "..".
// Matches come in name order ("." and ".." first, then by upper-cased bytes,
// as NTFS returns them), read once by FindFirstFile. Names reach the program
// as GBK; a name of MAX_PATH bytes or more is skipped.
#pragma once

#include "platform/core/wintypes.h"

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

struct WIN32_FIND_DATA {
  DWORD dwFileAttributes = 0;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh = 0;
  DWORD nFileSizeLow = 0;
  DWORD dwReserved0 = 0;
  DWORD dwReserved1 = 0;
  char cFileName[MAX_PATH] = {};
  char cAlternateFileName[14] = {};
};
using WIN32_FIND_DATAA = WIN32_FIND_DATA;
using LPWIN32_FIND_DATA = WIN32_FIND_DATA*;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches, or
// ERROR_PATH_NOT_FOUND when the folder is missing.
HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data);
// FALSE with ERROR_NO_MORE_FILES after the last match.
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
// A handle that FindFirstFile did not give, or one already closed, is
// refused with ERROR_INVALID_HANDLE.
BOOL FindClose(HANDLE find);

// True when `name` matches the wildcard `pattern` by the rules above.
bool MatchesFilePattern(const char* pattern, const char* name);

inline HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATA* data) { return FindFirstFile(pattern, data); }
inline BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATA* data) { return FindNextFile(find, data); }
