/*
 * Writes a prepared source into the target pixels: one to one, rotated by nearest pixel, rotated
 * with smoothing, or as a plain copy of rows. The general path is Read, which turns each source
 * format into one kind of sample, Passes, which decides whether it counts, and Write, which
 * combines it with the target under the rule and fade. Unrotated first tries a faster route for
 * colour pictures, which has to give the same pixels. Callers must pass a clip that lies inside
 * the target, because writes are checked against the clip alone.
 */
#include "engine/transform/transfers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/transform/pixel_transform.h"

namespace transfer {
namespace {

constexpr double kPi = 3.14159;

struct Sample {
  uint32_t colour;  // 0x00RRGGBB
  uint32_t alpha;
  bool passes;  // the routine's pixel test
};

Sample Read(const Source& s, int32_t col, int32_t row) {
  const size_t i = size_t(s.y + row) * size_t(s.rowLength) + size_t(s.x + col);
  switch (s.format) {
    case Format::Colour: {
      // Bytes lie blue, green, red, alpha, and alpha 0 marks a pixel to skip; the palette entries
      // below are red first.
      const uint8_t* p = s.pixels + i * 4;
      return {uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16), p[3], p[3] != 0};
    }
    case Format::Index1: {
      const uint8_t index = s.pixels[i];
      const uint8_t* e = s.palette + index * 3;
      return {uint32_t(e[2]) | (uint32_t(e[1]) << 8) | (uint32_t(e[0]) << 16), 255, index != s.key};
    }
    case Format::Index2: {
      const uint8_t index = s.pixels[i * 2], a = s.pixels[i * 2 + 1];
      const uint8_t* e = s.palette + index * 3;
      return {uint32_t(e[2]) | (uint32_t(e[1]) << 8) | (uint32_t(e[0]) << 16), a, index != s.key && a != 0};
    }
  }
  return {0, 0, false};
}

// The weight w is the share of p out of 255, but the shift divides by 256, so full weight can come
// out one lower: 255 over 0 at 255 gives 65025 >> 8 = 254.
uint32_t Mix(uint32_t p, uint32_t q, uint32_t w) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t a = (p >> shift) & 255, b = (q >> shift) & 255;
    out |= (((a * w + b * (255 - w)) >> 8) & 255) << shift;
  }
  return out;
}

void Write(uint32_t& dst, const Sample& s, Rule rule, const Fade& fade, bool indexSource) {
  // A factor of 1 or more, or below 0, counts as full strength; 0.5 gives A = 127.
  const bool partial = fade.factor > 0 && fade.factor < 1;
  const uint32_t A = partial ? uint32_t(fade.factor * 255) & 255 : 255;
  // This value stands for no blend colour: the picture then fades toward what the target already
  // holds.
  const bool hasBlend = fade.blend != 0x00FF00FF;
  const uint32_t blend = uint32_t(GetRValue(fade.blend)) << 16 | uint32_t(GetGValue(fade.blend)) << 8 | GetBValue(fade.blend);
  switch (rule) {
    case Rule::Key:
      if (!partial) dst = s.colour | (indexSource ? 0xFF000000u : s.alpha << 24);
      else dst = Mix(s.colour, hasBlend ? blend : dst, A) | 0xFF000000u;
      return;
    case Rule::Alpha:
    case Rule::MaskedAlpha: {
      uint32_t a = s.alpha;
      // Fading thins the pixel's own alpha: 200 at A = 127 becomes 25400 >> 8 = 99.
      if (partial) a = (a * A) >> 8;
      if (hasBlend) {
        dst = Mix(s.colour, blend, a) | 0xFF000000u;
      } else if (dst >> 24) {
        dst = Mix(s.colour, dst, a) | (std::max(dst >> 24, a) << 24);
      } else {
        dst = s.colour | (a << 24);
      }
      if (rule == Rule::MaskedAlpha) dst |= 0xFF000000u;
      return;
    }
    case Rule::Invert:
      // The sample only decides that the pixel is written, not its colour, so inverting twice
      // brings the target's colour back.
      dst = (~dst & 0x00FFFFFFu) | 0xFF000000u;
      return;
  }
}

bool Passes(const Sample& s, Rule rule, uint32_t dst) {
  if (!s.passes) return false;
  return rule != Rule::MaskedAlpha || (dst >> 24) == 255;
}

