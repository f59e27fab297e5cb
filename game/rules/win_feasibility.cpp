// The bound is built from one table per suit layout: for each of the 5^9
// ways nine counters 0..4 can lie, the fewest wild tiles that make them
// melds only, and melds with one pair. Honours never form sequences, so
// each honour counter is settled on its own.
#include "game/rules/win_feasibility.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kValues = 9;
constexpr int32_t kLayouts = 1953125;  // 5^9
constexpr uint8_t kNever = 63;

struct SuitTable {
  std::vector<uint8_t> melds;     // fewest wilds, melds only
  std::vector<uint8_t> withPair;  // fewest wilds, melds and one pair
};

constexpr std::array<int32_t, kValues + 1> Powers() {
  std::array<int32_t, kValues + 1> p{};
  p[0] = 1;
  for (int32_t i = 1; i <= kValues; ++i) p[size_t(i)] = p[size_t(i - 1)] * 5;
  return p;
}
constexpr auto kPow = Powers();

uint8_t Add(uint8_t a, int32_t b) { return a >= kNever ? kNever : uint8_t(std::min<int32_t>(a + b, kNever)); }

// Layouts are filled in increasing key order: taking tiles away always
// gives a smaller key, so every layout a step leads to is known already.
std::unique_ptr<SuitTable> BuildSuitTable() {
  auto t = std::make_unique<SuitTable>();
  t->melds.assign(size_t(kLayouts), kNever);
  t->withPair.assign(size_t(kLayouts), kNever);
  t->melds[0] = 0;
  t->withPair[0] = 2;  // a pair of two wild tiles
  for (int32_t key = 1; key < kLayouts; ++key) {
    int32_t c[kValues];
    int32_t k = key;
    for (int32_t v = 0; v < kValues; ++v, k /= 5) c[v] = k % 5;
    int32_t i = 0;
    while (c[i] == 0) ++i;
    const int32_t at = kPow[size_t(i)];
    uint8_t melds = kNever, pair = kNever;
    auto step = [&](int32_t taken, int32_t wilds) {
      melds = std::min(melds, Add(t->melds[size_t(key - taken)], wilds));
      pair = std::min(pair, Add(t->withPair[size_t(key - taken)], wilds));
    };
    // Triplets of i with 0, 1 or 2 wild tiles.
    if (c[i] >= 3) step(3 * at, 0);
    if (c[i] >= 2) step(2 * at, 1);
    step(at, 2);
    // Sequences starting at i: i i+1 i+2, i i+1 W, i W i+2.
    if (i <= 6 && c[i + 1] && c[i + 2]) step(at + kPow[size_t(i + 1)] + kPow[size_t(i + 2)], 0);
    if (i <= 7 && c[i + 1]) step(at + kPow[size_t(i + 1)], 1);
    if (i <= 6 && c[i + 2]) step(at + kPow[size_t(i + 2)], 1);
    // The pair of i, i i or i W.
    if (c[i] >= 2) pair = std::min(pair, t->melds[size_t(key - 2 * at)]);
    pair = std::min(pair, Add(t->melds[size_t(key - at)], 1));
    t->melds[size_t(key)] = melds;
    t->withPair[size_t(key)] = pair;
  }
  return t;
}

const SuitTable& Table() {
  static const std::unique_ptr<SuitTable> table = BuildSuitTable();
  return *table;
}

// An honour counter alone: melds only, and melds with the pair in it.
constexpr int32_t kHonourMelds[5] = {0, 2, 1, 0, 2};
constexpr int32_t kHonourPair[5] = {2, 1, 0, 2, 1};

}  // namespace

int32_t MinWildsToWin(const int32_t* counters, bool pairMade) {
  const SuitTable& table = Table();
  int32_t total = 0;
  int32_t pairExtra = 2;  // a pair of two wild tiles
  for (int32_t suit = 0; suit < 3; ++suit) {
    int32_t key = 0;
    for (int32_t v = 0; v < kValues; ++v) {
      const int32_t n = counters[suit * 10 + 1 + v];
      if (n < 0 || n > 4) return kWildsUnknown;
      key += n * kPow[size_t(v)];
    }
    const int32_t melds = table.melds[size_t(key)];
    if (melds >= kNever) return 1000;
    total += melds;
    pairExtra = std::min(pairExtra, int32_t(table.withPair[size_t(key)]) - melds);
  }
  for (int32_t index = 31; index <= 37; ++index) {
    const int32_t n = counters[index];
    if (n < 0 || n > 4) return kWildsUnknown;
    total += kHonourMelds[n];
    pairExtra = std::min(pairExtra, kHonourPair[n] - kHonourMelds[n]);
  }
  return pairMade ? total : total + pairExtra;
}
