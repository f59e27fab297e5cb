/*
 * Draws small images through PixelTransform onto in-memory canvases and compares exact pixel
 * words, covering copying, mixing, palettes, scaling, rotation, clipping and inversion. Colour
 * builds the source, At the placement, and Canvas owns the target memory. Blending expectations
 * depend on the rounding of a shift by 8, so a full-strength mix can land one below 255. The last
 * test replays the pixel rules over pseudo-random data.
 */
#include "engine/transform/pixel_transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// None of the hand-written sources contains this word, so finding it means the pixel was not
// written.
constexpr uint32_t kSentinel = 0x12345678;

// The target points into this object's own vector. Resizing the vector could leave that pointer
// dangling, and a copied Canvas would still draw into the original.
struct Canvas {
  Canvas(int w, int h, uint32_t fill = kSentinel) : pixels(size_t(w) * h, fill) {
    target.pixels = pixels.data();
    target.width = w;
    target.height = h;
  }
  uint32_t At(int x, int y) const { return pixels[size_t(y) * target.width + x]; }
  std::vector<uint32_t> pixels;
  PixelTarget target;
};

// A colour image from 0xAARRGGBB words.
ImageRecord Colour(int w, int h, const std::vector<uint32_t>& words, uint32_t flags) {
  ImageRecord image;
  image.width = uint16_t(w);
  image.height = uint16_t(h);
  image.frameCount = 1;
  image.flags = flags;
  // Bytes go in low first, so memory holds blue, green, red, alpha.
  for (uint32_t v : words)
    for (int i = 0; i < 4; ++i) image.pixels.push_back(uint8_t(v >> (8 * i)));
  return image;
}

// The position is a centre. In the unrotated cases the top-left lands at the centre minus half the
// size rounded up: a width of 13 at 8 starts at 8 - 7 = 1.
EntityGeometry At(int cx, int cy, int w, int h, double angle = 0, uint32_t flags = 0) {
  EntityGeometry g;
  g.x = cx;
  g.y = cy;
  g.width = w;
  g.height = h;
  g.angle = angle;
  g.flags = flags;
  return g;
}

}  // namespace

TEST(PixelTransform, PlainCopyAndKeyTransfer) {
  const std::vector<uint32_t> words = {0xFF0000FF, 0x00FFFFFF, 0x80112233, 0xFF00FF00};
  for (uint32_t flags : {0u, kImageTransparent}) {
    Canvas c(4, 4);
    EntityGeometry g = At(2, 2, 2, 2);  // top-left (1, 1)
    PixelTransform(c.target, g, Colour(2, 2, words, flags), 0, 0, 2, 2, 1.0, 0x00FF00FF);
    EXPECT_EQ(c.At(1, 1), 0xFF0000FFu);
    EXPECT_EQ(c.At(2, 1), flags ? kSentinel : 0x00FFFFFFu) << flags;  // alpha 0 copied only without flag 1
    EXPECT_EQ(c.At(1, 2), 0x80112233u);
    EXPECT_EQ(c.At(0, 0), kSentinel);
    EXPECT_EQ(c.At(3, 3), kSentinel);
  }
}

TEST(PixelTransform, HalfFactorMixesByShift) {
  Canvas c(1, 1, 0xFF000000);
  EntityGeometry g = At(1, 1, 1, 1);  // top-left (0, 0)
  // With 0x00FF00FF as the last argument the mix is made with the target; the blended case below
  // passes a real colour instead.
  PixelTransform(c.target, g, Colour(1, 1, {0xFFFFFFFF}, 0), 0, 0, 1, 1, 0.5, 0x00FF00FF);
  EXPECT_EQ(c.At(0, 0), 0xFF7E7E7Eu);  // (255 x 127) >> 8 = 126
  Canvas blended(1, 1, 0xFF000000);
  PixelTransform(blended.target, g, Colour(1, 1, {0xFFFFFFFF}, 0), 0, 0, 1, 1, 0.5, RGB(0, 0, 255));
  // Blue gets (255 x 127 + 255 x 128) >> 8 = 254, while red and green meet zero in the blend
  // colour and stay at 126.
  EXPECT_EQ(blended.At(0, 0), 0xFF7E7EFEu);  // blue mixed with the blend colour, not the target
  Canvas none(1, 1);
  PixelTransform(none.target, g, Colour(1, 1, {0xFFFFFFFF}, 0), 0, 0, 1, 1, 0.0, 0x00FF00FF);
  // A factor of zero leaves the target untouched.
  EXPECT_EQ(none.At(0, 0), kSentinel);
}

