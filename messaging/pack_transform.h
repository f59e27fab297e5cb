// CPackTransform: the per-message transform, a compression step then a
// cipher step when encoding, the reverse when decoding. Each step puts a
// 20-byte step head in front of its output,
//   flags | input length | 0 | 0 | payload length   (32-bit little-endian)
// and the decoder undoes each step by what its head says, not by its own
// settings. Built on the stack for one message.
#pragma once

#include "messaging/ozl_buffer.h"
#include "messaging/pack_cipher.h"
#include "messaging/pack_compressor.h"

constexpr UINT OZL_STEP_HEAD_SIZE = 20;

struct OzlStepHead {
  DWORD dwFlags = 0;          // 0: the payload is the input unchanged
  DWORD dwInputLength = 0;    // bytes the step was given
  DWORD dwReserved[2] = {};
  DWORD dwPayloadLength = 0;  // bytes behind the head

  static OzlStepHead Decode(const BYTE* bytes);
  void Encode(BYTE* bytes) const;
};

class CPackTransform {
 public:
  CPackTransform(const BYTE* key, int key_bits, DWORD cipher_flags, DWORD compress_flags);
  virtual ~CPackTransform() = default;

  // OZL_TRANSFORM_ENCODE or OZL_TRANSFORM_DECODE, in place; 1 or 0.
  virtual BOOL Process(COzlBuffer& buffer, int mode);
  virtual BOOL Set(const BYTE* key, int key_bits, DWORD cipher_flags, DWORD compress_flags);
  // Mode bit OZL_DO_ENCODE encodes, else OZL_DO_DECODE decodes, else 0.
  virtual BOOL CompressStep(COzlBuffer& buffer, int mode);
  virtual BOOL CipherStep(COzlBuffer& buffer, int mode);

  // Decoding refuses a message whose plain form would pass `bytes`, without
  // inflating more than that; DecodeOverLimit tells such a refusal apart
  // from a broken message.
  void SetDecodeLimit(UINT bytes) { compressor_.SetInflateLimit(bytes); }
  bool DecodeOverLimit() const { return over_limit_; }

 private:
  const BYTE* key_ = nullptr;  // not owned
  int key_bits_ = 0;
  DWORD cipher_flags_ = 0;
  DWORD compress_flags_ = 0;
  CPackCompressor compressor_;
  CPackCipher cipher_;
  bool over_limit_ = false;
};
