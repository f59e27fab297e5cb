/*
 * Checks the picture and palette readers by encoding small pictures in memory, parsing the bytes
 * back and comparing pixels, palettes, durations and key indices. Broken inputs are made by
 * patching single bytes of a well-formed file, so the tests rely on fixed offsets: a 32-byte
 * header, the local palette if there is one, then for each frame a 20-byte head and its data.
 * ParsePpsHeader answers with the header's pixel byte count, or 0 for a refused file. Where memory
 * matters, an AllocationCap is set up just before the call, so that building the input is not
 * counted.
 */
#include "engine/image/pps_reader.h"

#include <gtest/gtest.h>

#include "engine/image/quad_reader.h"
#include "allocation_cap.h"
#include "engine/image/plane_codecs.h"
#include "engine/support/pps_writer.h"

using ppsfixture::Encode;
using ppsfixture::Frame;

namespace {

// Colour pixels with long runs and noise, so every packet kind appears.
std::vector<uint8_t> ColourPixels(int w, int h, int seed, bool alpha) {
  // The first half is one repeated pixel and the rest varies with i, wrapping at 256. For 37 x 9
  // that is 166 equal pixels and then 167 of noise. The seed changes only the noise, and opaque
  // pixels still carry a fourth byte of 255.
  std::vector<uint8_t> p;
  for (int i = 0; i < w * h; ++i) {
    const bool run = i < w * h / 2;
    p.push_back(uint8_t(run ? 10 : i * 7 + seed));
    p.push_back(uint8_t(run ? 20 : i * 3));
    p.push_back(uint8_t(run ? 30 : seed));
    p.push_back(alpha ? uint8_t(run ? 0 : i * 11) : 255);
  }
  return p;
}

std::vector<uint8_t> IndexPixels(int w, int h, bool alpha, int paletteCount) {
  std::vector<uint8_t> p;
  for (int i = 0; i < w * h; ++i) {
    // The first 100 pixels are index 1, then the indices cycle through the palette. With alpha
    // each index is followed by its alpha byte, so a pixel takes two bytes and a 37 x 9 frame 666.
    p.push_back(uint8_t(i < 100 ? 1 : i % paletteCount));
    if (alpha) p.push_back(uint8_t(i * 5));
  }
  return p;
}

// The reader stacks frames without gaps, so the frames' pixels joined in order are what
// record.pixels must hold.
std::vector<uint8_t> Concat(const std::vector<Frame>& frames) {
  std::vector<uint8_t> all;
  for (const Frame& f : frames) all.insert(all.end(), f.pixels.begin(), f.pixels.end());
  return all;
}

}  // namespace

