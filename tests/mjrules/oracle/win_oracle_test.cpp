// The win test against an independent brute-force checker on generated
// hands under the game's rules (flags 0x80003001: one wild face, no honour
// sequences, no special hands in its special-hands word 0x3007).
//
// The checker tries every substitution of the wild tiles (every multiset of
// faces, grouped by suit since suits decompose on their own), then a plain
// split into sets (triplets, runs) and at most one pair. Where the rules'
// search knowingly differs from a textbook split, the checker follows it:
//  - four natural tiles of one face count as a set (an undeclared gang), so
//    "1111m 2222p 333s 44s + 4s" wins; a four is never made with wild tiles;
//  - a complete hand needs no pair once every tile is in a set;
//  - a wild tile thrown by another player never completes a hand.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "mjrules/deal_generator.h"
#include "mjrules/hand_fixture.h"

using namespace mjtest;
using namespace mjdeal;

namespace {

// --- The checker ---

// Outcome bits of one group: 1 = splits into sets only, 2 = sets and a pair.
class GroupSplitter {
 public:
  uint8_t Split(const int32_t* counts, int n, bool runs, uint32_t fourMask) {
    uint64_t key = runs ? 1 : 0;
    for (int f = 0; f < n; ++f) key = key * 8 + static_cast<uint64_t>(counts[f]);
    key = key * 1024 + fourMask;
    auto it = memo_.find(key);
    if (it != memo_.end()) return it->second;
    std::array<int32_t, 9> c{};
    for (int f = 0; f < n; ++f) c[f] = counts[f];
    uint8_t result = 0;
    if (Sets(c, n, runs, fourMask, false)) result |= 1;
    if (Sets(c, n, runs, fourMask, true)) result |= 2;
    memo_.emplace(key, result);
    return result;
  }

 private:
  // Every way to place the lowest tile left, tried in turn.
  static bool Sets(std::array<int32_t, 9>& c, int n, bool runs, uint32_t fourMask, bool pair) {
    int f = 0;
    while (f < n && c[f] == 0) ++f;
    if (f == n) return !pair;
    bool ok = false;
    if (!ok && c[f] >= 4 && (fourMask >> f & 1)) {
      c[f] -= 4;
      ok = Sets(c, n, runs, fourMask, pair);
      c[f] += 4;
    }
    if (!ok && c[f] >= 3) {
      c[f] -= 3;
      ok = Sets(c, n, runs, fourMask, pair);
      c[f] += 3;
    }
    if (!ok && pair && c[f] >= 2) {
      c[f] -= 2;
      ok = Sets(c, n, runs, fourMask, false);
      c[f] += 2;
    }
    if (!ok && runs && f + 2 < n && c[f + 1] > 0 && c[f + 2] > 0) {
      --c[f], --c[f + 1], --c[f + 2];
      ok = Sets(c, n, runs, fourMask, pair);
      ++c[f], ++c[f + 1], ++c[f + 2];
    }
    return ok;
  }

  std::unordered_map<uint64_t, uint8_t> memo_;
};

class Oracle {
 public:
  bool Wins(const Faces& natural, int wilds) {
    // outcomes[g][k]: outcome bits reachable with k wilds placed in group g.
    std::array<std::array<uint8_t, 4>, 4> outcomes{};
    for (int g = 0; g < 4; ++g) {
      const int first = g * 9, n = g < 3 ? 9 : 7;
      std::array<int32_t, 9> c{};
      uint32_t fourMask = 0;
      for (int f = 0; f < n; ++f) {
        c[f] = natural[first + f];
        if (c[f] == 4) fourMask |= 1u << f;
      }
      for (int k = 0; k <= wilds; ++k) {
        outcomes[g][k] = Substitute(c, n, g < 3, fourMask, 0, k);
      }
    }
    // Spread the wilds over the groups; at most one group holds the pair.
    for (int a = 0; a <= wilds; ++a)
      for (int b = 0; a + b <= wilds; ++b)
        for (int d = 0; a + b + d <= wilds; ++d) {
          const int e = wilds - a - b - d;
          const uint8_t o[4] = {outcomes[0][a], outcomes[1][b], outcomes[2][d], outcomes[3][e]};
          if (!(o[0] && o[1] && o[2] && o[3])) continue;
          int setsOnly = 0;
          for (uint8_t x : o) setsOnly += (x & 1) ? 1 : 0;
          if (setsOnly == 4) return true;
          for (int p = 0; p < 4; ++p) {
            bool fits = (o[p] & 2) != 0;
            for (int q = 0; q < 4 && fits; ++q) fits = q == p || (o[q] & 1);
            if (fits) return true;
          }
        }
    return false;
  }

