// Folder and file lookups of the library.
#pragma once

#include "platform/core/cstring.h"

// Drive and directory of the running program's file, ending in a separator;
// returns 1.
BOOL OzlGetModuleDir(CString& out);
// 1 when FindFirstFile finds the path and its first match is a folder
// (as_folder 1) or not a folder (as_folder 0).
BOOL OzlPathExists(const char* path, BOOL as_folder);
