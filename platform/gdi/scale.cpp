#include "platform/gdi/scale.h"

#include <algorithm>
#include <iterator>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace gdi {

namespace {

int Clamp(int64_t v, int lo, int hi) { return int(v < lo ? lo : (v > hi ? hi : v)); }

// Source index of destination index j for the nearest-pixel scale.
int NearestIndex(int64_t j, int64_t s0, int64_t sn, int64_t dn, bool mirror, int limit) {
  if (mirror) j = dn - 1 - j;
  const int64_t k = int64_t((__int128(2) * j + 1) * sn / (__int128(2) * dn));
  return Clamp(s0 + k, 0, limit - 1);
}

int64_t TapBound(int64_t sn, int64_t dn) { return (sn + dn - 1) / dn + 1; }

// At most this many source pixels share one destination pixel: as many as
// the source has, when a huge source rectangle reaches past the bitmap.
int MostShares(int64_t sn, int64_t dn, int limit) { return int(std::min<int64_t>(TapBound(sn, dn), limit)); }

// A source pixel's share of a destination pixel, in units of 1/dn pixel.
struct Share {
  int index;
  int64_t amount;
};

// The source pixels destination index j covers, in order. Beyond the
// bitmap its edge pixel repeats: that part is counted in one sum, so a
// huge source rectangle costs what the bitmap has, not what it spans.
void Cover(int64_t j, int64_t s0, int64_t sn, int64_t dn, bool mirror, int limit, std::vector<Share>& out) {
  out.clear();
  if (mirror) j = dn - 1 - j;
  // Destination pixel j covers [a, b); source pixel k covers [k dn, (k + 1) dn).
  const int64_t a = j * sn, b = a + sn;
  auto add = [&](int index, int64_t amount) {
    if (amount <= 0) return;
    if (!out.empty() && out.back().index == index) {
      out.back().amount += amount;
    } else {
      out.push_back(Share{index, amount});
    }
  };
  if (limit == 1) {
    add(0, sn);
    return;
  }
  // A start further than the rectangle's width off the bitmap picks what
  // that one does.
  s0 = std::clamp<int64_t>(s0, -sn, limit);
  add(0, std::min(b, (1 - s0) * dn) - a);  // pixels s0 + k <= 0
  const int64_t k_end = std::min((b + dn - 1) / dn, limit - 1 - s0);
  for (int64_t k = std::max(a / dn, 1 - s0); k < k_end; ++k) {
    add(int(s0 + k), std::min((k + 1) * dn, b) - std::max(k * dn, a));
  }
  add(limit - 1, b - std::max(a, (limit - 1 - s0) * dn));  // pixels s0 + k >= limit - 1
}

// For each destination index of the window, `taps` source indices and
// weights in 1/65536 that sum to 65536 (unused taps weigh 0).
struct Taps {
  int count = 0;
  std::vector<int> index;
  std::vector<uint32_t> weight;
};

Taps AreaTaps(int64_t s0, int64_t sn, int64_t dn, bool mirror, int64_t w0, int wn, int limit) {
  Taps t;
  t.count = MostShares(sn, dn, limit);
  t.index.assign(size_t(wn) * size_t(t.count), Clamp(s0, 0, limit - 1));
  t.weight.assign(size_t(wn) * size_t(t.count), 0);
  std::vector<Share> shares;
  for (int i = 0; i < wn; ++i) {
    Cover(w0 + i, s0, sn, dn, mirror, limit, shares);
    size_t base = size_t(i) * size_t(t.count);
    uint32_t sum = 0;
    size_t best = base;
    for (size_t n = 0; n < shares.size(); ++n) {
      uint32_t w = uint32_t((shares[n].amount * 65536) / sn);
      t.index[base + n] = shares[n].index;
      t.weight[base + n] = w;
      sum += w;
      if (w > t.weight[best]) best = base + n;
    }
    t.weight[best] += 65536 - sum;  // rounding leftovers go to the largest share
  }
  return t;
}

// A pixel as two words of two 32-bit lanes: (blue, red) and (green, alpha).
struct Wide {
  uint64_t lo, hi;
};

inline Wide Expand(uint32_t p) {
  return Wide{uint64_t(p & 0xFF) | (uint64_t(p & 0xFF0000) << 16),
              uint64_t((p >> 8) & 0xFF) | (uint64_t(p >> 24) << 32)};
}

constexpr uint64_t kHalf = 0x0000800000008000ull;
constexpr uint64_t kLanes = 0x000000FF000000FFull;

inline uint32_t Pack(uint64_t lo, uint64_t hi) {
  lo = ((lo + kHalf) >> 16) & kLanes;
  hi = ((hi + kHalf) >> 16) & kLanes;
  return uint32_t(lo) | uint32_t(lo >> 16) | uint32_t(hi << 8) | uint32_t(hi >> 8);
}

}  // namespace

