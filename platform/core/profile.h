// The private-profile (ini file) functions, with Windows behaviour: names of
// sections and keys compare without regard to case; the first of several
// sections or keys of one name is read; blanks around keys and values are
// trimmed and a value in matching quotes loses them; lines starting with ';'
// are comments; values are GBK bytes, kept as they are. The file name is a
// program path (paths.h); a relative one is taken from the current
// directory. See profile_document.h for how the file is read and edited.
//
// Files are read anew on every call. A file larger than 16 MiB is not read:
// it counts as missing for reads, and writes to it fail with
// ERROR_NOT_ENOUGH_MEMORY, so it is never cut short.
#pragma once

#include "platform/core/files.h"
#include "platform/core/wintypes.h"

// Copies the value, or the default (null for "", trailing blanks removed)
// when the file, section or key is missing (last error
// ERROR_FILE_NOT_FOUND). A value longer than size - 1 bytes is cut there
// (last error ERROR_MORE_DATA) and size - 1 returned; the buffer always ends
// in a NUL. Otherwise the length copied is returned.
// A null section lists the section names, a null key the section's keys:
// each name ends in a NUL and the list in a second one; the count returned
// excludes the last NUL; a list that does not fit is cut, ends in two NULs,
// and size - 2 is returned.
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size,
                              LPCSTR file);

// The value read as Windows reads it: optional sign, then decimal digits or
// 0x (hex), 0o (octal), 0b (binary) digits, up to the first other character;
// no digits gives 0; 32-bit wrap-around. The default when the file,
// section or key is missing or the value is empty.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file);

// Writes key=value into the section, creating the file, the section or the
// key as needed and keeping every other line as it is. A null key deletes
// the section (every section of that name), a null value deletes the key.
// A section or key holding a line break, a key holding '=' or starting with
// '[' or ';', a section holding ']', or a value holding a line break would
// change other entries of the file: such a write is refused
// (ERROR_INVALID_PARAMETER). The file is replaced whole (written beside it,
// then renamed), so a failed write leaves the old file.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// The section's lines as "key=value" strings in the list format above; 0
// for a missing file or section.
DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR file);
// The section names in the list format above.
DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR file);

// The spellings some callers use.
inline DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer,
                                      DWORD size, LPCSTR file) {
  return GetPrivateProfileString(section, key, default_value, buffer, size, file);
}
inline UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file) {
  return GetPrivateProfileInt(section, key, default_value, file);
}
inline BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  return WritePrivateProfileString(section, key, value, file);
}
