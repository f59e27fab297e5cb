/*
 * Runs zlib between a memory block and a growing byte array through two small stream adapters. The
 * buffer functions call the array functions, which set up a reader and a writer and hand them to
 * the stream functions; the finished array is then copied to a new[] block. Each stream function
 * reads a chunk, drains zlib's output for it and repeats until the reader has nothing more. A
 * failed call may leave partial output in the array, so its content counts only on success.
 */
#include "messaging/zlib_streams.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "messaging/message_limits.h"

namespace {

// The uncompressed side has the larger chunk in both directions; those buffers go on the heap, the
// 4096-byte ones on the stack.
constexpr ULONG kDeflateInputChunk = 32768;
constexpr ULONG kDeflateOutputChunk = 4096;
constexpr ULONG kInflateInputChunk = 4096;
constexpr ULONG kInflateOutputChunk = 32768;

// A short write is a failure; a zero count succeeds without touching the stream.
bool WriteAll(ISequentialStream* output, const BYTE* bytes, ULONG count) {
  if (count == 0) return true;
  ULONG written = 0;
  return output->Write(bytes, count, &written) == S_OK && written == count;
}

}  // namespace

HRESULT CMemReadStream::Read(void* buffer, ULONG count, ULONG* read) {
  // position_ never passes length_, so the subtraction cannot wrap. At the end n is 0 and the
  // result is still S_OK, which is why the loops below also test for a zero count.
  ULONG n = std::min(count, length_ - position_);
  if (n) std::memcpy(buffer, block_ + position_, n);
  position_ += n;
  if (!read) return S_FALSE;
  *read = n;
  return S_OK;
}

HRESULT CArrayWriteStream::Write(const void* buffer, ULONG count, ULONG* written) {
  // Added in 64 bits so a wrapped sum cannot slip under the limit, which is there because the
  // array size is an int.
  uint64_t end = uint64_t(position_) + count;
  if (end > uint64_t(INT32_MAX)) return E_ACCESSDENIED;
  // The array only grows and writing starts at 0, so one that was already longer would keep its
  // old tail.
  if (end > ULONG(array_->GetSize())) array_->SetSize(int(end));
  if (count) std::memcpy(array_->GetData() + position_, buffer, count);
  position_ = ULONG(end);
  if (written) *written = count;
  return S_OK;
}

BOOL ZlibCompressStream(ISequentialStream* output, ISequentialStream* input) {
  z_stream stream{};
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return FALSE;
  auto in = std::make_unique<BYTE[]>(kDeflateInputChunk);
  BYTE out[kDeflateOutputChunk];
  bool ok = true;
  for (;;) {
    ULONG got = 0;
    if (input->Read(in.get(), kDeflateInputChunk, &got) != S_OK || got == 0) break;
    stream.next_in = in.get();
    stream.avail_in = got;
    // Flush each chunk whole; repeat while zlib fills the output buffer.
    do {
      stream.next_out = out;
      stream.avail_out = kDeflateOutputChunk;
      // A sync flush brings out everything read so far. Output of exactly 4096 bytes leaves
      // avail_out at 0 and causes one more call, which may find nothing to do.
      int result = deflate(&stream, Z_SYNC_FLUSH);
      if (result != Z_OK) {
        ok = result == Z_BUF_ERROR;  // nothing left to flush
        break;
      }
      if (!WriteAll(output, out, kDeflateOutputChunk - stream.avail_out)) {
        ok = false;
        break;
      }
    } while (stream.avail_out == 0);
    if (!ok) break;
  }
  deflateEnd(&stream);
  return ok;
}

BOOL ZlibUncompressStream(ISequentialStream* output, ISequentialStream* input, uint64_t max_output,
                          bool* over_limit) {
  if (over_limit) *over_limit = false;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return FALSE;
  BYTE in[kInflateInputChunk];
  auto out = std::make_unique<BYTE[]>(kInflateOutputChunk);
  uint64_t total = 0;
  bool ok = true, ended = false;
  while (ok && !ended) {
    ULONG got = 0;
    // Running out of input is not an error, since the compressor's streams never reach
    // Z_STREAM_END.
    if (input->Read(in, kInflateInputChunk, &got) != S_OK || got == 0) break;
    stream.next_in = in;
    stream.avail_in = got;
    do {
      stream.next_out = out.get();
      stream.avail_out = kInflateOutputChunk;
      int result = inflate(&stream, Z_SYNC_FLUSH);
      if (result == Z_BUF_ERROR) break;  // no progress possible: the chunk is used up
      if (result != Z_OK && result != Z_STREAM_END) {
        ok = false;  // corrupt data or a preset dictionary we do not have
        break;
      }
      ULONG produced = kInflateOutputChunk - stream.avail_out;
      total += produced;
      // The output of the call that reports the stream's end is kept too.
      if (total > max_output) {
        if (over_limit) *over_limit = true;
        ok = false;
        break;
      }
      if (!WriteAll(output, out.get(), produced)) {
        ok = false;
        break;
      }
      if (result == Z_STREAM_END) {
        ended = true;
        break;
      }
    } while (stream.avail_out == 0 || stream.avail_in > 0);
  }
  inflateEnd(&stream);
  return ok;
}

BOOL CompressToArray(CByteArray& array, const BYTE* input, UINT length) {
  CMemReadStream reader(input, length);
  CArrayWriteStream writer(&array);
  return ZlibCompressStream(&writer, &reader) && array.GetSize() > 0;
}

BOOL UncompressToArray(CByteArray& array, const BYTE* input, UINT length, uint64_t max_output,
                       bool* over_limit) {
  CMemReadStream reader(input, length);
  CArrayWriteStream writer(&array);
  return ZlibUncompressStream(&writer, &reader, max_output, over_limit) && array.GetSize() > 0;
}

namespace {

BOOL CopyOut(const CByteArray& array, BYTE** output, UINT* output_length) {
  *output = new BYTE[size_t(array.GetSize())];
  std::memcpy(*output, array.GetData(), size_t(array.GetSize()));
  *output_length = UINT(array.GetSize());
  return TRUE;
}

}  // namespace

BOOL CompressBuffer(const BYTE* input, UINT length, BYTE** output, UINT* output_length) {
  CByteArray array;
  if (!output || !output_length || !CompressToArray(array, input, length)) return FALSE;
  return CopyOut(array, output, output_length);
}

BOOL UncompressBuffer(const BYTE* input, UINT length, BYTE** output, UINT* output_length,
                      uint64_t max_output, bool* over_limit) {
  CByteArray array;
  // Cleared here as well, because a null output pointer returns before the stream function would
  // do it.
  if (over_limit) *over_limit = false;
  if (!output || !output_length || !UncompressToArray(array, input, length, max_output, over_limit)) return FALSE;
  return CopyOut(array, output, output_length);
}