void ScaleNearest(const ScaleJob& job) {
  std::vector<int> xs(size_t(job.ww));
  for (int i = 0; i < job.ww; ++i) {
    xs[size_t(i)] = NearestIndex(job.wx + i, job.sx, job.sw, job.dw, job.mirror_x, job.src.width);
  }
  for (int r = 0; r < job.wh; ++r) {
    int y = NearestIndex(job.wy + r, job.sy, job.sh, job.dh, job.mirror_y, job.src.height);
    const uint32_t* in = job.src.Row(y);
    uint32_t* out = job.out + job.out_stride * r;
    for (int i = 0; i < job.ww; ++i) out[i] = in[xs[size_t(i)]];
  }
}

// The separable filter used for all but extreme reductions. A source row is
// filtered across into 16-bit channels holding value * 256; destination rows
// then mix those rows. Weights are in 1/65536 and each product is rounded
// down, so the vector kernels and the portable ones give the same pixels.
namespace {

// More taps than this and the rounding down could drift by a whole step:
// such reductions take the wide path below.
constexpr int kMaxTaps = 32;

// For each destination index of the window, a run of consecutive source
// indices (the edge pixel counted once however often the area repeats it)
// and their weights; a whole pixel weighs 65535 so a weight fits 16 bits.
struct Filter {
  int stride = 0;  // weights kept per index
  int taps = 0;    // longest run
  std::vector<int> first;
  std::vector<int> count;
  std::vector<uint16_t> weight;
};

Filter AreaFilter(int64_t s0, int64_t sn, int64_t dn, bool mirror, int64_t w0, int wn, int limit) {
  Filter f;
  f.stride = MostShares(sn, dn, limit);
  f.first.assign(size_t(wn), 0);
  f.count.assign(size_t(wn), 0);
  f.weight.assign(size_t(wn) * size_t(f.stride), 0);
  std::vector<Share> covered;
  std::vector<uint32_t> share(size_t(f.stride));
  for (int i = 0; i < wn; ++i) {
    Cover(w0 + i, s0, sn, dn, mirror, limit, covered);
    const int n = int(covered.size());
    // Rounding the running total keeps the sum exact and each share close.
    int64_t total = 0;
    uint32_t before = 0;
    for (int t = 0; t < n; ++t) {
      total += covered[size_t(t)].amount;
      uint32_t upto = uint32_t((total * 65536 + sn / 2) / sn);
      share[size_t(t)] = upto - before;
      before = upto;
    }
    int t0 = 0, t1 = n - 1;
    while (share[size_t(t0)] == 0) ++t0;
    while (share[size_t(t1)] == 0) --t1;
    f.first[size_t(i)] = covered[size_t(t0)].index;
    f.count[size_t(i)] = t1 - t0 + 1;
    f.taps = std::max(f.taps, t1 - t0 + 1);
    for (int t = t0; t <= t1; ++t) {
      f.weight[size_t(i) * size_t(f.stride) + size_t(t - t0)] = uint16_t(std::min<uint32_t>(share[size_t(t)], 65535));
    }
  }
  return f;
}

// One source row filtered across: out[4 * i + c] for channel c of pixel i.
void FilterRowPortable(const uint32_t* src, const Filter& fx, uint16_t* out) {
  for (size_t i = 0; i < fx.first.size(); ++i) {
    const uint32_t* p = src + fx.first[i];
    const uint16_t* w = &fx.weight[i * size_t(fx.stride)];
    uint32_t acc[4] = {0, 0, 0, 0};
    for (int t = 0; t < fx.count[i]; ++t) {
      for (int c = 0; c < 4; ++c) acc[c] += ((((p[t] >> (8 * c)) & 0xFF) << 8) * w[t]) >> 16;
    }
    for (int c = 0; c < 4; ++c) out[4 * i + size_t(c)] = uint16_t(acc[c]);
  }
}

// Channels [begin, end) of a destination row from `n` filtered rows.
void MixRowsPortable(const uint16_t* const* rows, const uint16_t* w, int n, size_t begin, size_t end,
                     uint8_t* out) {
  for (size_t k = begin; k < end; ++k) {
    uint32_t acc = rows[0][k];
    if (n > 1) {
      acc = 0;
      for (int t = 0; t < n; ++t) acc += (uint32_t(rows[t][k]) * w[t]) >> 16;
    }
    out[k] = uint8_t(std::min<uint32_t>(255, (acc + 128) >> 8));
  }
}

bool g_portable_only = false;

#if defined(__x86_64__)
#define MJ_AVX2 __attribute__((target("avx2")))

struct alignas(32) Lanes {
  uint8_t mask[32];
  uint16_t weight[16];
};

// The filter across recast for 256-bit shuffles: each 128-bit lane makes two
// destination pixels from a window of four source pixels; per tap, a byte
// shuffle lifts that tap's pixel into the high bytes of 16-bit channels to
// be scaled by its weight.
struct Windows {
  int taps = 0;
  std::vector<int> start;   // window start per lane, two lanes per group
  std::vector<Lanes> lane;  // `taps` per group of four pixels
};

// False when some pair of neighbours reaches past four source pixels.
bool MakeWindows(const Filter& fx, int width, Windows* out) {
  const int n = int(fx.first.size());
  if (width < 4 || fx.taps > 4) return false;
  const int groups = (n + 3) / 4;
  out->taps = fx.taps;
  out->start.assign(size_t(groups) * 2, 0);
  Lanes blank{};
  std::fill(std::begin(blank.mask), std::end(blank.mask), 0x80);  // 0x80 shuffles in a zero
  out->lane.assign(size_t(groups) * size_t(fx.taps), blank);
  for (int g = 0; g < groups; ++g) {
    for (int half = 0; half < 2; ++half) {
      const int i0 = 4 * g + 2 * half;
      int s = width - 4;
      for (int i = i0; i < std::min(i0 + 2, n); ++i) s = std::min(s, fx.first[size_t(i)]);
      out->start[size_t(2 * g + half)] = s;
      for (int i = i0; i < std::min(i0 + 2, n); ++i) {
        if (fx.first[size_t(i)] + fx.count[size_t(i)] - s > 4) return false;
        for (int t = 0; t < fx.count[size_t(i)]; ++t) {
          Lanes& l = out->lane[size_t(g) * size_t(fx.taps) + size_t(t)];
          const int from = 4 * (fx.first[size_t(i)] + t - s);
          for (int c = 0; c < 4; ++c) {
            const int u = 8 * half + 4 * (i - i0) + c;  // 16-bit channel within the group
            l.mask[2 * u + 1] = uint8_t(from + c);
            l.weight[u] = fx.weight[size_t(i) * size_t(fx.stride) + size_t(t)];
          }
        }
      }
    }
  }
  return true;
}

// kTaps is fixed so the tap loop unrolls and nothing is reloaded per group.
template <int kTaps>
MJ_AVX2 void FilterGroupsAvx2(const uint32_t* src, const int* start, const Lanes* l, size_t groups,
                              uint16_t* out) {
  for (size_t g = 0; g < groups; ++g, l += kTaps) {
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + start[2 * g]));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + start[2 * g + 1]));
    __m256i pixels = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    __m256i acc = _mm256_setzero_si256();
    for (int t = 0; t < kTaps; ++t) {
      __m256i m = _mm256_load_si256(reinterpret_cast<const __m256i*>(l[t].mask));
      __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(l[t].weight));
      acc = _mm256_add_epi16(acc, _mm256_mulhi_epu16(_mm256_shuffle_epi8(pixels, m), w));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 * g), acc);
  }
}

