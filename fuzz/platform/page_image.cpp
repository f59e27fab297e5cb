// Pictures of web pages: PNG and JPEG through their decoders.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/web/page_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  web::DecodePageImage(std::span<const uint8_t>(data, size), &error);
  return 0;
}