TEST(PpsReader, EveryEncodingDecodesToItsPixels) {
  struct Case {
    const char* what;
    uint8_t encoding;
    bool paletted;
    bool alpha;
    uint32_t extraFrameFlags;
  } cases[] = {
      {"raw colour", 1, false, false, 0},
      {"raw paletted", 1, true, false, 0},
      {"rle+rle colour alpha", 3, false, true, 0},
      {"rle colour opaque", 3, false, false, 0},
      {"rle+rle paletted alpha", 3, true, true, 0},
      {"rle paletted", 3, true, false, 0},
      {"rle+zlib colour alpha", 4, false, true, 0},
      {"rle+zlib paletted alpha", 4, true, true, 0},
      {"zlib+zlib colour alpha", 5, false, true, 0},
      {"zlib paletted", 5, true, false, 0},
      {"mixed rle first", 6, false, true, 0},
      {"mixed zlib first", 6, false, true, 32},
      {"mixed zlib first paletted", 6, true, true, 32},
  };
  const int w = 37, h = 9;  // 333 pixels: runs longer than 64 units
  for (const Case& c : cases) {
    ppsfixture::Image image;
    image.encoding = c.encoding;
    image.width = w;
    image.height = h;
    // The image and its frames mark the same things with different bits: alpha is 8 here and 4 in
    // the frame flags, a palette is 4 here and 1 there.
    image.flags = 1 | 16 | 32 | (c.alpha ? 8 : 0) | (c.paletted ? 4 : 0);
    if (c.paletted) {
      image.paletteCount = 40;
      for (int i = 0; i < 40 * 3; ++i) image.localPalette.push_back(uint8_t(i));
    }
    const uint32_t frameFlags = (c.paletted ? 1 : 0) | (c.alpha ? 4 : 0) | c.extraFrameFlags;
    for (int k = 0; k < 2; ++k) {
      Frame f;
      f.flags = frameFlags;
      f.duration = 40 + k;
      // The seed k makes the two colour frames differ, so frames decoded in the wrong order would
      // show.
      f.pixels = c.paletted ? IndexPixels(w, h, c.alpha, 40) : ColourPixels(w, h, k, c.alpha);
      image.frames.push_back(f);
    }
    // Read back as two 16-bit halves, the high one first: 5, then 7.
    image.trailing = 0x00050007;
    const auto bytes = Encode(image);
    ImageRecord record;
    std::string paletteName;
    // Both frames count: 2 x 333 pixels x 4 bytes is 2664 for colour, 1332 for paletted with alpha
    // and 666 for paletted without.
    const uint32_t expected = uint32_t(Concat(image.frames).size());
    ASSERT_EQ(ParsePpsHeader(bytes, record, paletteName), expected) << c.what;
    EXPECT_EQ(record.pixels, Concat(image.frames)) << c.what;
    EXPECT_EQ(record.width, w);
    EXPECT_EQ(record.height, h);
    EXPECT_EQ(record.frameCount, 2);
    EXPECT_EQ(record.durations, (std::vector<uint32_t>{40, 41})) << c.what;
    EXPECT_EQ(record.trailing[0], 5);
    EXPECT_EQ(record.trailing[1], 7);
    if (c.paletted) {
      ASSERT_NE(record.palette, nullptr);
      // The palette bytes were numbered from 0, so byte 5 holds 5.
      EXPECT_EQ(record.palette[5], 5);
    }
  }
}

TEST(PpsReader, TwoFramesStackIntoOneTallImage) {
  ppsfixture::Image image;
  image.encoding = 1;
  image.width = 10;
  image.height = 8;
  // The braces give a frame's pixels, flags and duration, in that order.
  for (int k = 0; k < 2; ++k) image.frames.push_back({ColourPixels(10, 8, k + 1, false), 0, 0});
  ImageRecord record;
  std::string name;
  ASSERT_NE(ParsePpsHeader(Encode(image), record, name), 0u);
  // Row 8 is the first row of frame 1.
  EXPECT_EQ(0, std::memcmp(&record.pixels[8 * 10 * 4], image.frames[1].pixels.data(), 10 * 4));
  // Both frames were given duration 0, and the list stays empty instead of holding two zeros.
  EXPECT_TRUE(record.durations.empty());
}

TEST(PpsReader, GlobalPaletteWithoutTransparencyHasNoKeyIndex) {
  ppsfixture::Image image;
  image.encoding = 1;
  image.flags = 2;
  image.globalPalette = "tiles";
  image.width = 4;
  image.height = 2;
  image.colourKey = 3;
  image.frames.push_back({IndexPixels(4, 2, false, 8), 1, 0});
  ImageRecord record;
  std::string name;
  ASSERT_NE(ParsePpsHeader(Encode(image), record, name), 0u);
  // A global palette is only named in the file. The reader hands the name back and leaves
  // record.palette null, so finding the palette is left to the caller. The stored key 3 is dropped
  // because flag 1, which the keyed palette test sets, is missing here.
  EXPECT_EQ(name, "tiles");
  EXPECT_EQ(record.colourKey, kNoKeyIndex);
  EXPECT_EQ(record.palette, nullptr);
}

TEST(PpsReader, ZeroCountRunProducesNothingButAdvances) {
  // Control 0 with its unit, then a repeat of 2 units: output gets 2 units.
  ppsfixture::Image image;
  image.encoding = 3;
  image.flags = 4;
  image.paletteCount = 10;
  image.localPalette.assign(30, 0);
  image.width = 2;
  image.height = 1;
  // Two equal indices pack into one repeat: the control byte 0x08 is count 2 in the upper six bits
  // over kind 0 in the lower two, and 0x09 is the unit.
  image.frames.push_back({{9, 9}, 1, 0});
  auto bytes = Encode(image);
  const size_t blockAt = bytes.size() - 2;  // the one packet: 0x08 0x09
  ASSERT_EQ(bytes[blockAt], 0x08);
  bytes.insert(bytes.begin() + blockAt, {0x00, 0x05});
  // The offset is the header, ten palette entries of three bytes and 8 bytes into the frame head.
  // Without this change the block would end after the inserted pair and the real packet would not
  // be read.
  bytes[32 + 30 + 8] = 4;  // size A grows by the two bytes
  ImageRecord record;
  std::string name;
  ASSERT_NE(ParsePpsHeader(bytes, record, name), 0u);
  // The unit 5 must be stepped over although it is not written. Left in place, it would be taken
  // for the next control byte and the output would no longer be 9, 9.
  EXPECT_EQ(record.pixels, (std::vector<uint8_t>{9, 9}));
}

