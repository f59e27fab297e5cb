// Sequential streams between memory and zlib: the compressor reads its input
// from a memory block and writes its output to a growing byte array, through
// fixed chunks, so memory does not grow beyond the output.
#pragma once

#include <cstdint>

#include "messaging/message_limits.h"
#include "platform/core/collections.h"
#include "platform/core/wintypes.h"

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_ACCESSDENIED = HRESULT(0x80070005u);

// The read/write half of COM's ISequentialStream; the adapters live on the
// stack for one call, so they carry no reference count.
class ISequentialStream {
 public:
  virtual ~ISequentialStream() = default;
  virtual HRESULT Read(void* buffer, ULONG count, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG count, ULONG* written) = 0;
};

class CMemReadStream : public ISequentialStream {
 public:
  CMemReadStream(const BYTE* block, ULONG length) : block_(block), length_(length) {}
  // Copies min(count, what is left); S_OK with a count pointer, else S_FALSE.
  HRESULT Read(void* buffer, ULONG count, ULONG* read) override;
  HRESULT Write(const void*, ULONG, ULONG*) override { return E_ACCESSDENIED; }

 private:
  const BYTE* block_;
  ULONG length_;
  ULONG position_ = 0;
};

class CArrayWriteStream : public ISequentialStream {
 public:
  explicit CArrayWriteStream(CByteArray* array) : array_(array) {}
  HRESULT Read(void*, ULONG, ULONG*) override { return E_ACCESSDENIED; }
  // Grows the array as needed and copies the bytes at the write position.
  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override;

 private:
  CByteArray* array_;
  ULONG position_ = 0;
};

// Sync-flushed deflate of the whole input stream at the default level: the
// zlib header and the flushed blocks, never finished with Z_FINISH (no final
// block, no Adler-32 trailer). 1 on success.
BOOL ZlibCompressStream(ISequentialStream* output, ISequentialStream* input);
// Inflates such a stream (or one the peer finished). 0 for corrupt data or
// output beyond `max_output`: inflating stops there, so a small stream that
// would inflate to far more costs no more than the cap (`over_limit` then
// says so).
BOOL ZlibUncompressStream(ISequentialStream* output, ISequentialStream* input,
                          uint64_t max_output = OZL_MAX_MESSAGE_BYTES, bool* over_limit = nullptr);

// Success is a non-empty array.
BOOL CompressToArray(CByteArray& array, const BYTE* input, UINT length);
BOOL UncompressToArray(CByteArray& array, const BYTE* input, UINT length,
                       uint64_t max_output = OZL_MAX_MESSAGE_BYTES, bool* over_limit = nullptr);
// The result as a new[] block the caller deletes.
BOOL CompressBuffer(const BYTE* input, UINT length, BYTE** output, UINT* output_length);
BOOL UncompressBuffer(const BYTE* input, UINT length, BYTE** output, UINT* output_length,
                      uint64_t max_output = OZL_MAX_MESSAGE_BYTES, bool* over_limit = nullptr);
