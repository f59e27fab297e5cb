// Program paths and their Linux files.
//
// The program writes paths the Windows way, in GBK: "skins\\skin1\\skin.ini",
// "<program folder>Qorv.ini". Every file function of the platform layer turns
// such a path into a Linux path with ResolveFilePath, by these rules:
//  1. '\\' and '/' are both separators; '\\' becomes '/'. The scan steps over
//     GBK double-byte characters, so a trail byte 0x5C is never a separator.
//  2. The text is GBK and becomes UTF-8, the file system's encoding.
//  3. When that path exists as given, it is the answer.
//  4. Otherwise each component is looked up in turn: the exact name first,
//     then a directory entry equal to it without regard to ASCII case (the
//     data names files in another case than the disk holds them), then an
//     entry whose bytes equal the component's raw GBK bytes. Several entries
//     differing only in case: the first in byte order wins.
//  5. From the first component that cannot be found on, the rest is kept as
//     given (so a file about to be created keeps its new name).
// Relative paths stay relative to the current directory; a trailing
// separator is kept; drive letters are not mapped ("C:" is an ordinary
// component), because the program builds its paths from the module folder,
// which is a Linux path.
//
// In the other direction, names read from the disk (the module path, the
// current directory, found files) reach the program as GBK through
// ToProgramPath.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/wintypes.h"

constexpr int _MAX_PATH = 260;
constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;

constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Rule 1 alone: every separator becomes '/', GBK-aware.
std::string ToSlashSeparators(std::string_view path);

// The Linux path of a program path (rules above); empty for an empty path.
std::string ResolveFilePath(std::string_view path);
inline std::string ResolveFilePath(const char* path) {
  return path ? ResolveFilePath(std::string_view(path)) : std::string();
}

// A name or path from the file system (UTF-8) as program text (GBK). Bytes
// that are not UTF-8 are passed on unchanged.
std::string ToProgramPath(std::string_view native);

// Splits a path into drive ("C:" or empty), directory (with its trailing
// separator), file name and extension (with its dot). Either separator
// counts. Any output may be null; each is cut to its _MAX_ size (minus the
// NUL) without splitting a double-byte character.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

// Joins the parts into `path` (at least _MAX_PATH bytes): a ':' after a
// drive letter, a '\\' after a directory that has no separator at its end, a
// '.' before an extension that has none. Cut at _MAX_PATH - 1 bytes.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