TEST(PixelTransform, OwnAlphaOverTargets) {
  Canvas c(2, 1, 0);
  // The left pixel has alpha 0 and the right one is opaque black, so one draw covers both target
  // cases.
  c.pixels[1] = 0xFF000000;
  EntityGeometry g = At(1, 1, 2, 1);
  PixelTransform(c.target, g, Colour(2, 1, {0x80FF0000, 0x80FF0000}, kImageOwnAlpha | kImageTransparent), 0, 0, 2,
                 1, 1.0, 0x00FF00FF);
  EXPECT_EQ(c.At(0, 0), 0x80FF0000u);                    // over nothing: the source as it is
  EXPECT_EQ(c.At(1, 0), 0xFF7F0000u);  // over black: (255 x 128) >> 8, alpha kept at max
  Canvas masked(2, 1, 0);
  masked.pixels[1] = 0xFF000000;
  g.flags = kGeometryOverOpaque;
  PixelTransform(masked.target, g, Colour(2, 1, {0x80FF0000, 0x80FF0000}, kImageOwnAlpha), 0, 0, 2, 1, 1.0,
                 0x00FF00FF);
  EXPECT_EQ(masked.At(0, 0), 0u);  // only over opaque pixels
  EXPECT_EQ(masked.At(1, 0), 0xFF7F0000u);
}

