/*
 * Sends a buffer to zlib compression or decompression by its flag bits, encoding when both are
 * set. Only a decode updates the mark for stopping at the limit.
 */
#include "messaging/pack_compressor.h"

#include "messaging/transform_flags.h"
#include "messaging/zlib_streams.h"

BOOL CPackCompressor::Process(const BYTE* input, UINT input_length, BYTE** output,
                              UINT* output_length, DWORD flags) {
  if (!(flags & OZL_COMPRESS_ZLIB)) return FALSE;
  if (flags & OZL_DO_ENCODE) return CompressBuffer(input, input_length, output, output_length);
  if (flags & OZL_DO_DECODE) return UncompressBuffer(input, input_length, output, output_length, inflate_limit_, &stopped_at_limit_);
  return FALSE;
}
