// CRijndael: the AES block cipher of FIPS-197 for 128-, 192- and 256-bit
// keys, and the library's buffer cipher over it (ECB, zero padding, always
// one block more than the whole blocks of the input).
#pragma once

#include <cstdint>

#include "platform/core/wintypes.h"

class CRijndael {
 public:
  static constexpr UINT kBlockSize = 16;

  CRijndael() = default;

  // Expands the key; 0 for a null key or a length other than 128, 192 or
  // 256 bits. The shared S-box and round tables are built on first use.
  BOOL MakeKey(const BYTE* key, int key_bits);
  void EncryptBlock(const BYTE* in, BYTE* out) const;
  void DecryptBlock(const BYTE* in, BYTE* out) const;

  // floor(n / 16) * 16 + 16 for an input of n bytes.
  static UINT CipherLength(UINT n) { return n / kBlockSize * kBlockSize + kBlockSize; }

  // Sets the output length to CipherLength(n) and, when `out` is not null,
  // fills it: the whole input blocks, then a last block of the remaining
  // n mod 16 bytes followed by zeros (16 zeros when n is a multiple of 16).
  void EncryptBuffer(const BYTE* in, UINT n, BYTE* out, UINT* out_length) const;
  // Reports CipherLength(n) and, when `out` is not null, deciphers the whole
  // blocks of the input into its front; a trailing partial block is not
  // touched (the transform refuses such input before it gets here).
  void DecryptBuffer(const BYTE* in, UINT n, BYTE* out, UINT* out_length) const;

  int GetRounds() const { return rounds_; }

  // Whether blocks go through the processor's AES instructions (when it has
  // them); the table code is the same cipher. Tests switch it off to check
  // that both agree.
  static bool UsesHardware();
  static void SetHardwareAllowed(bool allowed);

 private:
  int rounds_ = 0;
  uint32_t encrypt_keys_[60] = {};
  uint32_t decrypt_keys_[60] = {};
};
