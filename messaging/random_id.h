// Random bytes and random hex ids from fresh UUIDs.
#pragma once

#include "platform/core/cstring.h"

// Fills the buffer with the bytes of as many fresh UUIDs as needed (the last
// one cut). 1, or 0 when a UUID is valid on this computer only; n = 0 is 1.
BOOL GenerateRandomBytes(BYTE* buffer, UINT n);

// An empty text becomes the first 30 hex digits of 32 random bytes (1); a
// non-empty text is left alone (0). The machine id is made this way.
BOOL MakeRandomHexId(CString& text);
