// Small path helpers of the framework's files: whether a file is there and
// the folder a path lies in.
#pragma once

#include "platform/core/cstring.h"

// True when `path` names an existing file (not a folder).
bool IsExistingFile(const char* path);
// Drive and folder of `path`, with the trailing separator.
CString FolderOfPath(const char* path);
