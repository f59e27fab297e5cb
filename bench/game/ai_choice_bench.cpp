// One throw decision of automatic play on a 14-tile hand holding 0 to 3
// wild tiles: every candidate scored, the best one picked. The hands are
// constructed wins, near-misses and random deals from the fixed-seed deal
// generator, with a mid-hand table's worth of other tiles already seen.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/scene/ai_choice.h"
#include "tests/mjrules/deal_generator.h"

namespace {

constexpr int kHandsPerCount = 256;
constexpr int kSeenOnTable = 30;

qorv_ai::AiTable TableOf(const mjdeal::Deal& d, mjdeal::Rng& rng) {
  qorv_ai::AiTable t;
  t.unseen.fill(4);
  int at = 0;
  const int32_t wild_index = mjdeal::FaceIndex(d.jokerFace);
  for (int k = 0; k < d.wilds; ++k) {
    t.wild[size_t(at)] = true;
    t.hand[size_t(at++)] = mjdeal::IdOf(wild_index, k + 1);
    --t.unseen[size_t(wild_index)];
  }
  for (int face = 0; face < mjdeal::kFaces; ++face) {
    const int32_t index = mjdeal::FaceIndex(face);
    for (int c = 0; c < d.natural[size_t(face)]; ++c) {
      t.hand[size_t(at++)] = mjdeal::IdOf(index, c);
      --t.unseen[size_t(index)];
    }
  }
  for (int k = 0; k < kSeenOnTable; ++k) {
    const int32_t index = mjdeal::FaceIndex(int(rng.Below(mjdeal::kFaces)));
    if (t.unseen[size_t(index)] > 0) --t.unseen[size_t(index)];
  }
  if (rng.Below(2)) t.meldSuits[rng.Below(3)] = 3;
  return t;
}

std::vector<qorv_ai::AiTable> Tables(int wilds) {
  mjdeal::Rng rng(0x5eed0000u + uint32_t(wilds));
  std::vector<qorv_ai::AiTable> tables;
  for (int i = 0; i < kHandsPerCount; ++i) {
    const int cls = i % 3;
    const mjdeal::Deal d = cls == 0   ? mjdeal::ConstructedWin(rng, wilds)
                           : cls == 1 ? mjdeal::NearMiss(rng, wilds)
                                      : mjdeal::RandomDeal(rng, wilds);
    if (mjdeal::Total(d) != qorv_ai::kCandidates) continue;
    tables.push_back(TableOf(d, rng));
  }
  return tables;
}

void BM_ChooseTile(benchmark::State& state) {
  const std::vector<qorv_ai::AiTable> tables = Tables(int(state.range(0)));
  const qorv_ai::AiWeights weights;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qorv_ai::ChooseTile(weights, tables[i]));
    i = i + 1 == tables.size() ? 0 : i + 1;
  }
  state.SetLabel(std::to_string(tables.size()) + " hands");
}
BENCHMARK(BM_ChooseTile)->ArgName("wilds")->DenseRange(0, 3);

}  // namespace

BENCHMARK_MAIN();
