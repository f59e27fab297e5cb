// CPackCompressor: the compression step's holder over zlib.
#pragma once

#include "messaging/message_limits.h"
#include "platform/core/wintypes.h"

class CPackCompressor {
 public:
  virtual ~CPackCompressor() = default;

  // 0 without OZL_COMPRESS_ZLIB; with the encode bit compresses, with the
  // decode bit uncompresses, never past the inflate limit. The output is a
  // new[] block the caller deletes.
  BOOL Process(const BYTE* input, UINT input_length, BYTE** output, UINT* output_length,
               DWORD flags);
  void SetInflateLimit(UINT bytes) { inflate_limit_ = bytes; }
  UINT InflateLimit() const { return inflate_limit_; }
  // Whether the last uncompress stopped at the limit.
  bool StoppedAtLimit() const { return stopped_at_limit_; }

 private:
  UINT inflate_limit_ = OZL_MAX_MESSAGE_BYTES;
  bool stopped_at_limit_ = false;
};
