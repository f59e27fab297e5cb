// Generated deals for the win-test checks and the benchmark: constructed
// wins, near-misses (one tile moved) and random deals, each with 0 to 3
// wild tiles of one wild face, from a fixed-seed generator.
#pragma once

#include <array>
#include <cstdint>

namespace mjdeal {

constexpr int kFaces = 34;
using Faces = std::array<int32_t, kFaces>;  // counts per face 0..33

inline int32_t FaceIndex(int face) { return (face / 9) * 10 + face % 9 + 1; }

// A xorshift generator with our own reduction, the same on every platform.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed) {}
  uint32_t Below(uint32_t n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_ % n;
  }

 private:
  uint32_t state_;
};

struct Deal {
  Faces natural{};  // hand plus tile, natural tiles only
  int wilds = 0;    // wild tiles in hand plus tile
  int jokerFace = 0;
};

// Copies left of each face: four, three for the wild face (its fourth copy
// is the indicator), and none may be dealt as a natural tile.
inline bool CanAdd(const Deal& d, int face) { return face != d.jokerFace && d.natural[face] < 4; }

inline bool AddSet(Deal& d, Rng& rng) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const bool run = rng.Below(2) == 0;
    const int face = static_cast<int>(rng.Below(kFaces));
    if (run) {
      if (face >= 27 || face % 9 > 6) continue;
      if (!CanAdd(d, face) || !CanAdd(d, face + 1) || !CanAdd(d, face + 2)) continue;
      ++d.natural[face], ++d.natural[face + 1], ++d.natural[face + 2];
      return true;
    }
    if (d.natural[face] > 1 || face == d.jokerFace) continue;
    d.natural[face] += 3;
    return true;
  }
  return false;
}

inline int Total(const Deal& d) {
  int n = d.wilds;
  for (int32_t x : d.natural) n += x;
  return n;
}

// Replaces `wilds` natural tiles by wild ones, at random.
inline void MakeWild(Deal& d, Rng& rng, int wilds) {
  for (int k = 0; k < wilds; ++k) {
    int face;
    do face = static_cast<int>(rng.Below(kFaces));
    while (d.natural[face] == 0);
    --d.natural[face];
    ++d.wilds;
  }
}

inline Deal ConstructedWin(Rng& rng, int wilds) {
  Deal d;
  d.jokerFace = static_cast<int>(rng.Below(kFaces));
  const int sets = rng.Below(4) == 0 ? 1 + static_cast<int>(rng.Below(3)) : 4;
  for (int s = 0; s < sets; ++s) AddSet(d, rng);
  for (;;) {
    const int face = static_cast<int>(rng.Below(kFaces));
    if (face != d.jokerFace && d.natural[face] <= 2) {
      d.natural[face] += 2;
      break;
    }
  }
  MakeWild(d, rng, wilds);
  return d;
}

inline Deal NearMiss(Rng& rng, int wilds) {
  Deal d = ConstructedWin(rng, wilds);
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int from = static_cast<int>(rng.Below(kFaces));
    if (d.natural[from] == 0) continue;
    const int step = rng.Below(3) == 0 ? static_cast<int>(rng.Below(kFaces)) - from
                                       : (rng.Below(2) ? 1 : -1);
    const int to = from + step;
    if (to < 0 || to >= kFaces || to == from || !CanAdd(d, to)) continue;
    --d.natural[from];
    ++d.natural[to];
    break;
  }
  return d;
}

inline Deal RandomDeal(Rng& rng, int wilds) {
  Deal d;
  d.jokerFace = static_cast<int>(rng.Below(kFaces));
  d.wilds = wilds;
  while (Total(d) < 14) {
    const int face = static_cast<int>(rng.Below(kFaces));
    if (CanAdd(d, face)) ++d.natural[face];
  }
  return d;
}

// The id of copy `copy` of a face's index, in the default coding.
inline int32_t IdOf(int32_t index, int32_t copy) {
  const int32_t shape = index / 10, value = index % 10;
  return shape < 3 ? shape * 36 + copy * 9 + value - 1 : 108 + copy * 7 + value - 1;
}

// Splits a deal into 64 hand counters and the winning tile, picked at
// random among its tiles; the wild tiles are ids of the wild face other
// than copy 0, the indicator.
inline void SplitDeal(const Deal& d, Rng& rng, int32_t* counts, int32_t* tile, bool* tileIsWild) {
  for (int i = 0; i < 64; ++i) counts[i] = 0;
  int pick = static_cast<int>(rng.Below(static_cast<uint32_t>(Total(d))));
  const int32_t jokerIndex = FaceIndex(d.jokerFace);
  counts[jokerIndex] = d.wilds;
  *tileIsWild = pick < d.wilds;
  if (*tileIsWild) {
    *tile = IdOf(jokerIndex, 1);
    --counts[jokerIndex];
    pick = -1;
  } else {
    pick -= d.wilds;
  }
  for (int face = 0; face < kFaces; ++face) {
    int32_t n = d.natural[face];
    if (pick >= 0 && pick < n) {
      *tile = IdOf(FaceIndex(face), n - 1);
      --n;
    }
    pick -= d.natural[face];
    counts[FaceIndex(face)] += n;
  }
}

// The wild tile id of a deal (the indicator, copy 0).
inline int32_t JokerOf(const Deal& d) { return IdOf(FaceIndex(d.jokerFace), 0); }

}  // namespace mjdeal
