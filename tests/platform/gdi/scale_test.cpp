// The area average against a plain reference: each destination pixel the
// mean of the source area it covers, the edge repeated beyond the bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/gdi/scale.h"

namespace {

using gdi::ScaleJob;
using gdi::ScaleKernels;

// Exact mean of channel c over the source area of destination pixel (x, y).
double ReferenceChannel(const ScaleJob& job, int x, int y, int c) {
  // A mirrored destination is read as its unmirrored counterpart: with dw = 10, x = 0 stands for
  // 9. The rest of the function then needs no mirrored case.
  const int jx = job.mirror_x ? job.dw - 1 - x : x;
  const int jy = job.mirror_y ? job.dh - 1 - y : y;
  // Source pixel k covers [k * dn, (k + 1) * dn) in units of 1/dn pixel.
  auto overlap = [](int64_t k, int64_t j, int64_t sn, int64_t dn) {
    // Integers keep the overlap exact. Shrinking 3 pixels to 2, destination 0 covers [0, 3):
    // source 0 spans [0, 2) and weighs 2, source 1 spans [2, 4) and weighs 1.
    int64_t a = std::max(k * dn, j * sn), b = std::min((k + 1) * dn, (j + 1) * sn);
    return b > a ? double(b - a) : 0.0;
  };
  double sum = 0, area = 0;
  for (int ky = int(int64_t(jy) * job.sh / job.dh); ky <= int(int64_t(jy + 1) * job.sh / job.dh) && ky < job.sh; ++ky) {
    double wy = overlap(ky, jy, job.sh, job.dh);
    // The inclusive upper bound can name a row that is only touched: 4 rows into 2 gives 0 to 2
    // for the first, and row 2 overlaps by nothing.
    if (wy == 0) continue;
    // The clamp repeats the edge: with sy = -3, the first three rows of the rectangle all read row
    // 0.
    const uint32_t* row = job.src.Row(int(std::clamp<int64_t>(job.sy + ky, 0, job.src.height - 1)));
    for (int kx = int(int64_t(jx) * job.sw / job.dw); kx <= int(int64_t(jx + 1) * job.sw / job.dw) && kx < job.sw; ++kx) {
      double w = wy * overlap(kx, jx, job.sw, job.dw);
      uint32_t p = row[std::clamp<int64_t>(job.sx + kx, 0, job.src.width - 1)];
      sum += w * double((p >> (8 * c)) & 0xFF);
      area += w;
    }
  }
  // The weights add up to sw * sh, so the area is not zero for any rectangle of at least one
  // pixel.
  return sum / area;
}

// The bitmap's size is held apart from the job because its pixels, and the view of them, are made
// later by the caller.
struct Case {
  int src_w, src_h;
  ScaleJob job;
};

// Fills in the geometry only. The picks are drawn in a fixed order from one generator, so adding
// or moving one changes every case after it.
Case RandomCase(std::mt19937& rng, bool extreme) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Case c{};
  c.src_w = pick(1, extreme ? 300 : 40);
  c.src_h = pick(1, extreme ? 300 : 40);
  ScaleJob& j = c.job;
  // Source rectangles may reach past the bitmap, where its edge repeats.
  j.sx = pick(-3, c.src_w - 1);
  j.sy = pick(-3, c.src_h - 1);
  // Size and origin are picked independently, so a rectangle can miss the bitmap altogether: sx =
  // -3 with sw = 1 sees only the repeated edge.
  j.sw = pick(1, c.src_w + 4);
  j.sh = pick(1, c.src_h + 4);
  j.dw = extreme ? pick(1, 6) : pick(1, 70);
  j.dh = extreme ? pick(1, 6) : pick(1, 70);
  j.mirror_x = pick(0, 3) == 0;
  j.mirror_y = pick(0, 3) == 0;
  // Half the time only part of the destination, as under a clip.
  j.wx = 0, j.wy = 0, j.ww = j.dw, j.wh = j.dh;
  if (pick(0, 1)) {
    j.wx = pick(0, j.dw - 1);
    j.wy = pick(0, j.dh - 1);
    // The window stays inside the destination: with dw = 70 and wx = 60, ww is at most 10.
    j.ww = pick(1, j.dw - j.wx);
    j.wh = pick(1, j.dh - j.wy);
  }
  return c;
}

