// Windows icons: the first image of the directory, stored either as a DIB
// with its AND mask or as a PNG.
#include "engine/codec/codecs.h"
#include "platform/core/le_bytes.h"

bool DecodeIco(std::span<const uint8_t> bytes, DecodedImageData& out) {
  if (bytes.size() < 6 + 16 || LoadLe16(bytes, 0) != 0 || LoadLe16(bytes, 2) != 1 || LoadLe16(bytes, 4) == 0)
    return false;
  const uint32_t size = LoadLe32(bytes, 6 + 8);
  const uint32_t offset = LoadLe32(bytes, 6 + 12);
  if (offset >= bytes.size() || size > bytes.size() - offset) return false;
  const auto image = bytes.subspan(offset, size);
  if (image.size() >= 8 && image[0] == 0x89 && image[1] == 'P' && image[2] == 'N' && image[3] == 'G')
    return DecodePng(image, out);
  return DecodeDib(image, out, true);
}
