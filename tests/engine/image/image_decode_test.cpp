#include "engine/image/image_decode.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/util/hashes.h"
#include "platform/core/le_bytes.h"
#include "allocation_cap.h"
#include "engine/support/image_writers.h"

using namespace imagefixture;

namespace {

ImageRecord Decode(const Bytes& bytes, const char* ext) {
  ImageRecord image;
  image.id = 77;
  EXPECT_EQ(DecodeImageBytes(bytes, ext, image), 1) << ext;
  EXPECT_EQ(image.id, 77u);
  return image;
}

Bytes Bgra(const ImageRecord& image, size_t pixel) {
  return Bytes(image.pixels.begin() + pixel * 4, image.pixels.begin() + pixel * 4 + 4);
}

}  // namespace

TEST(ImageDecode, PngWithAlpha) {
  const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 1, 2, 3, 4, 5, 6, 7, 8};
  const ImageRecord image = Decode(PngRgba(3, 2, rgba), ".png");
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.frameCount, 1);
  EXPECT_EQ(image.flags, kImageTransparent | kImageOwnAlpha);
  ASSERT_EQ(image.pixels.size(), 3u * 2 * 4);
  EXPECT_EQ(Bgra(image, 1), (Bytes{0, 255, 0, 128}));
  EXPECT_EQ(Bgra(image, 3), (Bytes{30, 20, 10, 40}));
}

TEST(ImageDecode, PalettedPngKeepsItsTransparentIndex) {
  const Bytes palette = {0, 0, 0, 255, 255, 255, 9, 9, 9};
  const Bytes indices = {0, 1, 2, 2, 1, 0};
  const ImageRecord image = Decode(PngPaletted(3, 2, indices, palette, 2), ".png");
  EXPECT_EQ(image.flags, kImageTransparent | kImageOwnPalette);
  EXPECT_EQ(image.colourKey, 2u);
  EXPECT_EQ(image.paletteCount, 3);
  EXPECT_EQ(image.pixels, indices);
  ASSERT_NE(image.palette, nullptr);
  EXPECT_EQ(image.palette[3], 255);

  const ImageRecord opaque = Decode(PngPaletted(3, 2, indices, palette, -1), ".png");
  EXPECT_EQ(opaque.colourKey, kNoKeyIndex);
  EXPECT_EQ(opaque.flags, kImageOwnPalette);
}

TEST(ImageDecode, AnimatedGifWithLocalPaletteComposesFramesAndDelays) {
  const Bytes global = {255, 0, 0, 0, 255, 0};
  std::vector<GifFrame> frames = {
      {0, 0, 2, 2, {0, 0, 0, 0}, {}, 7, -1, DISPOSAL_UNSPECIFIED},
      {1, 1, 1, 1, {1}, {}, 12, -1, DISPOSAL_UNSPECIFIED},
      {0, 0, 1, 1, {0, 1}, {0, 0, 255, 1, 1, 1}, 30, 1, DISPOSAL_UNSPECIFIED},
  };
  frames[2].width = 2;
  const ImageRecord image = Decode(Gif(2, 2, global, frames), ".gif");
  EXPECT_EQ(image.frameCount, 3);
  EXPECT_EQ(image.flags & (kImageDurations | kImageOwnAlpha | kImageOwnPalette), kImageDurations | kImageOwnAlpha);
  EXPECT_EQ(image.durations, (std::vector<uint32_t>{100, 120, 300}));
  ASSERT_EQ(image.pixels.size(), 2u * 2 * 3 * 4);
  EXPECT_EQ(Bgra(image, 0), (Bytes{0, 0, 255, 255}));       // frame 0: red
  EXPECT_EQ(Bgra(image, 4 + 3), (Bytes{0, 255, 0, 255}));   // frame 1 drew green at (1,1)
  EXPECT_EQ(Bgra(image, 4 + 0), (Bytes{0, 0, 255, 255}));   // and kept frame 0 elsewhere
  EXPECT_EQ(Bgra(image, 8 + 0), (Bytes{255, 0, 0, 255}));   // frame 2's local blue
  EXPECT_EQ(Bgra(image, 8 + 1), (Bytes{0, 0, 255, 255}));   // its transparent pixel shows red
}

