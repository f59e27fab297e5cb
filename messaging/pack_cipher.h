// CPackCipher: the cipher step's holder; keys a fresh CRijndael per call.
// Also deciphers the hall's messages in the game frame.
#pragma once

#include "platform/core/wintypes.h"

class CPackCipher {
 public:
  virtual ~CPackCipher() = default;

  // 0 without OZL_CIPHER_AES in the flags, for a bad key, or without an
  // encode or decode bit. A null output asks for the output length only.
  BOOL Process(const BYTE* key, int key_bits, const BYTE* input, UINT input_length, BYTE* output,
               UINT* output_length, DWORD flags);
};