TEST(PixelTransform, PalettedOneAndTwoBytes) {
  ImageRecord image;
  image.width = 3;
  image.height = 1;
  image.frameCount = 1;
  image.flags = kImageOwnPalette | kImageTransparent;
  // Palette entries are red, green, blue triples, the reverse of the byte order in colour pixels.
  image.ownPalette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  // Points into the record's own vector, which must not be reallocated while the pointer is in
  // use.
  image.palette = image.ownPalette.data();
  image.paletteCount = 3;
  image.colourKey = 1;
  image.pixels = {0, 1, 2};
  Canvas c(3, 1);
  EntityGeometry g = At(2, 1, 3, 1);
  PixelTransform(c.target, g, image, 0, 0, 3, 1, 1.0, 0x00FF00FF);
  EXPECT_EQ(c.At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(c.At(1, 0), kSentinel);  // the key index
  EXPECT_EQ(c.At(2, 0), 0xFF0000FFu);

  image.flags |= kImageOwnAlpha;
  // With own alpha each pixel is an index followed by its alpha. The middle one is the key index
  // at full alpha, and it must still be skipped.
  image.pixels = {0, 255, 1, 255, 2, 0};
  Canvas two(3, 1, 0xFF000000);
  PixelTransform(two.target, g, image, 0, 0, 3, 1, 1.0, 0x00FF00FF);
  // Full alpha goes through the mix too: (255 x 255) >> 8 = 254.
  EXPECT_EQ(two.At(0, 0), 0xFFFE0000u);
  EXPECT_EQ(two.At(1, 0), 0xFF000000u);  // key
  EXPECT_EQ(two.At(2, 0), 0xFF000000u);  // alpha 0

  // The colours remain in ownPalette; the pointer alone decides whether there is a palette.
  image.palette = nullptr;  // no palette: nothing drawn
  Canvas none(3, 1);
  PixelTransform(none.target, g, image, 0, 0, 3, 1, 1.0, 0x00FF00FF);
  EXPECT_EQ(none.At(0, 0), kSentinel);
}

TEST(PixelTransform, ScalingToTheGeometrySize) {
  Canvas c(4, 2);
  EntityGeometry g = At(2, 1, 4, 2);  // top-left (0, 0)
  // Each source pixel is doubled across and the single row is repeated, with no mixing at the
  // colour edge.
  PixelTransform(c.target, g, Colour(2, 1, {0xFF0000FF, 0xFF00FF00}, 0), 0, 0, 2, 1, 1.0, 0x00FF00FF);
  EXPECT_EQ(c.pixels, (std::vector<uint32_t>{0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFF00FF00, 0xFF0000FF,
                                             0xFF0000FF, 0xFF00FF00, 0xFF00FF00}));
  const uint32_t src[] = {1, 2, 3, 4};
  // Three columns from two: x * 2 / 3 gives source columns 0, 0 and 1.
  auto scaled = ScaleImage32(src, 2, 2, 0, 0, 2, 2, 3, 1);
  EXPECT_EQ(scaled[0], 1u);
  EXPECT_EQ(scaled[1], 1u);
  EXPECT_EQ(scaled[2], 2u);
  // A zero target width yields null, not an empty array.
  EXPECT_EQ(ScaleImage32(src, 2, 2, 0, 0, 2, 2, 0, 1), nullptr);
}

TEST(PixelTransform, RotationsStayInsideTheirSquareAndTheClip) {
  // 3 x 1 image turned by 90 degrees nearest: a vertical bar of 3 pixels.
  Canvas c(9, 9);
  EntityGeometry g = At(4, 4, 3, 1, 90);
  PixelTransform(c.target, g, Colour(3, 1, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000}, 0), 0, 0, 3, 1, 1.0, 0x00FF00FF);
  // With radius 2 around 4, drawing may touch columns and rows 2 to 5 only.
  const int R = int(GeometryRadius(3, 1));  // 2
  int written = 0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      if (c.At(x, y) == kSentinel) continue;
      ++written;
      EXPECT_TRUE(x >= 4 - R && x < 4 + R && y >= 4 - R && y < 4 + R) << x << "," << y;
    }
  // The turn must neither lose nor repeat a source pixel.
  EXPECT_EQ(written, 3);

  Canvas clipped(9, 9);
  g = At(4, 4, 3, 3, 45, kGeometryClip);
  // The world position equals the canvas position here, so the clip's left edge of 4 can be
  // checked directly as canvas column 4.
  g.clip = {4, 0, 9, 9};
  g.worldX = 4;
  g.worldY = 4;
  PixelTransform(clipped.target, g, Colour(3, 3, std::vector<uint32_t>(9, 0xFFFFFFFF), 0), 0, 0, 3, 3, 1.0,
                 0x00FF00FF);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(clipped.At(x, y), kSentinel);

  Canvas smooth(9, 9, 0);
  // All source pixels share one colour, so smoothing between them must return that colour. Alpha
  // is masked out of the comparison.
  g = At(4, 4, 3, 3, 180, kGeometrySmooth);
  PixelTransform(smooth.target, g, Colour(3, 3, std::vector<uint32_t>(9, 0xFF204060), 0), 0, 0, 3, 3, 1.0,
                 0x00FF00FF);
  EXPECT_EQ(smooth.At(4, 4) & 0x00FFFFFF, 0x00204060u);
}

TEST(PixelTransform, InvertAndBlendPixel) {
  Canvas c(3, 3, 0xFF0F0F0F);
  EntityGeometry g = At(2, 2, 1, 1, 0, kGeometryInvert);
  PixelTransform(c.target, g, Colour(1, 1, {0xFF000000}, kImageTransparent), 0, 0, 1, 1, 1.0, 0x00FF00FF);
  // Each colour byte of the target is flipped, 0x0F to 0xF0, while alpha stays at 255 and the
  // black of the source does not show.
  EXPECT_EQ(c.At(1, 1), 0xFFF0F0F0u);
  EXPECT_EQ(c.At(0, 0), 0xFF0F0F0Fu);

  // Over an empty pixel the colour is kept whole and only the alpha is scaled, 255 to 254.
  EXPECT_EQ(BlendPixel(0x00000000, 0xFF112233, 255), 0xFE112233u);
  // The strength becomes 254 first, and then (255 x 254) >> 8 = 253 in each colour.
  EXPECT_EQ(BlendPixel(0xFF000000, 0xFFFFFFFF, 255), 0xFEFDFDFDu);  // a = 254
}