TEST(PpsReader, InconsistentFilesAreRefused) {
  ppsfixture::Image base;
  base.encoding = 3;
  base.flags = 4;
  base.paletteCount = 4;
  base.localPalette.assign(12, 0);
  base.width = 4;
  base.height = 4;
  base.frames.push_back({std::vector<uint8_t>(16, 2), 1, 0});
  const auto good = Encode(base);
  // The frame head follows the header and four palette entries, at 44. Its block size is at 44 +
  // 8, its output size at 44 + 16 and its packets start at 44 + 20.
  const size_t frameAt = 32 + 12;
  auto withLe32 = [&](size_t at, uint32_t v) {
    auto b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    return b;
  };
  // Each case spoils one thing in a file whose picture is 16 bytes. The block size 0xFFFFFFF0 is
  // chosen near the 32-bit limit: added to the data offset 64 in 32 bits it wraps to 48, which
  // lies inside the file. The run case asks for 20 units where 16 fit.
  struct Case { const char* what; std::vector<uint8_t> bytes; } cases[] = {
      {"no magic", [&] { auto b = good; b[0] = 'x'; return b; }()},
      {"truncated frame", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"truncated head", std::vector<uint8_t>(good.begin(), good.begin() + frameAt + 10)},
      {"pixel bytes below the image", withLe32(20, 8)},
      {"frame output past the buffer", withLe32(frameAt + 16, 17)},
      {"frames past the pixel bytes", [&] {
         ppsfixture::Image raw = base;
         raw.encoding = 1;
         raw.frames[0].pixels.resize(20, 2);  // a 4 x 4 picture, 20 bytes of frame
         auto b = Encode(raw);
         // Puts the header's pixel bytes back to the 16 the picture needs, while the frame still
         // delivers 20.
         for (int i = 0; i < 4; ++i) b[20 + i] = uint8_t(16 >> (8 * i));
         return b;
       }()},
      {"block size past the file", withLe32(frameAt + 8, 0xFFFFFFF0)},
      {"run past the output", [&] { auto b = good; b[frameAt + 20] = uint8_t(20 << 2); return b; }()},
      {"palette past the file", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
  };
  for (const auto& c : cases) {
    ImageRecord record;
    std::string name;
    EXPECT_EQ(ParsePpsHeader(c.bytes, record, name), 0u) << c.what;
  }
  // The unspoiled file must load, or the refusals above would prove nothing about the changes
  // made.
  ImageRecord record;
  std::string name;
  EXPECT_EQ(ParsePpsHeader(good, record, name), 16u);
}

TEST(QuadReader, ReadsNameAndEntriesAndRefusesBadCounts) {
  std::vector<uint8_t> entries = {1, 2, 3, 4, 5, 6};
  PaletteRecord palette;
  ASSERT_TRUE(ParsePaletteFile(palette, ppsfixture::EncodeQuad("table", entries, 2)));
  EXPECT_STREQ(palette.name, "table");
  EXPECT_EQ(palette.count, 2u);
  EXPECT_EQ(palette.entries[5], 6);

  // A palette holds at most 256 entries, so 257 is refused even with all its bytes present. Three
  // entries need 9 bytes and only 6 are given. The record is reused, and its count must still be 0
  // after all three refusals.
  PaletteRecord other;
  EXPECT_FALSE(ParsePaletteFile(other, ppsfixture::EncodeQuad("big", std::vector<uint8_t>(257 * 3), 257)));
  EXPECT_FALSE(ParsePaletteFile(other, ppsfixture::EncodeQuad("short", entries, 3)));
  EXPECT_FALSE(ParsePaletteFile(other, {}));
  EXPECT_EQ(other.count, 0u);
}

// A transparent key of 255 with a 4-entry palette: the palette has an entry
// for every index, the ones past the file's count black.
TEST(PpsReader, IndexPastALocalPaletteReadsBlack) {
  ppsfixture::Image image;
  image.encoding = 1;
  image.flags = 1 | 4;
  image.colourKey = 255;
  image.paletteCount = 4;
  image.localPalette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  image.width = 3;
  image.height = 1;
  // The indices take both sides of the palette's end: 3 is the last entry in the file, 4 the first
  // one past it and 255 the last possible.
  image.frames.push_back({{3, 255, 4}, 1, 0});
  ImageRecord record;
  std::string name;
  ASSERT_EQ(ParsePpsHeader(ppsfixture::Encode(image), record, name), 3u);
  EXPECT_EQ(record.paletteCount, 4);
  // The storage is filled up to 256 entries of three bytes while paletteCount keeps the file's 4,
  // so a lookup by any byte value stays inside it.
  ASSERT_EQ(record.ownPalette.size(), 256u * 3);
  EXPECT_EQ(record.palette, record.ownPalette.data());
  EXPECT_EQ(record.palette[3 * 3 + 2], 12);
  EXPECT_EQ(record.palette[255 * 3], 0);
  EXPECT_EQ(record.pixels, (std::vector<uint8_t>{3, 255, 4}));
}

// Frames of encoding 2 or of an encoding the reader does not know decode
// nothing: their pixels are zero.
TEST(PpsReader, FramesThatDecodeNothingAreZero) {
  for (uint8_t encoding : {2, 7}) {
    ppsfixture::Image image;
    image.encoding = encoding;
    image.width = 2;
    image.height = 2;
    // The nines would show up in the result if the frame's data were copied after all. The file is
    // still accepted, with its full 16 bytes.
    image.frames.push_back({std::vector<uint8_t>(16, 9), 0, 0});
    ImageRecord record;
    std::string name;
    ASSERT_EQ(ParsePpsHeader(ppsfixture::Encode(image), record, name), 16u) << int(encoding);
    EXPECT_EQ(record.pixels, std::vector<uint8_t>(16, 0)) << int(encoding);
  }
}

// A header or frame head that claims more than the file's bytes can fill is
// refused before anything of its size is allocated: a 52-byte file claiming
// 256 MiB costs nothing.
TEST(PpsReader, ClaimsTheFileCannotFillCostNothing) {
  constexpr uint32_t kHuge = 8192u * 8192 * 4;
  auto image = [](uint8_t encoding, uint32_t frameFlags, std::vector<uint8_t> pixels) {
    ppsfixture::Image i;
    i.encoding = encoding;
    i.width = 2;
    // Two pixels a row, one byte each when flag 1 marks the frame as paletted and four otherwise:
    // 64 bytes of colour make 8 rows. claimHuge later overwrites both sizes.
    i.height = uint16_t(pixels.size() / ((frameFlags & 1) ? 1 : 4) / 2);
    i.frames.push_back({std::move(pixels), frameFlags, 0});
    return ppsfixture::Encode(i);
  };
  // Sets the image to 8192 x 8192 and the header's pixel bytes and the
  // (first) frame's output bytes to what such an image needs.
  auto claimHuge = [](std::vector<uint8_t> bytes, bool header, bool frame) {
    auto put = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    };
    // 0x2000 is 8192, low byte first, for the width and then the height.
    bytes[10] = 0x00, bytes[11] = 0x20, bytes[12] = 0x00, bytes[13] = 0x20;
    if (header) put(20, kHuge);
    // These images have no local palette, so the first frame head starts right after the header
    // and its output size is at 48.
    if (frame) put(32 + 16, kHuge);
    return bytes;
  };
  ppsfixture::Image noFrame;
  noFrame.encoding = 1;
  noFrame.frames.push_back({{}, 0, 0});
  // Only the header makes the claim here; the frame still says it delivers 0 bytes. The file is
  // the bare header and one frame head, 32 + 20 bytes.
  const auto fiftyTwo = claimHuge(ppsfixture::Encode(noFrame), true, false);
  ASSERT_EQ(fiftyTwo.size(), 52u);
  const std::vector<uint8_t> grey(64, 7);
  struct Case { const char* what; std::vector<uint8_t> bytes; } cases[] = {
      {"pixel bytes beyond an empty frame", fiftyTwo},
      {"pixel bytes beyond the frames", claimHuge(image(1, 0, grey), true, false)},
      {"raw frame", claimHuge(image(1, 0, grey), true, true)},
      {"run-length frame", claimHuge(image(3, 0, grey), true, true)},
      {"zlib frame", claimHuge(image(5, 0, grey), true, true)},
      {"zlib paletted frame with alpha", claimHuge(image(5, 1 | 4, grey), true, true)},
      {"frame not decoded", claimHuge(image(2, 0, grey), true, true)},
  };
  for (const auto& c : cases) {
    ImageRecord record;
    std::string name;
    AllocationCap cap(size_t(1) << 20);
    EXPECT_EQ(ParsePpsHeader(c.bytes, record, name), 0u) << c.what;
    // The refusal alone is not enough, because running out of memory also returns 0. The largest
    // request shows that nothing near the claimed size was asked for.
    EXPECT_LT(AllocationCap::Largest(), size_t(1) << 16) << c.what;
  }
}

