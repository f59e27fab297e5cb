/*
 * Turns the bytes of an encoded picture into an ImageRecord. The extension selects the decoder
 * format; the decoded picture then supplies the record's header, its transparency key and palette,
 * its frame durations and finally one block of pixels holding the frames one after another. Flags
 * are settled before the pixels because they decide the pixel layout. Running out of memory is
 * reported like any other failed load, and a separate lookup finds an extension from its hash.
 */
#include "engine/image/image_decode.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "engine/codec/decoded_image.h"
#include "engine/util/hashes.h"

namespace {

// The match is exact: lower case with the leading dot, so ".PNG" and "png" find nothing.
std::optional<ImageFormat> FormatOf(std::string_view extension) {
  struct Entry { std::string_view ext; ImageFormat format; };
  static constexpr Entry kFormats[] = {
      {".gif", ImageFormat::Gif}, {".bmp", ImageFormat::Bmp},   {".png", ImageFormat::Png},
      {".jpg", ImageFormat::Jpeg}, {".ico", ImageFormat::Ico},  {".tif", ImageFormat::Tiff},
      {".tga", ImageFormat::Tga}, {".mng", ImageFormat::Mng},   {".pcx", ImageFormat::Pcx},
      {".wbmp", ImageFormat::Wbmp}, {".wmf", ImageFormat::Wmf},
  };
  for (const Entry& e : kFormats)
    if (e.ext == extension) return e.format;
  return std::nullopt;
}

}  // namespace