// Has to match GeometryRadius cut to an integer: callers place the corner that far from the
// centre, and a different radius here would shift the rotated picture.
int32_t RoundedRadius(int32_t w, int32_t h) {
  const int32_t hw = (w + 1) / 2, hh = (h + 1) / 2;
  return int32_t(std::sqrt(double(hw) * hw + double(hh) * hh) + 0.5);
}

}  // namespace

namespace {

// (p x w + q x (255 - w)) >> 8 for the three colour channels at once: red
// and blue share one multiply in separate 16-bit lanes, which cannot carry
// into each other (255 x 255 < 65536).
inline uint32_t MixPacked(uint32_t p, uint32_t q, uint32_t w) {
  const uint32_t nw = 255 - w;
  const uint32_t rb = (((p & 0x00FF00FFu) * w + (q & 0x00FF00FFu) * nw) >> 8) & 0x00FF00FFu;
  const uint32_t g = ((((p >> 8) & 0xFFu) * w + ((q >> 8) & 0xFFu) * nw) >> 8) & 0xFFu;
  return rb | g << 8;
}

// Four pixels at a time (GCC/Clang vector extensions; lanes are pixels).
using Pixels4 = uint32_t __attribute__((vector_size(16)));

inline Pixels4 Load4(const void* p) {
  Pixels4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Store4(void* p, Pixels4 v) { std::memcpy(p, &v, sizeof v); }

#if defined(__SSE2__)
// (p x w + q x (255 - w)) >> 8 per channel of two pixels widened to 16 bits,
// w each pixel's alpha in `p`: the sum stays below 65536, so the 16-bit
// multiply serves (32-bit lanes would need one the baseline lacks).
inline __m128i MixTwo(__m128i p, __m128i q) {
  // Copies the alpha, the fourth word of each pixel, into all four of its words so that it
  // multiplies each channel.
  const __m128i w = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xFF), 0xFF);
  const __m128i nw = _mm_sub_epi16(_mm_set1_epi16(255), w);
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, w), _mm_mullo_epi16(q, nw)), 8);
}

