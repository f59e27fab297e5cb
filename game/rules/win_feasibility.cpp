// The bound is built from one table per suit layout: for each of the 5^9
// ways nine counters 0..4 can lie, the fewest wild tiles that make them
// melds only, and melds with one pair. Honours never form sequences, so
// each honour counter is settled on its own; their 5^7 layouts get a table
// too, so a bound is four look-ups.
#include "game/rules/win_feasibility.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kValues = 9;
constexpr int32_t kHonours = 7;
// Figures saturate here: 15 reads "15 or more", beyond any count of wild
// tiles a hand holds, and keeps a layout's two figures in one byte (half
// the table, fewer cache misses in the search).
constexpr uint8_t kNever = 15;

// Both figures of one layout in one byte: one look-up reads both.
class Need {
 public:
  Need() = default;
  Need(uint8_t melds, uint8_t withPair) : bits_(uint8_t(melds | withPair << 4)) {}
  uint8_t melds() const { return bits_ & 0xF; }     // fewest wilds, melds only
  uint8_t withPair() const { return bits_ >> 4; }  // fewest wilds, melds and one pair

 private:
  uint8_t bits_ = 0;
};

struct Tables {
  std::vector<Need> suit;    // 5^9 layouts
  std::vector<Need> honour;  // 5^7 layouts
};

constexpr int32_t Power5(int32_t n) { return n == 0 ? 1 : 5 * Power5(n - 1); }

uint8_t Add(uint8_t a, int32_t b) { return a >= kNever ? kNever : uint8_t(std::min<int32_t>(a + b, kNever)); }

// Layouts are filled in increasing key order: taking tiles away always
// gives a smaller key, so every layout a step leads to is known already.
std::vector<Need> BuildSuitTable() {
  std::vector<Need> t(size_t(Power5(kValues)), Need{kNever, kNever});
  t[0] = Need{0, 2};  // a pair of two wild tiles
  for (int32_t key = 1; key < Power5(kValues); ++key) {
    int32_t c[kValues];
    int32_t k = key;
    for (int32_t v = 0; v < kValues; ++v, k /= 5) c[v] = k % 5;
    int32_t i = 0;
    while (c[i] == 0) ++i;
    const int32_t at = Power5(i);
    uint8_t melds = kNever, pair = kNever;
    auto step = [&](int32_t taken, int32_t wilds) {
      melds = std::min(melds, Add(t[size_t(key - taken)].melds(), wilds));
      pair = std::min(pair, Add(t[size_t(key - taken)].withPair(), wilds));
    };
    // Triplets of i with 0, 1 or 2 wild tiles.
    if (c[i] >= 3) step(3 * at, 0);
    if (c[i] >= 2) step(2 * at, 1);
    step(at, 2);
    // Sequences starting at i: i i+1 i+2, i i+1 W, i W i+2.
    if (i <= 6 && c[i + 1] && c[i + 2]) step(at + Power5(i + 1) + Power5(i + 2), 0);
    if (i <= 7 && c[i + 1]) step(at + Power5(i + 1), 1);
    if (i <= 6 && c[i + 2]) step(at + Power5(i + 2), 1);
    // The pair of i, i i or i W.
    if (c[i] >= 2) pair = std::min(pair, t[size_t(key - 2 * at)].melds());
    pair = std::min(pair, Add(t[size_t(key - at)].melds(), 1));
    t[size_t(key)] = Need{melds, pair};
  }
  return t;
}

// An honour counter alone: melds only, and melds with the pair in it.
constexpr int32_t kHonourMelds[5] = {0, 2, 1, 0, 2};
constexpr int32_t kHonourPair[5] = {2, 1, 0, 2, 1};

std::vector<Need> BuildHonourTable() {
  std::vector<Need> t(size_t(Power5(kHonours)));
  for (int32_t key = 0; key < Power5(kHonours); ++key) {
    int32_t melds = 0, pairExtra = 2;  // a pair of two wild tiles
    for (int32_t k = key, h = 0; h < kHonours; ++h, k /= 5) {
      melds += kHonourMelds[k % 5];
      pairExtra = std::min(pairExtra, kHonourPair[k % 5] - kHonourMelds[k % 5]);
    }
    t[size_t(key)] = Need{uint8_t(std::min<int32_t>(melds, kNever)), uint8_t(std::min<int32_t>(melds + pairExtra, kNever))};
  }
  return t;
}

const Tables& Table() {
  static const std::unique_ptr<Tables> tables(new Tables{BuildSuitTable(), BuildHonourTable()});
  return *tables;
}

}  // namespace

namespace {

// A group's counters read into its base-5 key (the lowest value the
// lowest digit; each digit weighed apart, so no digit waits for the one
// before); `bad` gathers bits that show a counter outside 0..4 (bit 3 and
// up: for 5 and more, n + 3 reaches 8; a negative one brings its sign),
// `sum` adds them up.
struct GroupReading {
  uint32_t key = 0, bad = 0, sum = 0;
};

template <size_t... V>
[[gnu::always_inline]] inline GroupReading Read(const int32_t* first, std::index_sequence<V...>) {
  constexpr uint32_t kPower5[] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625};
  GroupReading r;
  auto digit = [&r](uint32_t n, uint32_t weight) {
    r.bad |= (n + 3) | n;
    r.sum += n;
    r.key += n * weight;
  };
  (digit(uint32_t(first[V]), kPower5[V]), ...);
  return r;
}

}  // namespace

bool LayoutKeys::Build(const int32_t* counters, int32_t* tiles) {
  const Tables& tables = Table();
  static_assert(sizeof(Need) == 1, "the bound reads a layout's figures as one byte");
  const auto* suit = reinterpret_cast<const uint8_t*>(tables.suit.data());
  tables_ = {suit, suit, suit, reinterpret_cast<const uint8_t*>(tables.honour.data())};
  constexpr auto kSuit = std::make_index_sequence<kValues>();
  const GroupReading a = Read(counters + 1, kSuit), b = Read(counters + 11, kSuit), c = Read(counters + 21, kSuit),
                     h = Read(counters + 31, std::make_index_sequence<kHonours>());
  keys_ = {a.key, b.key, c.key, h.key};
  if ((a.bad | b.bad | c.bad | h.bad) >= 8) return false;
  if (tiles) *tiles = int32_t(a.sum + b.sum + c.sum + h.sum);
  return true;
}

int32_t MinWildsToWin(const int32_t* counters, bool pairMade) {
  LayoutKeys keys;
  if (!keys.Build(counters)) return kWildsUnknown;
  return keys.MinWildsToWin(pairMade);
}