TEST(ImageDecode, GifSharingOnePaletteStaysPaletted) {
  const Bytes global = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<GifFrame> frames = {
      {0, 0, 2, 1, {0, 1}, {}, 5, 3, DISPOSAL_UNSPECIFIED},
      {0, 0, 1, 1, {2}, {}, 5, 3, DISPOSAL_UNSPECIFIED},
  };
  const ImageRecord image = Decode(Gif(2, 1, global, frames), ".gif");
  EXPECT_TRUE(image.flags & kImageOwnPalette);
  EXPECT_EQ(image.colourKey, 3u);
  EXPECT_EQ(image.pixels, (Bytes{0, 1, 2, 1}));
}

TEST(ImageDecode, JpegAndTiff) {
  Bytes rgb;
  for (int i = 0; i < 16 * 16; ++i) rgb.insert(rgb.end(), {200, 100, 50});
  const ImageRecord jpeg = Decode(Jpeg(16, 16, rgb), ".jpg");
  EXPECT_EQ(jpeg.flags, 0u);  // opaque: no transparent pixels, no alpha
  ASSERT_EQ(jpeg.pixels.size(), 16u * 16 * 4);
  const Bytes p = Bgra(jpeg, 100);
  EXPECT_NEAR(p[0], 50, 4);
  EXPECT_NEAR(p[1], 100, 4);
  EXPECT_NEAR(p[2], 200, 4);
  EXPECT_EQ(p[3], 255);

  const Bytes rgba = {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 100, 10, 11, 12, 255};
  const ImageRecord tiff = Decode(Tiff(2, 2, rgba), ".tif");
  EXPECT_EQ(tiff.flags, kImageTransparent | kImageOwnAlpha);
  EXPECT_EQ(Bgra(tiff, 0), (Bytes{3, 2, 1, 255}));
  const Bytes half = Bgra(tiff, 2);  // premultiplied on the way: near, not exact
  EXPECT_NEAR(half[0], 9, 2);
  EXPECT_NEAR(half[2], 7, 2);
  EXPECT_EQ(half[3], 100);
}

TEST(ImageDecode, BmpColourKeyOnlyOnExactMagenta) {
  // 24 bits: magenta pixels turn transparent; without any the flag goes.
  const Bytes withMagenta = {255, 0, 255, 1, 2, 3, 4, 5, 6, 255, 0, 254};
  const ImageRecord keyed = Decode(Bmp(2, 2, 24, withMagenta), ".bmp");
  EXPECT_EQ(keyed.flags, kImageTransparent);
  EXPECT_EQ(Bgra(keyed, 0)[3], 0);
  EXPECT_EQ(Bgra(keyed, 1), (Bytes{1, 2, 3, 255}));
  EXPECT_EQ(Bgra(keyed, 3)[3], 255);  // nearly magenta stays
  const ImageRecord plain = Decode(Bmp(2, 1, 24, Bytes{1, 2, 3, 4, 5, 6}), ".bmp");
  EXPECT_EQ(plain.flags, 0u);

  // 8 bits: an exact magenta entry becomes the transparent index.
  const Bytes palette = {0, 0, 0, 255, 0, 255, 9, 9, 9};
  const ImageRecord indexed = Decode(Bmp(4, 1, 8, Bytes{0, 1, 2, 1}, palette), ".bmp");
  EXPECT_EQ(indexed.flags, kImageTransparent | kImageOwnPalette);
  EXPECT_EQ(indexed.colourKey, 1u);
  EXPECT_EQ(indexed.pixels, (Bytes{0, 1, 2, 1}));
  // A near colour is no match: the key matches no index.
  const Bytes near = {0, 0, 0, 254, 0, 255};
  const ImageRecord unkeyed = Decode(Bmp(2, 1, 8, Bytes{0, 1}, near), ".bmp");
  EXPECT_EQ(unkeyed.colourKey, 0x00FF00FEu);
  EXPECT_EQ(unkeyed.flags, kImageOwnPalette);
}

