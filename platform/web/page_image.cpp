/*
 * Reads the size a JPEG, PNG or BMP declares in its first bytes, and decodes whole pictures into
 * opaque pixels. DecodePageImage sends data that starts like a JPEG to libjpeg and everything else
 * to the platform's reader; both ways check the declared size before decoding pixels.
 * PageImageSize needs only the start of the data, so it can be asked again as more bytes arrive.
 * libjpeg reports errors by a jump, which decides where the JPEG buffers live.
 */
#include "platform/web/page_image.h"

// Before jpeglib.h, which defines TRUE and FALSE as macros.
#include "platform/gdi/picture_file.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include "platform/core/le_bytes.h"

namespace web {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kPngSizeAt = 16;        // width and height of the IHDR chunk, big-endian
constexpr size_t kBmpInfoAt = 14;        // the info header, after the file header
constexpr uint32_t kBmpCoreHeader = 12;  // the oldest info header: 16-bit sides
constexpr uint8_t kJpegMarker = 0xFF;

// Each byte is widened before its shift: a first byte of 0x80 or more, shifted by 24 as a plain
// int, would reach the sign bit.
uint32_t LoadBe32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t LoadBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

bool IsJpeg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Start-of-frame markers carry the size; the others of C0-CF do not.
bool IsStartOfFrame(uint8_t marker) {
  // C4 holds Huffman tables, C8 is reserved and CC sets arithmetic coding conditions.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<ImageSize> JpegSize(std::span<const uint8_t> head) {
  // Starts after the two-byte start-of-image marker and hops from segment to segment until a frame
  // header turns up. Running out of bytes gives nullopt, the same as for a malformed file.
  size_t at = 2;
  while (at + 4 <= head.size()) {
    if (head[at] != kJpegMarker) return std::nullopt;  // not where a segment should start
    const uint8_t marker = head[at + 1];
    if (marker == kJpegMarker) {  // fill byte
      // Moves by one byte only, so that the second FF can be the lead byte of the real marker.
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {  // no length follows
      at += 2;
      continue;
    }
    const size_t length = LoadBe16(&head[at + 2]);
    // The length counts its own two bytes, so a smaller value is malformed.
    if (length < 2) return std::nullopt;
    if (IsStartOfFrame(marker)) {
      if (at + 9 > head.size()) return std::nullopt;
      // After the marker, the length and one byte of sample precision come the height at offset 5
      // and the width at 7, which is why 9 bytes are needed.
      return ImageSize{LoadBe16(&head[at + 7]), LoadBe16(&head[at + 5])};
    }
    // The length leaves out the two marker bytes: a segment at 2 with length 16 is followed by one
    // at 20.
    at += 2 + length;
  }
  return std::nullopt;
}

uint32_t OverWhite(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  // Adding 127 rounds to the nearest value. Black at alpha 128 gives (0 + 255 * 127 + 127) / 255 =
  // 127; alpha 255 keeps the colour and alpha 0 gives 255.
  auto mix = [a](uint8_t c) { return uint32_t((c * a + 255 * (255 - a) + 127) / 255); };
  return mix(r) << 16 | mix(g) << 8 | mix(b);
}

bool Fits(ImageSize size, size_t max_pixels, std::string* error) {
  // The product is computed only once both sides are at most 4096, so it stays within 16777216.
  if (size.width > kMaxImageSide || size.height > kMaxImageSide ||
      size_t(size.width) * size_t(size.height) > max_pixels) {
    *error = "image too large: " + std::to_string(size.width) + "x" + std::to_string(size.height);
    return false;
  }
  return true;
}

// BMP and PNG through the platform's one picture reader, once their
// headers have shown that they fit.
std::optional<PageImage> DecodePicture(std::span<const uint8_t> bytes, size_t max_pixels, std::string* error) {
  std::optional<ImageSize> declared = PageImageSize(bytes);
  if (!declared) {
    *error = "not a PNG, JPEG or BMP image";
    return std::nullopt;
  }
  if (!Fits(*declared, max_pixels, error)) return std::nullopt;
  std::optional<gdi::Picture> picture = gdi::DecodePicture(bytes, error);
  if (!picture) return std::nullopt;
  // Checked again on what the reader returned, in case it differs from the size read out of the
  // header.
  if (!Fits(ImageSize{picture->width, picture->height}, max_pixels, error)) return std::nullopt;
  PageImage out;
  out.width = picture->width;
  out.height = picture->height;
  out.pixels.resize(picture->argb.size());
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint32_t p = picture->argb[i];
    // The top byte of each source pixel is its alpha; OverWhite uses it up and leaves that byte 0.
    out.pixels[i] = OverWhite(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24));
  }
  return out;
}

