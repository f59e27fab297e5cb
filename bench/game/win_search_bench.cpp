// The rules model's win search beside two dynamic-programming win tests
// written here (four melds and a pair with wild tiles): a plain one, and
// one memoised by suit layout, the fair baseline. The same hands for all:
// constructed wins, near-misses and random deals with 0 to 3 wild tiles,
// mixed or by wild count, their winning tile drawn at random as play draws
// it, so it is a wild tile as often as play makes it one; the model knows
// the hand's wild face, as in play. A self-drawn win is searched on every
// hand; a win on a discard only where the tile is not wild (play refuses a
// discarded wild tile before searching). Also the slowest single hand,
// each search's time over the memoised test's on the same hands, and the
// best-wait evaluation of a 13-tile hand over all faces.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "game/rules/qorv_table_rule.h"
#include "tests/mjrules/deal_generator.h"

namespace {

constexpr int kHandsPerClass = 256;

struct Hand {
  std::array<int32_t, 64> counts;  // without the winning tile
  int32_t tile;
  int32_t joker;
  int32_t wilds;  // wild tiles among the fourteen
  bool tileIsWild;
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

// The hand's counters with the winning tile, the wild tiles taken out.
std::array<int32_t, 64> WinCounters(const Hand& h, int32_t* wilds) {
  std::array<int32_t, 64> c = h.counts;
  ++c[size_t(MJ_CalcIndex(h.tile, 0))];
  const int32_t jokerIndex = MJ_CalcIndex(h.joker, 0);
  *wilds = c[size_t(jokerIndex)];
  c[size_t(jokerIndex)] = 0;
  return c;
}

// Four melds and a pair from the suits' needs and the honours.
template <typename SuitNeedOf>
bool WinsWith(const std::array<int32_t, 64>& c, int32_t wilds, SuitNeedOf&& suitNeed) {
  int32_t total = 0, pairExtra = 2;  // a pair of two wild tiles
  for (int32_t s = 0; s < 3; ++s) {
    const SuitNeeds n = suitNeed(&c[size_t(10 * s + 1)]);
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

bool PlainWin(const Hand& h) {
  int32_t wilds = 0;
  const std::array<int32_t, 64> c = WinCounters(h, &wilds);
  return WinsWith(c, wilds, SuitNeed);
}

// The same dynamic program, each suit layout solved once: the memo is
// keyed by the suit's nine counters as base-5 digits.
bool MemoWin(const Hand& h) {
  static std::unordered_map<int32_t, SuitNeeds> memo;
  int32_t wilds = 0;
  const std::array<int32_t, 64> counters = WinCounters(h, &wilds);
  return WinsWith(counters, wilds, [](const int32_t* c) {
    int32_t key = 0;
    for (int32_t v = 8; v >= 0; --v) key = key * 5 + c[v];
    const auto found = memo.find(key);
    if (found != memo.end()) return found->second;
    return memo.emplace(key, SuitNeed(c)).first->second;
  });
}

// <chrono> does not build with a GBK execution character set.
double NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
}

// --- The hands -------------------------------------------------------------
// Play searches a discarded wild tile never, a drawn one always.
bool Searched(const Hand& h, int32_t kind) { return !h.tileIsWild || (kind & kHuSelfDrawn); }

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
        mjdeal::SplitDeal(d, rng, h.counts.data(), &h.tile, &h.tileIsWild);
        h.joker = mjdeal::IdOf(mjdeal::FaceIndex(d.jokerFace), 0);
        h.wilds = wilds;
        hands.push_back(h);
      }
  return hands;
}

// The hands with a given number of wild tiles (all of them for -1) that
// a win of this kind searches.
std::vector<Hand> HandsWith(int64_t wilds, int32_t kind) {
  std::vector<Hand> out;
  for (const Hand& h : MixedHands())
    if ((wilds < 0 || h.wilds == wilds) && Searched(h, kind)) out.push_back(h);
  return out;
}

// The model with its wild face and a hand set by hand, as in play.
class Probe : public CQorvTableRule {
 public:
  void SetWild(const Hand& h) { nJokerId = h.joker; }
  void Set(const Hand& h) {
    nTileCounters[1] = h.counts;
    nJokerId = h.joker;
  }
};

Probe& Model() {
  static Probe model;
  return model;
}

int32_t Search(const Hand& h, int32_t kind) {
  Probe& model = Model();
  model.SetWild(h);
  MJHuDetail detail{};
  return model.CanWin(h.counts.data(), h.tile, h.joker, -1, kQorvRuleFlags, kQorvHuCheckFlags, &detail, kind,
                      0);
}

template <bool (*Test)(const Hand&)>
void DpWinTest(benchmark::State& state) {
  const std::vector<Hand> hands = HandsWith(state.range(0), kHuSelfDrawn);
  for (const Hand& h : hands) Test(h);  // a warm memo
  size_t i = 0, wins = 0;
  for (auto _ : state) {
    wins += Test(hands[i]);
    if (++i == hands.size()) i = 0;
  }
  benchmark::DoNotOptimize(wins);
  state.SetItemsProcessed(state.iterations());
}

void CanWinOn(benchmark::State& state, int32_t kind) {
  const std::vector<Hand> hands = HandsWith(state.range(0), kind);
  // The same hands win by every test.
  for (const Hand& h : hands) {
    const bool win = Search(h, kind) > 0;
    if (win != PlainWin(h) || win != MemoWin(h)) {
      state.SkipWithError("the search and the dynamic programs disagree");
      return;
    }
  }
  size_t i = 0;
  int64_t wins = 0;
  for (auto _ : state) {
    wins += Search(hands[i], kind);
    if (++i == hands.size()) i = 0;
  }
  benchmark::DoNotOptimize(wins);
  state.SetItemsProcessed(state.iterations());
}

void BM_PlainDpWinTest(benchmark::State& state) { DpWinTest<PlainWin>(state); }
void BM_MemoDpWinTest(benchmark::State& state) { DpWinTest<MemoWin>(state); }
void BM_CanWinOnDiscard(benchmark::State& state) { CanWinOn(state, kHuOnDiscard); }
void BM_CanWinSelfDrawn(benchmark::State& state) { CanWinOn(state, kHuSelfDrawn); }

// The slowest hand: each hand's search timed in batches, the fastest batch
// kept (the least disturbed by other work), the slowest hand reported
// (worst_ns, per search, whichever way it was won; and for each way, with
// the count of hands above a microsecond).
void BM_CanWinSlowestHand(benchmark::State& state) {
  const std::vector<Hand>& hands = MixedHands();
  constexpr int kBatch = 16, kTries = 5;
  double worst[2] = {}, over[2] = {};
  for (auto _ : state) {
    for (int way = 0; way < 2; ++way) {
      const int32_t kind = way == 0 ? kHuSelfDrawn : kHuOnDiscard;
      worst[way] = over[way] = 0;
      for (const Hand& h : hands) {
        if (!Searched(h, kind)) continue;
        double fastest = 1e18;
        for (int t = 0; t < kTries; ++t) {
          const double start = NowNs();
          int64_t sum = 0;
          for (int k = 0; k < kBatch; ++k) sum += Search(h, kind);
          benchmark::DoNotOptimize(sum);
          fastest = std::min(fastest, (NowNs() - start) / kBatch);
        }
        worst[way] = std::max(worst[way], fastest);
        over[way] += fastest > 1000;
      }
    }
  }
  state.counters["worst_ns"] = std::max(worst[0], worst[1]);
  state.counters["self_drawn_worst_ns"] = worst[0];
  state.counters["self_drawn_over_1us"] = over[0];
  state.counters["discard_worst_ns"] = worst[1];
  state.counters["discard_over_1us"] = over[1];
}

// One pass of the memoised dynamic program, and of a search, over hands;
// each way of winning its own function (wins are counted in its kind, so
// the compiler keeps them apart), so a profile tells them apart.
template <int32_t Kind>
[[gnu::noinline]] int64_t DpPass(const std::vector<Hand>& hands) {
  int64_t wins = 0;
  for (const Hand& h : hands) wins += MemoWin(h) ? Kind : 0;
  return wins;
}

template <int32_t Kind>
[[gnu::noinline]] int64_t SearchPass(const std::vector<Hand>& hands) {
  int64_t wins = 0;
  for (const Hand& h : hands) wins += Search(h, Kind) > 0 ? Kind : 0;
  return wins;
}

// A search's time over the hands it is asked about, as a multiple of the
// memoised dynamic program's over the same hands, timed in the same rounds
// after a warm pass of each (the fastest pass of each kept).
template <int32_t Kind>
double TimesTheMemoDp(const std::vector<Hand>& hands) {
  constexpr int kRounds = 40;
  if (DpPass<Kind>(hands) != SearchPass<Kind>(hands)) return -1;  // they must agree
  double dp = 1e18, search = 1e18;
  for (int round = 0; round < kRounds; ++round) {
    double start = NowNs();
    int64_t sum = DpPass<Kind>(hands);
    dp = std::min(dp, NowNs() - start);
    start = NowNs();
    sum += SearchPass<Kind>(hands);
    search = std::min(search, NowNs() - start);
    benchmark::DoNotOptimize(sum);
  }
  return search / dp;
}

// self_drawn_x_dp and discard_x_dp: each search over the hands play asks
// it about, as a multiple of the memoised dynamic program.
void BM_CanWinOverTheMemoDp(benchmark::State& state) {
  const std::vector<Hand> drawn = HandsWith(-1, kHuSelfDrawn), discarded = HandsWith(-1, kHuOnDiscard);
  for (auto _ : state) {
    state.counters["self_drawn_x_dp"] = TimesTheMemoDp<kHuSelfDrawn>(drawn);
    state.counters["discard_x_dp"] = TimesTheMemoDp<kHuOnDiscard>(discarded);
  }
  state.counters["self_drawn_hands"] = double(drawn.size());
  state.counters["discard_hands"] = double(discarded.size());
}

void BM_EvaluateBestWait(benchmark::State& state) {
  const auto& hands = MixedHands();
  Probe& probe = Model();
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

// -1: all hands mixed; 0..3: the hands with that many wild tiles.
void WildCounts(benchmark::internal::Benchmark* b) {
  for (int wilds = -1; wilds <= 3; ++wilds) b->Arg(wilds);
}

BENCHMARK(BM_PlainDpWinTest)->Arg(-1);
BENCHMARK(BM_MemoDpWinTest)->Apply(WildCounts);
BENCHMARK(BM_CanWinOnDiscard)->Apply(WildCounts);
BENCHMARK(BM_CanWinSelfDrawn)->Apply(WildCounts);
BENCHMARK(BM_CanWinSlowestHand)->Iterations(1);
BENCHMARK(BM_CanWinOverTheMemoDp)->Iterations(1);
BENCHMARK(BM_EvaluateBestWait);

}  // namespace

BENCHMARK_MAIN();
