// Flags of the message transform. A step adds OZL_DO_ENCODE or
// OZL_DO_DECODE to its flags when it calls its holder.
#pragma once

#include "platform/core/wintypes.h"

constexpr DWORD OZL_CIPHER_AES = 0x100;
constexpr DWORD OZL_COMPRESS_ZLIB = 0x400;
constexpr DWORD OZL_DO_ENCODE = 0x1;
constexpr DWORD OZL_DO_DECODE = 0x2;

// CPackTransform::Process modes.
constexpr int OZL_TRANSFORM_ENCODE = 1;
constexpr int OZL_TRANSFORM_DECODE = 2;