TEST(PixelTransform, ShortRecordsAndOutsideRectanglesDrawNothing) {
  ImageRecord image = Colour(2, 2, {1, 2, 3, 4}, 0);
  // The first row is complete, yet nothing of it may be drawn: a short record is refused as a
  // whole.
  image.pixels.resize(8);  // claims 2 x 2, holds 2 pixels
  Canvas c(2, 2);
  EntityGeometry g = At(1, 1, 2, 2);
  PixelTransform(c.target, g, image, 0, 0, 2, 2, 1.0, 0x00FF00FF);
  EXPECT_EQ(c.At(0, 0), kSentinel);
  // The source rectangle starts at column 5 of an image two pixels wide.
  PixelTransform(c.target, g, Colour(2, 2, {1, 2, 3, 4}, 0), 5, 0, 2, 2, 1.0, 0x00FF00FF);
  EXPECT_EQ(c.At(0, 0), kSentinel);
}

namespace {

// The fast rows of the unrotated key and alpha transfers give what the
// per-pixel rules give, for every mix of alpha values and odd row lengths.
TEST(PixelTransform, FastRowsFollowThePixelRules) {
  // A fixed seed makes a failure repeat on the next run.
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed;
  };
  // 13 = 8 + 4 + 1, so a row handled in groups of 2, 4, 8 or 16 pixels always leaves some over.
  const int w = 13, h = 5;
  std::vector<uint32_t> words(size_t(w) * h);
  for (uint32_t& v : words) {
    // About a quarter of the alphas are 0 and a quarter 255; the rest vary, so the special values
    // and the general mix fall side by side within a row.
    const uint32_t pick = next() % 4;
    v = (next() & 0x00FFFFFF) | (pick == 0 ? 0u : pick == 1 ? 255u << 24 : (next() % 256) << 24);
  }
  for (const uint32_t flags : {kImageTransparent, kImageOwnAlpha}) {
    Canvas canvas(16, 8, 0);
    for (uint32_t& p : canvas.pixels) {
      const uint32_t pick = next() % 3;
      p = (next() & 0x00FFFFFF) | (pick == 0 ? 0u : pick == 1 ? 255u << 24 : (next() % 256) << 24);
    }
    // The transfer overwrites the canvas, and the expected values need the old target pixels.
    const std::vector<uint32_t> before = canvas.pixels;
    EntityGeometry g = At(8, 4, w, h);  // top-left (1, 1)
    PixelTransform(canvas.target, g, Colour(w, h, words, flags), 0, 0, w, h, 1.0, 0x00FF00FF);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The target index is shifted by one row and one column to match the top-left at (1, 1).
        const uint32_t s = words[size_t(y) * w + x], d = before[size_t(y + 1) * 16 + x + 1];
        const uint32_t a = s >> 24, da = d >> 24;
        uint32_t expected = d;
        if (flags == kImageTransparent) {
          if (a) expected = s;
        } else if (a) {
          if (!da) {
            expected = s;
          } else {
            // Alpha takes the larger of the two, while colours mix by source alpha: 200 over 100
            // at alpha 128 gives (25600 + 12700) >> 8 = 149.
            expected = std::max(a, da) << 24;
            for (int shift = 0; shift < 24; shift += 8)
              expected |= (((((s >> shift) & 255) * a + ((d >> shift) & 255) * (255 - a)) >> 8) & 255) << shift;
          }
        }
        ASSERT_EQ(canvas.At(x + 1, y + 1), expected) << "flags " << flags << " at " << x << "," << y;
      }
  }
}

}  // namespace
