// Records from other processes' windows: requests and replies.
#include <cstddef>
#include <cstdint>

#include "platform/core/window_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  // Whatever decodes is encoded again, so the encoders also meet field values taken from raw
  // bytes; the result is not compared with the input.
  if (auto request = plat::window_link::DecodeRequest(bytes)) plat::window_link::EncodeRequest(*request);
  if (auto reply = plat::window_link::DecodeReply(bytes)) plat::window_link::EncodeReply(*reply);
  return 0;
}