namespace {

// Returns 1 on success, 0 on failure. The refusals all come before the record is reset, so they
// leave it as it was.
int DecodeInto(std::span<const uint8_t> bytes, std::string_view extension, ImageRecord& image) {
  const auto format = FormatOf(extension);
  if (!format) return 0;
  DecodedImage decoded;
  if (!decoded.Decode(bytes, *format)) return 0;
  const uint32_t reported = decoded.GetNumFrames();
  // A picture that reports no frames is stored as one frame without durations. The count must fit
  // the record's 16-bit field, so more than 65535 is refused.
  const uint32_t frames = reported ? reported : 1;
  if (frames > UINT16_MAX) return 0;

  const uint32_t id = image.id;
  // Clears whatever an earlier load left; only the id survives.
  image = ImageRecord();
  image.id = id;
  image.flags = kImageTransparent | (decoded.AlphaIsValid() ? kImageOwnAlpha : 0) | (reported ? kImageDurations : 0);
  image.width = static_cast<uint16_t>(decoded.GetWidth());
  image.height = static_cast<uint16_t>(decoded.GetHeight());
  image.frameCount = static_cast<uint16_t>(frames);
  // These two formats bring their own transparent colour or index; the others use kNoColourKey as
  // the transparent colour.
  const bool ownTransparency = *format == ImageFormat::Gif || *format == ImageFormat::Png;
  const uint32_t paletteSize = decoded.GetPaletteSize();
  const bool paletted = paletteSize >= 1 && paletteSize <= 256;
  const bool alpha = image.flags & kImageOwnAlpha;

  // Which pixels are transparent: a colour (colour images) or an index.
  std::optional<COLORREF> keyColour;
  int keyIndex = -1;
  if (!paletted) {
    if (ownTransparency) {
      if (decoded.HasTransColor()) keyColour = decoded.GetTransColor();
      image.colourKey = keyColour.value_or(kNoColourKey);
    } else {
      decoded.SetTransColor(kNoColourKey);
      keyColour = kNoColourKey;
      image.colourKey = kNoColourKey;
    }
  } else {
    image.flags |= kImageOwnPalette;
    // Room for every byte value, so no index can read past the palette.
    image.ownPalette.assign(256 * 3, 0);
    for (uint32_t i = 0; i < paletteSize; ++i) {
      const COLORREF c = decoded.GetPaletteColor(i);
      image.ownPalette[i * 3] = GetRValue(c);
      image.ownPalette[i * 3 + 1] = GetGValue(c);
      image.ownPalette[i * 3 + 2] = GetBValue(c);
    }
    image.palette = image.ownPalette.data();
    image.paletteCount = static_cast<uint16_t>(paletteSize);
    if (ownTransparency) {
      keyIndex = decoded.GetTransIndex();
      image.colourKey = keyIndex >= 0 ? uint32_t(keyIndex) : kNoKeyIndex;
    } else {
      // Only an exact colour match makes an entry transparent.
      const uint32_t nearest = decoded.GetNearestIndex(kNoColourKey);
      // Without an exact match keyIndex stays -1 and no pixel counts as transparent.
      if (decoded.GetPaletteColor(nearest) == kNoColourKey) {
        keyIndex = static_cast<int>(nearest);
        image.colourKey = nearest;
      } else {
        image.colourKey = kNoColourKey & ~1u;
      }
    }
  }

  if (image.flags & kImageDurations) {
    // The first frame keeps 100; later ones take the decoder's delay times ten, so a delay of 5 is
    // stored as 50. SetFrame has to come before each read.
    image.durations.assign(frames, 100);
    for (uint32_t k = 1; k < frames; ++k) {
      decoded.SetFrame(k);
      image.durations[k] = decoded.GetFrameDelay() * 10;
    }
  }

  const uint32_t w = image.width, h = image.height;
  // This must agree with what the loop below writes: one byte for a palette index, two with alpha,
  // four for a colour pixel.
  const uint32_t unit = image.BytesPerPixel();
  image.pixels.assign(size_t(frames) * w * h * unit, 0);
  // Straight from the decoded planes: both run from the top row.
  const DecodedImageData& data = decoded.Data();
  const size_t n = size_t(w) * h;
  bool anyTransparent = false;
  uint8_t* out = image.pixels.data();
  for (uint32_t k = 0; k < frames; ++k) {
    // If fewer frames were decoded than reported, the last one is repeated: with 3 reported and 2
    // decoded, k = 2 reads frame 1.
    const DecodedFrame& frame = data.frames[std::min<size_t>(k, data.frames.size() - 1)];
    for (size_t i = 0; i < n; ++i, out += unit) {
      if (paletted) {
        out[0] = frame.index[i];
        if (alpha) out[1] = frame.alpha[i];
        anyTransparent |= keyIndex >= 0 && out[0] == keyIndex;
        continue;
      }
      // Bytes stay in blue, green, red order, while the key comparison swaps them because RGB
      // takes red first. Without an alpha plane, a pixel equal to the key gets alpha 0 and the
      // rest 255.
      const uint8_t* bgr = &frame.bgr[i * 3];
      out[0] = bgr[0];
      out[1] = bgr[1];
      out[2] = bgr[2];
      if (alpha) out[3] = frame.alpha[i];
      else out[3] = keyColour && RGB(bgr[2], bgr[1], bgr[0]) == *keyColour ? 0 : 255;
      anyTransparent |= !alpha && out[3] == 0;
    }
  }
  // A picture without alpha in which no pixel matched the key is marked opaque; one with alpha
  // keeps the flag whatever its values.
  if (!alpha && !anyTransparent) image.flags &= ~kImageTransparent;
  return 1;
}

}  // namespace

int DecodeImageBytes(std::span<const uint8_t> bytes, std::string_view extension, ImageRecord& image) {
  try {
    return DecodeInto(bytes, extension, image);
  } catch (const std::bad_alloc&) {
    // The record may already hold the new header and palette at this point, so callers must go by
    // the result.
    image.pixels.clear();  // a picture too large for memory is a failed load
    return 0;
  }
}

// A hash cannot be reversed, so each known extension is hashed and compared; an unknown id gives
// an empty string. ".pps" is found here although FormatOf does not accept it, so DecodeImageBytes
// returns 0 for that extension.
std::string PackageNameForType(uint32_t extensionId) {
  static constexpr const char* kExtensions[] = {".pps", ".bmp", ".png", ".gif", ".jpg", ".ico",
                                                ".tga", ".tif", ".mng", ".pcx", ".wbmp", ".wmf"};
  for (const char* ext : kExtensions)
    if (RSHash(ext) == extensionId) return ext;
  return {};
}
