// CPackCompressor: the compression step's holder over zlib.
#pragma once

#include "platform/core/wintypes.h"

class CPackCompressor {
 public:
  virtual ~CPackCompressor() = default;

  // 0 without OZL_COMPRESS_ZLIB; with the encode bit compresses, with the
  // decode bit uncompresses. The output is a new[] block the caller deletes.
  BOOL Process(const BYTE* input, UINT input_length, BYTE** output, UINT* output_length,
               DWORD flags);
};