void FilterRowAvx2(const uint32_t* src, const Windows& win, size_t groups, uint16_t* out) {
  const int* start = win.start.data();
  const Lanes* l = win.lane.data();
  switch (win.taps) {
    case 1: FilterGroupsAvx2<1>(src, start, l, groups, out); break;
    case 2: FilterGroupsAvx2<2>(src, start, l, groups, out); break;
    case 3: FilterGroupsAvx2<3>(src, start, l, groups, out); break;
    default: FilterGroupsAvx2<4>(src, start, l, groups, out); break;
  }
}

// Sixteen channels of MixRowsPortable, before packing to bytes; kTaps is
// fixed for the common counts (0: any count, n).
template <int kTaps>
MJ_AVX2 inline __m256i Mix16(const uint16_t* const* rows, const __m256i* w, int n, size_t k) {
  if (kTaps) n = kTaps;
  __m256i acc = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[0] + k));
  if (n > 1) {
    acc = _mm256_setzero_si256();
    for (int t = 0; t < n; ++t) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[t] + k));
      acc = _mm256_add_epi16(acc, _mm256_mulhi_epu16(v, w[t]));
    }
  }
  return _mm256_srli_epi16(_mm256_add_epi16(acc, _mm256_set1_epi16(128)), 8);
}

template <int kTaps>
MJ_AVX2 size_t MixAvx2(const uint16_t* const* source, const __m256i* w, int n, size_t channels, uint8_t* out) {
  const uint16_t* rows[kMaxTaps];
  for (int t = 0; t < n; ++t) rows[t] = source[t];  // local, so stores cannot alias them
  size_t k = 0;
  for (; k + 32 <= channels; k += 32) {
    // Packing works per 128-bit lane; the permute puts the pixels back in order.
    __m256i bytes = _mm256_packus_epi16(Mix16<kTaps>(rows, w, n, k), Mix16<kTaps>(rows, w, n, k + 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_permute4x64_epi64(bytes, 0xD8));
  }
  return k;
}

MJ_AVX2 void MixRowsAvx2(const uint16_t* const* rows, const uint16_t* w, int n, size_t channels,
                         uint8_t* out) {
  __m256i wide[kMaxTaps];
  for (int t = 0; t < n; ++t) wide[t] = _mm256_set1_epi16(int16_t(w[t]));
  size_t done = n == 1   ? MixAvx2<1>(rows, wide, n, channels, out)
                : n == 2 ? MixAvx2<2>(rows, wide, n, channels, out)
                : n == 3 ? MixAvx2<3>(rows, wide, n, channels, out)
                         : MixAvx2<0>(rows, wide, n, channels, out);
  MixRowsPortable(rows, w, n, done, channels, out);
}

bool HasAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

void ScaleSeparable(const ScaleJob& job, const Filter& fx, const Filter& fy) {
#if defined(__x86_64__)
  const bool avx2 = HasAvx2() && !g_portable_only;
  Windows windows;
  const bool shuffled = avx2 && MakeWindows(fx, job.src.width, &windows);
#endif
  // Rows are padded to whole groups of four pixels for the shuffling kernel.
  const size_t groups = (size_t(job.ww) + 3) / 4;
  const size_t row_size = groups * 16;
  const int slots = fy.taps;
  std::vector<uint16_t> cache(size_t(slots) * row_size);
  std::vector<int> key(size_t(slots), -1);

  // Source row y filtered across, reusing a slot that rows [lo, hi) do not need.
  auto filtered = [&](int y, int lo, int hi) -> const uint16_t* {
    int slot = 0;
    for (int s = 0; s < slots; ++s) {
      if (key[size_t(s)] == y) return &cache[size_t(s) * row_size];
      if (key[size_t(s)] < lo || key[size_t(s)] >= hi) slot = s;
    }
    key[size_t(slot)] = y;
    uint16_t* out = &cache[size_t(slot) * row_size];
#if defined(__x86_64__)
    if (shuffled) {
      FilterRowAvx2(job.src.Row(y), windows, groups, out);
      return out;
    }
#endif
    FilterRowPortable(job.src.Row(y), fx, out);
    return out;
  };

  const uint16_t* rows[kMaxTaps];
  const size_t channels = size_t(job.ww) * 4;
  for (int r = 0; r < job.wh; ++r) {
    const int first = fy.first[size_t(r)], n = fy.count[size_t(r)];
    for (int t = 0; t < n; ++t) rows[t] = filtered(first + t, first, first + n);
    const uint16_t* w = &fy.weight[size_t(r) * size_t(fy.stride)];
    uint8_t* out = reinterpret_cast<uint8_t*>(job.out + job.out_stride * r);
#if defined(__x86_64__)
    if (avx2) {
      MixRowsAvx2(rows, w, n, channels, out);
      continue;
    }
#endif
    MixRowsPortable(rows, w, n, 0, channels, out);
  }
}

}  // namespace