 private:
  // Every multiset of k faces (from face `from` up) added to the group.
  uint8_t Substitute(std::array<int32_t, 9>& c, int n, bool runs, uint32_t fourMask, int from,
                     int k) {
    if (k == 0) return splitter_.Split(c.data(), n, runs, fourMask);
    uint8_t result = 0;
    for (int f = from; f < n && result != 3; ++f) {
      ++c[f];
      result |= Substitute(c, n, runs, fourMask, f, k - 1);
      --c[f];
    }
    return result;
  }

  GroupSplitter splitter_;
};

struct Outcome {
  int32_t answer;
  MJHuDetail detail;
};

// Picks the winning tile among the deal's tiles and asks the library.
Outcome AskLibrary(const Deal& d, Rng& rng, bool* tileIsWild, DWORD mode) {
  Counts hand{};
  int32_t tile = -1;
  SplitDeal(d, rng, hand.data(), &tile, tileIsWild);
  Outcome out{};
  out.answer = MJ_TestHuBase(hand.data(), tile, JokerOf(d), -1, kGameFlags, kGameSpecial,
                             &out.detail, mode);
  return out;
}

// A successful detail must account for every tile: natural entries give
// back the natural tiles, negative entries the wild ones.
testing::AssertionResult DetailMatches(const Deal& d, const MJHuDetail& detail) {
  Counts back{};
  int wild = 0;
  for (int m = 0; m < detail.nMeldCount; ++m) {
    for (int32_t t : detail.melds[m].nTiles) {
      if (t > 0) ++back[static_cast<size_t>(t)];
      if (t < 0) ++wild;
    }
  }
  if (wild != d.wilds) return testing::AssertionFailure() << wild << " wild entries";
  for (int face = 0; face < kFaces; ++face) {
    if (back[static_cast<size_t>(FaceIndex(face))] != d.natural[face])
      return testing::AssertionFailure() << "face " << face << " recorded "
                                         << back[static_cast<size_t>(FaceIndex(face))];
  }
  return testing::AssertionSuccess();
}

std::string Describe(const Deal& d) {
  std::string s;
  for (int face = 0; face < kFaces; ++face)
    for (int k = 0; k < d.natural[face]; ++k) s += std::to_string(FaceIndex(face)) + " ";
  return s + "+ " + std::to_string(d.wilds) + " wild (face " +
         std::to_string(FaceIndex(d.jokerFace)) + ")";
}

}  // namespace

TEST(WinOracle, AgreesOnGeneratedHands) {
  GameCallbacks game;
  Oracle oracle;
  Rng rng(20240611);
  constexpr int kPerClass = 36000;
  int wins = 0, disagreements = 0;
  for (int n = 0; n < 3 * kPerClass; ++n) {
    const int wilds = n % 4;
    const int kind = n % 3;
    const Deal d = kind == 0 ? ConstructedWin(rng, wilds)
                   : kind == 1 ? NearMiss(rng, wilds)
                               : RandomDeal(rng, wilds);
    const DWORD mode = rng.Below(3) == 0 ? MJ_MODE_DISCARD : MJ_MODE_SELF_DRAWN;
    bool tileIsWild = false;
    const Outcome got = AskLibrary(d, rng, &tileIsWild, mode);
    const bool expected = !(tileIsWild && mode == MJ_MODE_DISCARD) && oracle.Wins(d.natural, d.wilds);
    if ((got.answer == 8) != expected) {
      if (++disagreements <= 10)
        ADD_FAILURE() << Describe(d) << (tileIsWild ? ", wild tile" : "") << " mode " << mode
                      << ": library " << got.answer << ", checker " << expected;
      continue;
    }
    if (expected) {
      ++wins;
      EXPECT_TRUE(DetailMatches(d, got.detail)) << Describe(d);
    }
  }
  EXPECT_EQ(disagreements, 0);
  // The generator must give both answers in quantity for the check to mean much.
  EXPECT_GT(wins, 20000);
  EXPECT_LT(wins, 80000);
}

TEST(WinOracle, FourNaturalTilesCountAsASet) {
  Oracle oracle;
  Faces f{};
  f[0] = 4, f[10] = 4, f[19] = 3, f[20] = 3;  // 1111m 2222p 111s 222s
  EXPECT_TRUE(oracle.Wins(f, 0));
  f[0] = 3, f[33] = 1;  // one tile left alone
  EXPECT_FALSE(oracle.Wins(f, 0));
  f[33] = 0;  // 111m and a wild with 2222p: 222p + 2p and the wild as the pair
  EXPECT_TRUE(oracle.Wins(f, 1));
}