inline Pixels4 MixByOwnAlpha(Pixels4 w, Pixels4 d) {
  const __m128i zero = _mm_setzero_si128(), pw = __m128i(w), pd = __m128i(d);
  const __m128i low = MixTwo(_mm_unpacklo_epi8(pw, zero), _mm_unpacklo_epi8(pd, zero));
  const __m128i high = MixTwo(_mm_unpackhi_epi8(pw, zero), _mm_unpackhi_epi8(pd, zero));
  // The alpha channel was mixed along with the colours and means nothing here, so it is cleared
  // for the caller to fill.
  return Pixels4(_mm_packus_epi16(low, high)) & 0x00FFFFFFu;
}
#else
inline Pixels4 MixByOwnAlpha(Pixels4 w, Pixels4 d) {
  const Pixels4 a = w >> 24, na = 255 - a;
  const Pixels4 rb = (((w & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * na) >> 8) & 0x00FF00FFu;
  const Pixels4 g = (((((w >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * na) >> 8) & 0xFFu) << 8;
  return rb | g;
}
#endif

// The alpha rule at full strength without a blend colour, as Write does it.
inline Pixels4 AlphaOver4(Pixels4 w, Pixels4 d) {
  // Lanes cannot branch, so each outcome is computed for all four pixels and the comparisons pick
  // per pixel: an empty source keeps the target, an empty target takes the source.
  const Pixels4 a = w >> 24, da = d >> 24;
  const Pixels4 over = MixByOwnAlpha(w, d) | ((da > a ? da : a) << 24);
  const Pixels4 put = da != 0 ? over : w;
  return a != 0 ? put : d;
}

inline uint32_t AlphaOver(uint32_t w, uint32_t d) {
  const uint32_t a = w >> 24, da = d >> 24;
  if (!a) return d;
  return da ? MixPacked(w, d, a) | (std::max(da, a) << 24) : w;
}

// The hot routes of the table's tiles: colour pixels at full strength with
// a colour key or their own alpha, without a blend colour. Each pixel gets
// exactly what Write gives it in these cases.
bool UnrotatedColourFullStrength(PixelTarget& t, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t left,
                                 int32_t top, const Source& s, Rule rule, const Fade& fade) {
  if (s.format != Format::Colour || fade.blend != 0x00FF00FF) return false;
  const bool full = fade.factor >= 1 || (rule == Rule::Alpha && fade.factor < 0);
  if (!full || (rule != Rule::Key && rule != Rule::Alpha)) return false;
  const size_t width = size_t(x1 - x0);
  for (int32_t y = y0; y < y1; ++y) {
    uint32_t* dst = t.pixels + size_t(y) * size_t(t.width) + size_t(x0);
    // Clipped columns are skipped in the source too: with left at -10 and x0 at 0, reading starts
    // 10 pixels in.
    const uint8_t* src = s.pixels + (size_t(s.y + y - top) * size_t(s.rowLength) + size_t(s.x + x0 - left)) * 4;
    size_t i = 0;
    if (rule == Rule::Key) {
      for (; i + 4 <= width; i += 4) {
        const Pixels4 w = Load4(src + i * 4);
        Store4(dst + i, (w >> 24) != 0 ? w : Load4(dst + i));
      }
      for (; i < width; ++i) {
        uint32_t w;
        std::memcpy(&w, src + i * 4, 4);
        if (w >> 24) dst[i] = w;
      }
      continue;
    }
    for (; i + 4 <= width; i += 4) Store4(dst + i, AlphaOver4(Load4(src + i * 4), Load4(dst + i)));
    // Up to three pixels are left over, and a store of four would run past x1.
    for (; i < width; ++i) {
      uint32_t w;
      std::memcpy(&w, src + i * 4, 4);
      dst[i] = AlphaOver(w, dst[i]);
    }
  }
  return true;
}

}  // namespace

void Unrotated(PixelTarget& t, const RECT& clip, int32_t left, int32_t top, const Source& s, Rule rule, Fade fade) {
  const int32_t x0 = std::max(left, clip.left), y0 = std::max(top, clip.top);
  const int32_t x1 = std::min(left + s.width, clip.right), y1 = std::min(top + s.height, clip.bottom);
  if (x1 <= x0 || y1 <= y0) return;
  if (UnrotatedColourFullStrength(t, x0, y0, x1, y1, left, top, s, rule, fade)) return;
  const bool indexSource = s.format != Format::Colour;
  for (int32_t y = y0; y < y1; ++y) {
    uint32_t* row = t.pixels + size_t(y) * size_t(t.width);
    for (int32_t x = x0; x < x1; ++x) {
      const Sample sample = Read(s, x - left, y - top);
      if (Passes(sample, rule, row[x])) Write(row[x], sample, rule, fade, indexSource);
    }
  }
}

// Walks the target square and turns each pixel back into the source, which leaves no holes as
// turning source pixels forward would. Positive angles turn the picture counter-clockwise: at 90,
// C is 0 and S is 1023, so the pixel 10 to the right of the centre reads 10 rows below the
// source's centre.
void Nearest(PixelTarget& t, const RECT& clip, int32_t left, int32_t top, const Source& s, double angle, Rule rule,
             Fade fade) {
  const double r = angle * kPi / 180;
  const int32_t C = int32_t(std::cos(r) * 1024), S = int32_t(std::sin(r) * 1024);
  const int32_t hw = (s.width + 1) / 2, hh = (s.height + 1) / 2;
  const int32_t R = RoundedRadius(s.width, s.height);
  const bool indexSource = s.format != Format::Colour;
  for (int32_t j = 0; j < 2 * R; ++j) {
    const int32_t y = top + j;
    if (y < clip.top || y >= clip.bottom) continue;
    const int32_t dy = R - j;
    for (int32_t i = 0; i < 2 * R; ++i) {
      const int32_t x = left + i;
      if (x < clip.left || x >= clip.right) continue;
      const int32_t dx = i - R;
      const int32_t col = hw + ((dx * C + dy * S) >> 10);
      const int32_t row = hh - ((dy * C - dx * S) >> 10);
      if (col < 0 || col >= s.width || row < 0 || row >= s.height) continue;
      uint32_t& dst = t.pixels[size_t(y) * size_t(t.width) + size_t(x)];
      const Sample sample = Read(s, col, row);
      if (Passes(sample, rule, dst)) Write(dst, sample, rule, fade, indexSource);
    }
  }
}

// Uses Nearest's mapping with 16 fraction bits, of which the upper eight weigh the four
// neighbouring pixels. It takes neither a rule nor a blend colour; BlendPixel combines the result
// with the target.
void Smooth(PixelTarget& t, const RECT& clip, int32_t left, int32_t top, const Source& s, double angle, double factor) {
  const double r = angle * kPi / 180;
  const int64_t C = int64_t(std::cos(r) * 65536), S = int64_t(std::sin(r) * 65536);
  const int32_t R = RoundedRadius(s.width, s.height);
  const uint32_t F = factor < 0 || factor >= 1 ? 255 : uint32_t(factor * 255);
  auto word = [&](int32_t col, int32_t row) {
    const Sample p = Read(s, col, row);
    return p.colour | (p.alpha << 24);
  };
  for (int32_t j = 0; j < 2 * R; ++j) {
    const int32_t y = top + j;
    if (y < clip.top || y >= clip.bottom) continue;
    const int64_t dy = R - j;
    for (int32_t i = 0; i < 2 * R; ++i) {
      const int32_t x = left + i;
      if (x < clip.left || x >= clip.right) continue;
      const int64_t dx = i - R;
      // Starts from half of the size plus one in 16-bit fixed point: a width of 100 gives 50.5.
      // The sums are 64-bit because dx * C can outgrow 32 bits.
      const int64_t u = (int64_t(s.width + 1) << 15) + dx * C + dy * S;
      const int64_t v = (int64_t(s.height + 1) << 15) - (dy * C - dx * S);
      const int32_t col = int32_t(u >> 16), row = int32_t(v >> 16);
      if (col < 0 || col >= s.width || row < 0 || row >= s.height) continue;
      uint32_t sample;
      // The border is read plainly, since the last column and row have no neighbour to mix with.
      if (col == 0 || row == 0 || col >= s.width - 1 || row >= s.height - 1) {
        sample = word(col, row);
      } else {
        const uint32_t fx = uint32_t(u >> 8) & 255, fy = uint32_t(v >> 8) & 255;
        // The weights add up to 256: fx = 128 and fy = 64 give 32, 96, 32 and 96.
        const uint32_t w11 = (fx * fy) >> 8, w10 = fx - w11, w01 = fy - w11, w00 = 256 - fx - fy + w11;
        const uint32_t p00 = word(col, row), p10 = word(col + 1, row), p01 = word(col, row + 1),
                       p11 = word(col + 1, row + 1);
        // Two channels share each multiply; with weights totalling 256 a lane reaches at most 255
        // x 256 = 65280 and cannot spill into the next. The second sum is not shifted, as its
        // upper bytes already sit in place for green and alpha.
        const uint32_t rb = ((p00 & 0x00FF00FF) * w00 + (p10 & 0x00FF00FF) * w10 + (p01 & 0x00FF00FF) * w01 +
                             (p11 & 0x00FF00FF) * w11) >> 8;
        const uint32_t ag = ((p00 >> 8 & 0x00FF00FF) * w00 + (p10 >> 8 & 0x00FF00FF) * w10 +
                             (p01 >> 8 & 0x00FF00FF) * w01 + (p11 >> 8 & 0x00FF00FF) * w11);
        sample = (rb & 0x00FF00FF) | (ag & 0xFF00FF00);
      }
      uint32_t& dst = t.pixels[size_t(y) * size_t(t.width) + size_t(x)];
      dst = BlendPixel(dst, sample, F);
    }
  }
}

void CopyRows(PixelTarget& t, const RECT& clip, int32_t left, int32_t top, const Source& s) {
  const int32_t x0 = std::max(left, clip.left), y0 = std::max(top, clip.top);
  const int32_t x1 = std::min(left + s.width, clip.right), y1 = std::min(top + s.height, clip.bottom);
  // A negative width would turn into a huge byte count in memcpy, while an empty height just skips
  // the loop.
  if (x1 <= x0) return;
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* src = s.pixels + (size_t(s.y + y - top) * size_t(s.rowLength) + size_t(s.x + x0 - left)) * 4;
    std::memcpy(t.pixels + size_t(y) * size_t(t.width) + size_t(x0), src, size_t(x1 - x0) * 4);
  }
}

}  // namespace transfer