// The job is a copy, so pointing it at the local buffer leaves the caller's untouched. The result
// includes the frame: one row above and below, 9 columns on each side.
std::vector<uint32_t> Scale(ScaleJob job, ScaleKernels kernels) {
  // A frame of sentinels around the window catches writes outside it.
  const int pad = 9;
  const ptrdiff_t stride = job.ww + 2 * pad;
  std::vector<uint32_t> out(size_t(stride) * size_t(job.wh + 2), 0xDEADBEEF);
  job.out = out.data() + stride + pad;
  job.out_stride = stride;
  gdi::SetScaleKernels(kernels);
  gdi::ScaleAreaAverage(job);
  // The kernel choice outlives the call, so it is put back for whatever runs next.
  gdi::SetScaleKernels(ScaleKernels::kFastest);
  return out;
}

void CheckCases(bool extreme, int count, unsigned seed) {
  std::mt19937 rng(seed);
  for (int n = 0; n < count; ++n) {
    Case c = RandomCase(rng, extreme);
    std::vector<uint32_t> pixels(size_t(c.src_w) * size_t(c.src_h));
    for (uint32_t& p : pixels) p = rng();
    ScaleJob& j = c.job;
    // Bottom-up half the time: rows at a negative stride.
    if (n % 2) {
      j.src = gdi::PixelView{pixels.data(), c.src_w, c.src_w, c.src_h};
    } else {
      // The view starts at the last stored row and steps backwards, so its row 0 is the end of the
      // buffer.
      j.src = gdi::PixelView{pixels.data() + size_t(c.src_w) * size_t(c.src_h - 1), -ptrdiff_t(c.src_w), c.src_w,
                             c.src_h};
    }
    SCOPED_TRACE(testing::Message() << "case " << n << ": source " << c.src_w << "x" << c.src_h << " rect "
                                    << j.sx << "," << j.sy << " " << j.sw << "x" << j.sh << " to " << j.dw << "x"
                                    << j.dh << " window " << j.wx << "," << j.wy << " " << j.ww << "x" << j.wh
                                    << (j.mirror_x ? " mirrored across" : "") << (j.mirror_y ? " mirrored down" : ""));
    std::vector<uint32_t> fast = Scale(j, ScaleKernels::kFastest);
    std::vector<uint32_t> portable = Scale(j, ScaleKernels::kPortable);
    // Both kernels must agree to the bit, frame included, so checking one of them against the
    // reference covers both.
    ASSERT_EQ(fast, portable);
    // Must match the padding in Scale, or every index below is off.
    const int pad = 9;
    const int stride = j.ww + 2 * pad;
    for (int y = -1; y <= j.wh; ++y) {
      for (int x = -pad; x < j.ww + pad; ++x) {
        uint32_t got = fast[size_t((y + 1) * stride + x + pad)];
        if (y < 0 || y >= j.wh || x < 0 || x >= j.ww) {
          ASSERT_EQ(got, 0xDEADBEEFu) << "written outside the window at " << x << "," << y;
          continue;
        }
        for (int ch = 0; ch < 4; ++ch) {
          // The output starts at the window, while the reference counts from the whole
          // destination's corner, hence the added wx and wy.
          double want = ReferenceChannel(j, j.wx + x, j.wy + y, ch);
          // Less than one level off allows either rounding: a mean of 100.6 may come out as 100 or
          // 101.
          ASSERT_LT(std::fabs(double((got >> (8 * ch)) & 0xFF) - want), 1.0)
              << "pixel " << x << "," << y << " channel " << ch;
        }
      }
    }
  }
}

TEST(ScaleAreaAverage, MatchesTheMeanOfTheCoveredAreaOnRandomSizes) { CheckCases(false, 400, 20240517); }

// Up to 304 source pixels per side shrink to between 1 and 6, so one result can average tens of
// thousands of them.
TEST(ScaleAreaAverage, MatchesTheMeanOnExtremeReductions) { CheckCases(true, 60, 7); }

// A constant source must come back exactly, not merely within one level, so any drift in the sum
// of the weights shows.
TEST(ScaleAreaAverage, OnePixelSourceFillsTheDestination) {
  const uint32_t pixel = 0x80FF4001;
  for (ScaleKernels k : {ScaleKernels::kFastest, ScaleKernels::kPortable}) {
    ScaleJob j{};
    j.src = gdi::PixelView{&pixel, 1, 1, 1};
    j.sx = 0, j.sy = 0, j.sw = 1, j.sh = 1;
    j.dw = 37, j.dh = 5;
    j.wx = 0, j.wy = 0, j.ww = 37, j.wh = 5;
    std::vector<uint32_t> out = Scale(j, k);
    const int stride = 37 + 18;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 37; ++x) ASSERT_EQ(out[size_t((y + 1) * stride + x + 9)], pixel) << x << "," << y;
  }
}

}  // namespace