struct JpegError {
  // Must stay the first member: OnJpegError casts libjpeg's pointer to it back to the whole
  // JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->message);
  // libjpeg does not expect error_exit to return. The message is formatted before the jump, while
  // the error's details are still at hand.
  std::longjmp(error->jump, 1);
}

// Only plain data lives across the jump: the caller owns the buffers.
bool DecodeJpegInto(std::span<const uint8_t> bytes, size_t max_pixels, PageImage* out, std::vector<uint8_t>* row,
                    JpegError* error) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&error->manager);
  // The handler and the jump target are both in place before jpeg_create_decompress, which can
  // already report an error.
  error->manager.error_exit = OnJpegError;
  // Zero on the first pass; any later libjpeg error comes back here with 1 and the message already
  // filled in.
  if (setjmp(error->jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (info.image_width > kMaxImageSide || info.image_height > kMaxImageSide ||
      size_t(info.image_width) * info.image_height > max_pixels) {
    // Written where libjpeg's own messages go, so the caller reports both kinds of failure alike.
    std::snprintf(error->message, sizeof error->message, "image too large: %ux%u", info.image_width,
                  info.image_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Set after jpeg_read_header, which picks defaults, and before decompression starts. Three bytes
  // a pixel is what the row buffer and the loop below count on.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out->width = int(info.output_width);
  out->height = int(info.output_height);
  out->pixels.resize(size_t(out->width) * size_t(out->height));
  row->resize(size_t(out->width) * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row->data()};
    // Taken before the read, which moves output_scanline on.
    size_t y = info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    for (int x = 0; x < out->width; ++x) {
      const uint8_t* p = &(*row)[size_t(x) * 3];
      out->pixels[y * size_t(out->width) + size_t(x)] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

std::optional<ImageSize> PageImageSize(std::span<const uint8_t> head) {
  if (IsJpeg(head)) return JpegSize(head);
  // Both sides end at byte 24, so a shorter head gives no answer yet.
  if (head.size() >= kPngSizeAt + 8 && std::equal(std::begin(kPngSignature), std::end(kPngSignature), head.begin())) {
    const uint32_t width = LoadBe32(&head[kPngSizeAt]), height = LoadBe32(&head[kPngSizeAt + 4]);
    // Beyond any side a decoder takes; reported as the largest, which no budget fits.
    return ImageSize{int(std::min<uint32_t>(width, INT32_MAX)), int(std::min<uint32_t>(height, INT32_MAX))};
  }
  if (head.size() >= kBmpInfoAt + 12 && head[0] == 'B' && head[1] == 'M') {
    if (LoadLe32(head, kBmpInfoAt) == kBmpCoreHeader) {
      return ImageSize{LoadLe16(head, kBmpInfoAt + 4), LoadLe16(head, kBmpInfoAt + 6)};
    }
    const auto width = int32_t(LoadLe32(head, kBmpInfoAt + 4)), height = int32_t(LoadLe32(head, kBmpInfoAt + 8));
    // A height of -600 becomes 600. INT32_MIN has no positive counterpart in 32 bits, so it
    // becomes INT32_MAX.
    auto side = [](int32_t v) { return v == INT32_MIN ? INT32_MAX : v < 0 ? -v : v; };  // negative: top row first
    return ImageSize{side(width), side(height)};
  }
  return std::nullopt;
}

std::optional<PageImage> DecodePageImage(std::span<const uint8_t> bytes, size_t max_pixels, std::string* error) {
  if (IsJpeg(bytes)) {
    PageImage out;
    std::vector<uint8_t> row;
    JpegError jpeg_error{};
    if (DecodeJpegInto(bytes, max_pixels, &out, &row, &jpeg_error)) return out;
    *error = jpeg_error.message;
    return std::nullopt;
  }
  return DecodePicture(bytes, max_pixels, error);
}

}  // namespace web
