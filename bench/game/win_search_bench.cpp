// The rules model's win search beside a plain dynamic-programming win test
// (four melds and a pair with wild tiles, written here) on the same hands:
// constructed wins, near-misses and random deals with 0 to 3 wild tiles,
// mixed; and the best-wait evaluation of a 13-tile hand over all faces.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

#include "game/rules/qorv_table_rule.h"
#include "tests/mjrules/deal_generator.h"

namespace {

constexpr int kHandsPerClass = 256;

struct Hand {
  std::array<int32_t, 64> counts;  // without the winning tile
  int32_t tile;
  int32_t joker;
};

// --- The baseline: a plain dynamic program, suit by suit ----------------
// Per suit, over the values 1..9, the state is the number of sequences
// that need this value and the next (started one back, a) and the number
// that need only this one (started two back, b), and whether the pair is
// placed. At each value k new sequences start (three alike are three
// triplets, so k, a and b stay below 3), the value's other tiles form
// triplets or the pair, and wild tiles fill every gap. Answers the fewest
// wild tiles for the suit's melds, without and with the pair.
struct SuitNeeds {
  int32_t melds, withPair;
};

SuitNeeds SuitNeed(const int32_t* c) {
  constexpr int32_t kOpen = 3, kInf = 1000;
  int32_t dp[kOpen][kOpen][2];
  for (auto& x : dp)
    for (auto& y : x) y[0] = y[1] = kInf;
  dp[0][0][0] = 0;
  for (int32_t v = 0; v < 9; ++v) {
    int32_t next[kOpen][kOpen][2];
    for (auto& x : next)
      for (auto& y : x) y[0] = y[1] = kInf;
    for (int32_t a = 0; a < kOpen; ++a)
      for (int32_t b = 0; b < kOpen; ++b)
        for (int32_t p = 0; p < 2; ++p) {
          const int32_t base = dp[a][b][p];
          if (base >= kInf) continue;
          // A sequence may start at 8 (8 9 W) but not at 9.
          for (int32_t k = 0; k < kOpen && (v < 8 || k == 0 || v == 7); ++k) {
            const int32_t left = c[v] - a - b - k;
            const int32_t fill = left < 0 ? -left : 0;
            const int32_t r = left < 0 ? 0 : left;
            // The rest as triplets, or with the pair among them.
            int32_t& plain = next[k][a][p];
            plain = std::min(plain, base + fill + (3 - r % 3) % 3);
            if (!p) {
              const int32_t afterPair = r >= 2 ? r - 2 : 0;
              const int32_t pairFill = r >= 2 ? 0 : 2 - r;
              int32_t& paired = next[k][a][1];
              paired = std::min(paired, base + fill + pairFill + (3 - afterPair % 3) % 3);
            }
          }
        }
    std::copy(&next[0][0][0], &next[0][0][0] + kOpen * kOpen * 2, &dp[0][0][0]);
  }
  SuitNeeds out{kInf, kInf};
  for (int32_t a = 0; a < kOpen; ++a)
    for (int32_t b = 0; b < kOpen; ++b) {
      // Sequences still open past 9 take wild tiles for what they lack.
      out.melds = std::min(out.melds, dp[a][b][0] + 2 * a + b);
      out.withPair = std::min(out.withPair, dp[a][b][1] + 2 * a + b);
    }
  return out;
}

bool PlainWin(const Hand& h) {
  std::array<int32_t, 64> c = h.counts;
  ++c[size_t(MJ_CalcIndex(h.tile, 0))];
  const int32_t jokerIndex = MJ_CalcIndex(h.joker, 0);
  const int32_t wilds = c[size_t(jokerIndex)];
  c[size_t(jokerIndex)] = 0;
  int32_t total = 0, pairExtra = 2;  // a pair of two wild tiles
  for (int32_t s = 0; s < 3; ++s) {
    const SuitNeeds n = SuitNeed(&c[size_t(10 * s + 1)]);
    total += n.melds;
    pairExtra = std::min(pairExtra, n.withPair - n.melds);
  }
  constexpr int32_t kMelds[5] = {0, 2, 1, 0, 2}, kPair[5] = {2, 1, 0, 2, 1};
  for (int32_t i = 31; i <= 37; ++i) {
    total += kMelds[c[size_t(i)]];
    pairExtra = std::min(pairExtra, kPair[c[size_t(i)]] - kMelds[c[size_t(i)]]);
  }
  const int32_t need = total + pairExtra;
  return need <= wilds && (wilds - need) % 3 == 0;
}

// --- The hands -------------------------------------------------------------
const std::vector<Hand>& MixedHands() {
  static std::vector<Hand> hands;
  if (!hands.empty()) return hands;
  mjdeal::Rng rng(4242);
  for (int cls = 0; cls < 3; ++cls)
    for (int wilds = 0; wilds <= 3; ++wilds)
      for (int k = 0; k < kHandsPerClass; ++k) {
        mjdeal::Deal d;
        do {
          d = cls == 0 ? mjdeal::ConstructedWin(rng, wilds)
                       : cls == 1 ? mjdeal::NearMiss(rng, wilds) : mjdeal::RandomDeal(rng, wilds);
        } while (mjdeal::Total(d) != 14);
        Hand h{};
        bool tileIsWild = false;
        mjdeal::SplitDeal(d, rng, h.counts.data(), &h.tile, &tileIsWild);
        if (tileIsWild) continue;  // no win on a discarded wild tile
        h.joker = mjdeal::IdOf(mjdeal::FaceIndex(d.jokerFace), 0);
        hands.push_back(h);
      }
  return hands;
}

// The model with a hand set by hand, for the best-wait evaluation.
class WaitProbe : public CQorvTableRule {
 public:
  void Set(const Hand& h) {
    nTileCounters[1] = h.counts;
    nJokerId = h.joker;
  }
};

CQorvTableRule& Model() {
  static CQorvTableRule model;
  return model;
}

void BM_PlainDpWinTest(benchmark::State& state) {
  const auto& hands = MixedHands();
  size_t i = 0, wins = 0;
  for (auto _ : state) {
    wins += PlainWin(hands[i]);
    if (++i == hands.size()) i = 0;
  }
  benchmark::DoNotOptimize(wins);
  state.SetItemsProcessed(state.iterations());
}

void CanWinOn(benchmark::State& state, int32_t kind) {
  const auto& hands = MixedHands();
  CQorvTableRule& model = Model();
  // The same hands win by both tests.
  for (const Hand& h : hands) {
    MJHuDetail detail{};
    const bool win = model.CanWin(h.counts.data(), h.tile, h.joker, -1, kQorvRuleFlags, kQorvHuCheckFlags,
                                  &detail, kind, 0) > 0;
    if (win != PlainWin(h)) {
      state.SkipWithError("the search and the plain test disagree");
      return;
    }
  }
  size_t i = 0;
  int64_t wins = 0;
  for (auto _ : state) {
    MJHuDetail detail{};
    const Hand& h = hands[i];
    wins += model.CanWin(h.counts.data(), h.tile, h.joker, -1, kQorvRuleFlags, kQorvHuCheckFlags, &detail,
                         kind, 0);
    if (++i == hands.size()) i = 0;
  }
  benchmark::DoNotOptimize(wins);
  state.SetItemsProcessed(state.iterations());
}

void BM_CanWinOnDiscard(benchmark::State& state) { CanWinOn(state, kHuOnDiscard); }
void BM_CanWinSelfDrawn(benchmark::State& state) { CanWinOn(state, kHuSelfDrawn); }

void BM_EvaluateBestWait(benchmark::State& state) {
  const auto& hands = MixedHands();
  static WaitProbe probe;
  size_t i = 0;
  int64_t best = 0;
  for (auto _ : state) {
    probe.Set(hands[i]);  // 13 tiles: the hand without its winning tile
    MJHuDetail detail{};
    best += probe.EvaluateBestWait(1, &detail);
    if (++i == hands.size()) i = 0;
  }
  benchmark::DoNotOptimize(best);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PlainDpWinTest);
BENCHMARK(BM_CanWinOnDiscard);
BENCHMARK(BM_CanWinSelfDrawn);
BENCHMARK(BM_EvaluateBestWait);

}  // namespace

BENCHMARK_MAIN();