TEST(ImageDecode, SmallReaders) {
  const ImageRecord ico = Decode(Ico(2, 2, Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, Bytes{0, 1, 1, 0}), ".ico");
  EXPECT_EQ(ico.flags, kImageTransparent | kImageOwnAlpha);
  EXPECT_EQ(Bgra(ico, 0), (Bytes{1, 2, 3, 255}));
  EXPECT_EQ(Bgra(ico, 1)[3], 0);

  const Bytes bgra = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 9, 9, 9, 0};
  const ImageRecord tga = Decode(TgaRle32(2, 2, bgra), ".tga");
  EXPECT_EQ(tga.flags, kImageTransparent | kImageOwnAlpha);
  EXPECT_EQ(tga.pixels, bgra);

  const Bytes palette = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  const Bytes indices = {0, 0, 0, 1, 2, 2, 0xC1, 1, 1};
  Bytes pcxPalette = palette;
  pcxPalette.resize(0xC2 * 3, 7);
  const ImageRecord pcx = Decode(Pcx8(3, 3, indices, pcxPalette), ".pcx");
  EXPECT_EQ(pcx.pixels, indices);
  EXPECT_EQ(pcx.paletteCount, 256);
  EXPECT_EQ(pcx.palette[4], 50);

  const ImageRecord wbmp = Decode(Wbmp(9, 2, Bytes{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}), ".wbmp");
  EXPECT_EQ(wbmp.width, 9);
  EXPECT_EQ(wbmp.paletteCount, 2);
  EXPECT_EQ(wbmp.pixels[0], 1);
  EXPECT_EQ(wbmp.pixels[8], 1);
  EXPECT_EQ(wbmp.pixels[10], 1);
}

TEST(ImageDecode, RefusesUnknownUnreadAndBrokenInput) {
  const Bytes png = PngRgba(2, 2, Bytes(16, 200));
  ImageRecord image;
  for (const char* ext : {".xyz", ".mng", ".wmf", ".PNG", ""}) EXPECT_EQ(DecodeImageBytes(png, ext, image), 0) << ext;
  EXPECT_EQ(DecodeImageBytes(png, ".bmp", image), 0);
  // Every prefix of every fixture fails cleanly or decodes; none crashes.
  const Bytes rgb(12 * 3, 90);
  const std::pair<Bytes, const char*> fixtures[] = {
      {png, ".png"}, {Jpeg(4, 3, rgb), ".jpg"}, {Bmp(4, 3, 24, rgb), ".bmp"},
      {Gif(2, 1, Bytes{1, 2, 3, 4, 5, 6}, {{0, 0, 2, 1, {0, 1}, {}, 5, -1, 0}}), ".gif"},
      {Tiff(2, 2, Bytes(16, 5)), ".tif"}, {TgaRle32(2, 2, Bytes(16, 3)), ".tga"},
      {Ico(2, 2, Bytes(12, 1), Bytes(4, 0)), ".ico"}, {Pcx8(2, 2, Bytes(4, 1), Bytes(9, 1)), ".pcx"},
      {Wbmp(8, 2, Bytes(16, 1)), ".wbmp"},
  };
  for (const auto& [bytes, ext] : fixtures)
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 8) {
      ImageRecord partial;
      if (DecodeImageBytes(std::span(bytes.data(), cut), ext, partial)) {
        EXPECT_GE(partial.pixels.size(), partial.NeededBytes()) << ext << " " << cut;
      }
    }
}

TEST(ImageDecode, PackageNameForType) {
  EXPECT_EQ(PackageNameForType(RSHash(".wbmp")), ".wbmp");
  EXPECT_EQ(PackageNameForType(RSHash(".pps")), ".pps");
  EXPECT_EQ(PackageNameForType(RSHash(".mp3")), "");
}

