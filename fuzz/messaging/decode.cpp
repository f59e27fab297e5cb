// Untrusted transformed message images through the decoding transform and
// the image reader, with both steps' heads under the fuzzer's control.
#include <cstddef>
#include <cstdint>

#include "messaging/message_codec.h"
#include "messaging/pack_transform.h"
#include "messaging/transform_flags.h"

namespace {
const BYTE kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  COzlBuffer buffer;
  buffer.Append(data, UINT(size));
  CPackTransform transform(kKey, 128, OZL_CIPHER_AES, OZL_COMPRESS_ZLIB);
  if (transform.Process(buffer, OZL_TRANSFORM_DECODE)) {
    std::unique_ptr<OzlMsgRecord> record;
    OzlReadMessageImage(buffer.View(), record);
  }
  // The compression step alone, so inflate sees the raw input too.
  COzlBuffer compressed;
  compressed.Append(data, UINT(size));
  transform.CompressStep(compressed, OZL_DO_DECODE);
  return 0;
}
