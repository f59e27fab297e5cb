// Clearing runs of 32-bit words, used where the dynamic arrays grow.
#pragma once

#include <cstdint>

#include "platform/core/wintypes.h"

// Sets n consecutive words at `words` to 0; answers 0. Nothing for n below 1.
int32_t ZeroDwords(DWORD* words, int32_t n);