// Small files that claim huge pictures: each is refused before anything of
// the claimed size is allocated. Under the cap, an allocation the input
// cannot account for throws, and the test sees it.
TEST(ImageDecode, SmallFilesClaimingHugeImagesAreRefusedWithoutAllocating) {
  auto patch16 = [](Bytes b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
    return b;
  };
  // Sets a SHORT or LONG field of a little-endian TIFF's first directory.
  auto tiffField = [](Bytes b, uint16_t tag, uint32_t v) {
    const size_t ifd = LoadLe32(b, 4);
    for (size_t e = ifd + 2; e + 12 <= ifd + 2 + size_t(LoadLe16(b, ifd)) * 12; e += 12)
      if (LoadLe16(b, e) == tag) {
        if (LoadLe16(b, e + 2) == 3) b[e + 8] = uint8_t(v), b[e + 9] = uint8_t(v >> 8);
        else StoreLe32(b, e + 8, v);
      }
    return b;
  };
  // Big-endian sizes: a PNG header (with its checksum made again) and a
  // JPEG frame header.
  auto pngSize = [](Bytes b, uint32_t w, uint32_t h) {
    for (int i = 0; i < 4; ++i) b[16 + i] = uint8_t(w >> (24 - 8 * i)), b[20 + i] = uint8_t(h >> (24 - 8 * i));
    const uint32_t crc = uint32_t(crc32(0, b.data() + 12, 17));
    for (int i = 0; i < 4; ++i) b[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return b;
  };
  auto jpegSize = [](Bytes b, uint16_t w, uint16_t h) {
    for (size_t i = 2; i + 9 < b.size(); ++i)
      if (b[i] == 0xFF && b[i + 1] == 0xC0) {
        b[i + 5] = uint8_t(h >> 8), b[i + 6] = uint8_t(h), b[i + 7] = uint8_t(w >> 8), b[i + 8] = uint8_t(w);
        break;
      }
    return b;
  };
  const Bytes palette = {1, 2, 3, 4, 5, 6};
  const Bytes pcx = Pcx8(2, 2, Bytes(4, 1), palette);
  const Bytes tga = TgaRle32(2, 2, Bytes(16, 3));
  // Header, screen, two colours, the control extension, then the frame.
  const Bytes gif = Gif(4096, 4096, palette, {{0, 0, 1, 1, {1}, {}, 0, -1, 0}});
  constexpr size_t kGifFrameAt = 6 + 7 + 6 + 8, kGifFrameSize = kGifFrameAt + 5;
  ASSERT_EQ(gif[kGifFrameAt], 0x2C);
  const std::pair<Bytes, const char*> cases[] = {
      // 65535 lines of 65535 bytes from a few bytes of runs.
      {patch16(patch16(pcx, 10, 65534), 66, 65534), ".pcx"},
      // 8192 x 8191 pixels from two run packets.
      {patch16(patch16(tga, 12, 8192), 14, 8191), ".tga"},
      // A screen of 8192 x 8192 around one pixel.
      {Gif(8192, 8192, palette, {{0, 0, 1, 1, {1}, {}, 0, -1, 0}}), ".gif"},
      // A frame of 4096 x 4096 that carries one pixel of data.
      {patch16(patch16(gif, kGifFrameSize, 4096), kGifFrameSize + 2, 4096), ".gif"},
      // 4000 x 4000 plain rows, and a wireless bitmap of 8000 x 8000, each
      // with a few bytes of pixels.
      {patch16(patch16(Bmp(4, 3, 24, Bytes(36, 90)), 18, 4000), 22, 4000), ".bmp"},
      {Bytes{0, 0, 0xBE, 0x40, 0xBE, 0x40, 0xFF}, ".wbmp"},
      // 4000 x 4000 pixels from a few bytes of LZW data.
      {tiffField(tiffField(Tiff(2, 2, Bytes(16, 5)), 256, 4000), 257, 4000), ".tif"},
      // 6000 x 6000 pixels from the deflate data of 2 x 1, and a JPEG whose
      // data ends long before its 8000 x 8000 pixels.
      {pngSize(PngRgba(2, 1, Bytes(8, 1)), 6000, 6000), ".png"},
      {jpegSize(Jpeg(8, 8, Bytes(8 * 8 * 3, 90)), 8000, 8000), ".jpg"},
      // 8000 x 8000 run-length pixels from two end-of-line codes.
      {patch16(patch16(patch16(Bmp(4, 1, 8, Bytes(4, 0), palette), 30, 1), 18, 8000), 22, 8000), ".bmp"},
  };
  for (const auto& [bytes, ext] : cases) {
    ASSERT_LT(bytes.size(), 1000u) << ext;
    ImageRecord image;
    AllocationCap cap(size_t(1) << 20);
    EXPECT_EQ(DecodeImageBytes(bytes, ext, image), 0) << ext;
    EXPECT_LT(AllocationCap::Largest(), size_t(64) << 10) << ext;
  }
}

// A picture the input truly holds but memory cannot is a failed load.
TEST(ImageDecode, RunningOutOfMemoryIsAFailedLoad) {
  const Bytes png = PngRgba(1024, 1024, Bytes(size_t(1024) * 1024 * 4, 7));
  ImageRecord image;
  AllocationCap cap(size_t(1) << 20);
  EXPECT_EQ(DecodeImageBytes(png, ".png", image), 0);
  EXPECT_GT(AllocationCap::Largest(), size_t(1) << 20);
}