void SetScaleKernels(ScaleKernels kernels) { g_portable_only = kernels == ScaleKernels::kPortable; }

void ScaleAreaAverage(const ScaleJob& job) {
  if (job.ww <= 0 || job.wh <= 0) return;
  if (TapBound(job.sw, job.dw) <= kMaxTaps && TapBound(job.sh, job.dh) <= kMaxTaps) {
    ScaleSeparable(job, AreaFilter(job.sx, job.sw, job.dw, job.mirror_x, job.wx, job.ww, job.src.width),
                   AreaFilter(job.sy, job.sh, job.dh, job.mirror_y, job.wy, job.wh, job.src.height));
    return;
  }
  // Extreme reductions: every weight kept to 1/65536 in 64-bit lanes.
  Taps tx = AreaTaps(job.sx, job.sw, job.dw, job.mirror_x, job.wx, job.ww, job.src.width);
  Taps ty = AreaTaps(job.sy, job.sh, job.dh, job.mirror_y, job.wy, job.wh, job.src.height);
  const size_t ww = size_t(job.ww);
  const int ntx = tx.count;

  // Source rows filtered across, kept while destination rows still need them.
  const int slots = ty.count + 1;
  std::vector<Wide> rows(size_t(slots) * ww);
  std::vector<int> key(size_t(slots), -1);
  std::vector<int> age(size_t(slots), 0);
  int clock = 0;
  std::vector<Wide> expanded(size_t(job.src.width));

  auto filtered_row = [&](int y) -> const Wide* {
    for (int s = 0; s < slots; ++s) {
      if (key[size_t(s)] == y) {
        age[size_t(s)] = ++clock;
        return &rows[size_t(s) * ww];
      }
    }
    int victim = int(std::min_element(age.begin(), age.end()) - age.begin());
    key[size_t(victim)] = y;
    age[size_t(victim)] = ++clock;
    Wide* dst = &rows[size_t(victim) * ww];
    const uint32_t* in = job.src.Row(y);
    // Expand only the source columns the window reads.
    int lo = tx.index.empty() ? 0 : *std::min_element(tx.index.begin(), tx.index.end());
    int hi = tx.index.empty() ? -1 : *std::max_element(tx.index.begin(), tx.index.end());
    for (int x = lo; x <= hi; ++x) expanded[size_t(x)] = Expand(in[x]);
    const int* idx = tx.index.data();
    const uint32_t* wt = tx.weight.data();
    for (size_t i = 0; i < ww; ++i, idx += ntx, wt += ntx) {
      uint64_t alo = 0, ahi = 0;
      for (int t = 0; t < ntx; ++t) {
        const Wide& p = expanded[size_t(idx[t])];
        alo += p.lo * wt[t];
        ahi += p.hi * wt[t];
      }
      dst[i] = Wide{((alo + kHalf) >> 16) & kLanes, ((ahi + kHalf) >> 16) & kLanes};
    }
    return dst;
  };

  std::vector<const Wide*> sources(size_t(ty.count));
  std::vector<uint32_t> weights;
  for (int r = 0; r < job.wh; ++r) {
    const int* idx = &ty.index[size_t(r) * size_t(ty.count)];
    const uint32_t* wt = &ty.weight[size_t(r) * size_t(ty.count)];
    int used = 0;
    for (int t = 0; t < ty.count; ++t) {
      if (wt[t]) sources[size_t(used++)] = filtered_row(idx[t]);
    }
    uint32_t* out = job.out + job.out_stride * r;
    if (used == 1) {
      const Wide* a = sources[0];
      for (size_t i = 0; i < ww; ++i) {
        out[i] = uint32_t(a[i].lo) | uint32_t(a[i].lo >> 16) | uint32_t(a[i].hi << 8) |
                 uint32_t(a[i].hi >> 8);
      }
      continue;
    }
    weights.clear();
    for (int t = 0; t < ty.count; ++t) {
      if (wt[t]) weights.push_back(wt[t]);
    }
    if (used == 2) {
      const Wide* a = sources[0];
      const Wide* b = sources[1];
      const uint64_t wa = weights[0], wb = weights[1];
      for (size_t i = 0; i < ww; ++i) {
        out[i] = Pack(a[i].lo * wa + b[i].lo * wb, a[i].hi * wa + b[i].hi * wb);
      }
      continue;
    }
    for (size_t i = 0; i < ww; ++i) {
      uint64_t alo = 0, ahi = 0;
      for (int t = 0; t < used; ++t) {
        alo += sources[size_t(t)][i].lo * weights[size_t(t)];
        ahi += sources[size_t(t)][i].hi * weights[size_t(t)];
      }
      out[i] = Pack(alo, ahi);
    }
  }
}

}  // namespace gdi