// A header may claim more pixel bytes than its frames fill, as stored
// skins do: the picture loads with what the frames fill, and the slack is
// not allocated, however much it claims.
TEST(PpsReader, PixelBytesBeyondTheFramesAreSlack) {
  // The frames fill 2 x 12 x 4 = 96 bytes. The last slack brings the header's claim to exactly
  // 0xFFFFFFFF, the most its 32-bit field can hold.
  for (const uint32_t slack : {1u, 4096u, 0xFFFFFFFFu - 2 * 12 * 4}) {
    ppsfixture::Image image;
    image.encoding = 3;
    image.flags = 1 | 8 | 16;
    image.width = 4;
    image.height = 3;
    for (int k = 0; k < 2; ++k) image.frames.push_back({ColourPixels(4, 3, k, true), 4, 20u + k});
    image.slack = slack;
    ImageRecord record;
    std::string name;
    AllocationCap cap(size_t(1) << 20);
    // The returned count includes the slack, so it can be far above record.pixels.size(), which
    // stays at 96. Code that walks the pixels must go by the buffer's size and not by this result.
    ASSERT_EQ(ParsePpsHeader(Encode(image), record, name), 2 * 12 * 4 + slack) << slack;
    EXPECT_EQ(record.pixels, Concat(image.frames)) << slack;
    EXPECT_EQ(record.durations, (std::vector<uint32_t>{20, 21})) << slack;
    EXPECT_LT(AllocationCap::Largest(), size_t(1) << 16) << slack;
  }
}

