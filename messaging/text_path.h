// Text and path helpers of the library, also called by other subsystems.
#pragma once

#include "platform/core/cstring.h"

// Nothing when either is null; length -1 copies the whole zero-terminated
// source, any other length copies as strncpy does.
void OzlStrCopy(char* destination, const char* source, int length);

// Parts of a path for OzlSplitPath's mask, joined in this order.
constexpr int OZL_PATH_DRIVE = 1;
constexpr int OZL_PATH_DIR = 2;
constexpr int OZL_PATH_NAME = 4;
constexpr int OZL_PATH_EXT = 8;

// Splits a path with _splitpath (the directory keeps its trailing
// separator, the extension its dot) and sets `out` to the parts the mask
// chooses, in the order drive, directory, name, extension.
void OzlSplitPath(const char* path, int mask, CString& out);

// Appends each byte as two lower-case hex digits; nothing for count <= 0.
void OzlBytesToHex(const BYTE* bytes, int count, CString& text);

// floor(log2 n), 0 below 2; and 2 to the power n, 1 below 1.
int IntLog2(UINT n);
UINT IntPow2(int n);
