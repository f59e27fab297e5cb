// Pictures of web pages: their declared sizes, read before decoding, and
// PNG, JPEG and BMP through their decoders.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/web/page_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  web::PageImageSize(bytes);
  std::string error;
  web::DecodePageImage(bytes, size_t(1) << 20, &error);
  return 0;
}
