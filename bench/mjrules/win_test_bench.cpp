// Win tests per second under the game's rules (flags 0x80003001, its tile
// callbacks) on three classes of 14-tile hands (constructed wins,
// near-misses, random deals) with 0 to 3 wild tiles; the 34-face wait scan
// of a 13-tile hand; and the worst single call over all of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

#include "mjrules/mjrules.h"
#include "platform/core/time.h"
#include "tests/mjrules/deal_generator.h"

namespace {

constexpr DWORD kGameFlags = 0x80003001;
constexpr DWORD kGameSpecial = 0x3007;
constexpr int kHandsPerSet = 1024;  // a set stays in cache, as one hand does in play

int32_t GameShape(int32_t id, DWORD) { return MJ_GetShape(id); }
int32_t GameValue(int32_t id, DWORD) { return MJ_GetValue(id); }

struct TestHand {
  std::array<int32_t, MJ_COUNTER_COUNT> counts;
  int32_t tile;
  int32_t joker;
};

enum HandClass { kWins = 0, kNearMisses = 1, kRandom = 2 };

mjdeal::Deal MakeDeal(mjdeal::Rng& rng, int handClass, int wilds) {
  for (;;) {
    mjdeal::Deal d = handClass == kWins         ? mjdeal::ConstructedWin(rng, wilds)
                     : handClass == kNearMisses ? mjdeal::NearMiss(rng, wilds)
                                                : mjdeal::RandomDeal(rng, wilds);
    if (mjdeal::Total(d) == 14) return d;  // full hands only
  }
}

const std::vector<TestHand>& Hands(int handClass, int wilds) {
  static std::vector<TestHand> sets[3][4];
  std::vector<TestHand>& set = sets[handClass][wilds];
  if (set.empty()) {
    MJ_InstallTileCallbacks(&GameShape, &GameValue, &MJ_IsFlowerIndex, &MJ_IsHonorIndex,
                            &MJ_IsJoker, &MJ_DefaultSubstituteIndex);
    mjdeal::Rng rng(1000u + 10u * handClass + wilds);
    for (int k = 0; k < kHandsPerSet; ++k) {
      const mjdeal::Deal d = MakeDeal(rng, handClass, wilds);
      TestHand h{};
      bool tileIsWild = false;
      mjdeal::SplitDeal(d, rng, h.counts.data(), &h.tile, &tileIsWild);
      h.joker = mjdeal::JokerOf(d);
      set.push_back(h);
    }
  }
  return set;
}

int32_t TestHu(const TestHand& h, MJHuDetail* detail) {
  return MJ_TestHuBase(h.counts.data(), h.tile, h.joker, -1, kGameFlags, kGameSpecial, detail,
                       MJ_MODE_SELF_DRAWN);
}

// Args: hand class, wild tiles.
void BM_WinTest(benchmark::State& state) {
  const auto& hands = Hands(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  MJHuDetail detail;
  size_t next = 0;
  int64_t wins = 0;
  for (auto _ : state) {
    wins += TestHu(hands[next], &detail) != 0;
    next = (next + 1) % hands.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["wins_pct"] = 100.0 * static_cast<double>(wins) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WinTest)
    ->ArgNames({"class", "wilds"})
    ->ArgsProduct({{kWins, kNearMisses, kRandom}, {0, 1, 2, 3}});

// Every class and 0-3 wild tiles mixed: the target figure.
void BM_WinTestMixed(benchmark::State& state) {
  std::vector<const TestHand*> mixed;
  for (int c = 0; c < 3; ++c)
    for (int w = 0; w < 4; ++w)
      for (const TestHand& h : Hands(c, w)) mixed.push_back(&h);
  mjdeal::Rng rng(99);
  for (size_t k = mixed.size(); k > 1; --k) std::swap(mixed[k - 1], mixed[rng.Below(static_cast<uint32_t>(k))]);
  MJHuDetail detail;
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TestHu(*mixed[next], &detail));
    next = (next + 1) % mixed.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WinTestMixed);

// Which of the 34 faces complete a 13-tile hand (the hand of a win with its
// tile taken out). Arg: wild tiles.
void BM_WaitScan(benchmark::State& state) {
  const auto& hands = Hands(kWins, static_cast<int>(state.range(0)));
  MJHuDetail detail;
  size_t next = 0;
  int64_t waits = 0;
  for (auto _ : state) {
    const TestHand& h = hands[next];
    for (int face = 0; face < mjdeal::kFaces; ++face) {
      const int32_t tile = mjdeal::IdOf(mjdeal::FaceIndex(face), 3);
      waits += MJ_TestHuBase(h.counts.data(), tile, h.joker, -1, kGameFlags, kGameSpecial,
                             &detail, MJ_MODE_SELF_DRAWN) != 0;
    }
    next = (next + 1) % hands.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["waits_per_hand"] = static_cast<double>(waits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WaitScan)->ArgName("wilds")->DenseRange(0, 3);

// The slowest single call over every prepared hand. Each hand is timed
// three times and its fastest run kept, so that a preempted run does not
// pass for a slow hand.
void BM_WorstCall(benchmark::State& state) {
  MJHuDetail detail;
  double worstNs = 0;
  for (auto _ : state) {
    for (int c = 0; c < 3; ++c)
      for (int w = 0; w < 4; ++w)
        for (const TestHand& h : Hands(c, w)) {
          double fastest = 1e300;
          for (int rep = 0; rep < 3; ++rep) {
            LARGE_INTEGER t0, t1;  // the counter counts nanoseconds
            QueryPerformanceCounter(&t0);
            benchmark::DoNotOptimize(TestHu(h, &detail));
            QueryPerformanceCounter(&t1);
            fastest = std::min(fastest, static_cast<double>(t1.QuadPart - t0.QuadPart));
          }
          worstNs = std::max(worstNs, fastest);
        }
  }
  state.counters["worst_ns"] = worstNs;
  state.SetItemsProcessed(state.iterations() * 12 * 3 * kHandsPerSet);
}
BENCHMARK(BM_WorstCall)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