// A file whose pixels memory cannot hold is refused, not an abort.
TEST(PpsReader, RunningOutOfMemoryIsARefusedFile) {
  ppsfixture::Image image;
  image.encoding = 5;
  image.width = 1024;
  image.height = 1024;
  image.frames.push_back({std::vector<uint8_t>(size_t(1024) * 1024 * 4, 9), 0, 0});
  const auto bytes = ppsfixture::Encode(image);
  ImageRecord record;
  std::string name;
  AllocationCap cap(size_t(1) << 20);
  // The picture needs 4 MiB and the cap allows 1 MiB, so std::bad_alloc has to be turned into the
  // ordinary refusal inside the reader.
  EXPECT_EQ(ParsePpsHeader(bytes, record, name), 0u);
}

// Nothing to copy into an empty buffer copies nothing (the sanitizers
// refuse a copy to the null pointer an empty buffer has).
TEST(PlaneCodecs, NothingIsCopiedIntoAnEmptyBuffer) {
  // Kind 1 with count 0: a literal packet that carries no units. An output of no bytes is already
  // full, so decoding succeeds.
  const uint8_t literalOfNothing[] = {0x01};
  EXPECT_TRUE(DecodeRunLength(literalOfNothing, std::span<uint8_t>(), 1));
  ppsfixture::Image empty;  // raw frames of no pixels
  empty.encoding = 1;
  empty.frames.push_back({{}, 0, 0});
  ImageRecord record;
  std::string name;
  // With no pixels the byte count is itself 0, the same value as a refusal, so this call mainly
  // has to get through without a copy to null.
  EXPECT_EQ(ParsePpsHeader(ppsfixture::Encode(empty), record, name), 0u);
}
