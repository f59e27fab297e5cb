#include "platform/gdi/scale.h"

#include <algorithm>
#include <vector>

namespace gdi {

namespace {

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Source index of destination index j for the nearest-pixel scale.
int NearestIndex(int j, int s0, int sn, int dn, bool mirror, int limit) {
  if (mirror) j = dn - 1 - j;
  int64_t k = (int64_t(2 * j + 1) * sn) / (int64_t(2) * dn);
  return Clamp(s0 + int(k), 0, limit - 1);
}

// For each destination index of the window, `taps` source indices and
// weights in 1/65536 that sum to 65536 (unused taps weigh 0).
struct Taps {
  int count = 0;
  std::vector<int> index;
  std::vector<uint32_t> weight;
};

Taps AreaTaps(int s0, int sn, int dn, bool mirror, int w0, int wn, int limit) {
  Taps t;
  t.count = int((int64_t(sn) + dn - 1) / dn) + 1;
  t.index.assign(size_t(wn) * size_t(t.count), Clamp(s0, 0, limit - 1));
  t.weight.assign(size_t(wn) * size_t(t.count), 0);
  for (int i = 0; i < wn; ++i) {
    int j = w0 + i;
    if (mirror) j = dn - 1 - j;
    // Destination pixel j covers [j*sn, (j+1)*sn) in units of 1/dn source pixel.
    int64_t a = int64_t(j) * sn, b = a + sn;
    int64_t k0 = a / dn, k1 = (b + dn - 1) / dn;
    size_t base = size_t(i) * size_t(t.count);
    uint32_t sum = 0;
    size_t best = base;
    int n = 0;
    for (int64_t k = k0; k < k1 && n < t.count; ++k, ++n) {
      int64_t overlap = std::min((k + 1) * dn, b) - std::max(k * dn, a);
      uint32_t w = uint32_t((overlap * 65536) / sn);
      t.index[base + size_t(n)] = Clamp(s0 + int(k), 0, limit - 1);
      t.weight[base + size_t(n)] = w;
      sum += w;
      if (w > t.weight[best]) best = base + size_t(n);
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

namespace {

// Weights in 1/256 for the fast path; the largest share takes the rest.
std::vector<uint32_t> NarrowWeights(const Taps& t) {
  std::vector<uint32_t> w(t.weight.size());
  for (size_t base = 0; base < w.size(); base += size_t(t.count)) {
    uint32_t sum = 0;
    size_t best = base;
    for (size_t i = base; i < base + size_t(t.count); ++i) {
      w[i] = (t.weight[i] + 128) >> 8;
      sum += w[i];
      if (t.weight[i] > t.weight[best]) best = i;
    }
    w[best] = w[best] + 256 - sum;
  }
  return w;
}

// Mixes source rows byte by byte: out = sum(w * row) / 256. Written so the
// compiler turns it into vector code.
__attribute__((optimize("tree-vectorize"))) void MixRows(const uint8_t* const* rows, const uint32_t* w,
                                                         int n, size_t bytes, uint8_t* out) {
  if (n == 2) {
    const uint8_t* a = rows[0];
    const uint8_t* b = rows[1];
    const uint16_t wa = uint16_t(w[0]), wb = uint16_t(w[1]);
    for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t((a[i] * wa + b[i] * wb + 128) >> 8);
    return;
  }
  for (size_t i = 0; i < bytes; ++i) {
    uint32_t acc = 128;
    for (int t = 0; t < n; ++t) acc += rows[t][i] * w[t];
    out[i] = uint8_t(acc >> 8);
  }
}

struct Pair {
  int a, b;
  uint32_t wa, wb;
};

// Two source pixels per destination pixel, two 16-bit lanes per word.
void MixPairs(const uint32_t* __restrict line, const Pair* __restrict pairs, int count, uint32_t* __restrict out) {
  for (int i = 0; i < count; ++i) {
    const Pair& t = pairs[i];
    uint32_t p = line[t.a], q = line[t.b];
    uint32_t rb = (p & 0xFF00FF) * t.wa + (q & 0xFF00FF) * t.wb;
    uint32_t ga = ((p >> 8) & 0xFF00FF) * t.wa + ((q >> 8) & 0xFF00FF) * t.wb;
    out[i] = (((rb + 0x800080) >> 8) & 0xFF00FF) | ((ga + 0x800080) & 0xFF00FF00);
  }
}

// Few taps per pixel (scales above about 1/16): rows are mixed first, at
// source width, then each destination pixel mixes its source pixels with
// two 16-bit lanes per word.
void ScaleAreaAverageFast(const ScaleJob& job, const Taps& tx, const Taps& ty) {
  std::vector<uint32_t> wx = NarrowWeights(tx), wy = NarrowWeights(ty);
  int lo = *std::min_element(tx.index.begin(), tx.index.end());
  int hi = *std::max_element(tx.index.begin(), tx.index.end());
  size_t span = size_t(hi - lo + 1);
  std::vector<uint32_t> mixed(span);
  std::vector<const uint8_t*> rows(size_t(ty.count));
  std::vector<uint32_t> weights(size_t(ty.count));
  const int n = tx.count;
  std::vector<Pair> pairs;
  if (n == 2) {
    for (int i = 0; i < job.ww; ++i) {
      pairs.push_back(Pair{tx.index[size_t(2 * i)], tx.index[size_t(2 * i + 1)], wx[size_t(2 * i)], wx[size_t(2 * i + 1)]});
    }
  }
  for (int r = 0; r < job.wh; ++r) {
    int used = 0;
    for (int t = 0; t < ty.count; ++t) {
      uint32_t w = wy[size_t(r) * size_t(ty.count) + size_t(t)];
      if (!w) continue;
      rows[size_t(used)] = reinterpret_cast<const uint8_t*>(job.src.Row(ty.index[size_t(r) * size_t(ty.count) + size_t(t)]) + lo);
      weights[size_t(used++)] = w;
    }
    const uint32_t* line;
    if (used == 1) {
      line = reinterpret_cast<const uint32_t*>(rows[0]);
    } else {
      MixRows(rows.data(), weights.data(), used, span * 4, reinterpret_cast<uint8_t*>(mixed.data()));
      line = mixed.data();
    }
    uint32_t* out = job.out + job.out_stride * r;
    const int* idx = tx.index.data();
    const uint32_t* w = wx.data();
    if (n == 2) {
      MixPairs(line - lo, pairs.data(), job.ww, out);
      continue;
    }
    for (int i = 0; i < job.ww; ++i, idx += n, w += n) {
      uint32_t rb = 0, ga = 0;
      for (int t = 0; t < n; ++t) {
        uint32_t p = line[idx[t] - lo];
        rb += (p & 0xFF00FF) * w[t];
        ga += ((p >> 8) & 0xFF00FF) * w[t];
      }
      out[i] = (((rb + 0x800080) >> 8) & 0xFF00FF) | ((ga + 0x800080) & 0xFF00FF00);
    }
  }
}

}  // namespace

void ScaleAreaAverage(const ScaleJob& job) {
  Taps tx = AreaTaps(job.sx, job.sw, job.dw, job.mirror_x, job.wx, job.ww, job.src.width);
  Taps ty = AreaTaps(job.sy, job.sh, job.dh, job.mirror_y, job.wy, job.wh, job.src.height);
  if (job.ww <= 0 || job.wh <= 0) return;
  if (tx.count <= 16 && ty.count <= 16) {
    ScaleAreaAverageFast(job, tx, ty);
    return;
  }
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
