// Helpers of the rules-model tests: the game's model with a hand-moved
// clock and scripted random numbers, scripted deals and hands by index.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/rules/qorv_table_rule.h"
#include "mjrules/table/table_fixtures.h"

// The model with its state set by hand: a chair's hand, the wild tile, the
// banker, discards and draws, without playing a round up to it.
class RuleProbe : public CQorvTableRule {
 public:
  void SetHand(int32_t chair, const Counters& counts) { nTileCounters[size_t(chair)] = counts; }
  void SetWild(int32_t id) { nJokerId = id; }
  void SetBankerChair(int32_t chair) { nBanker = chair; }
  void AddDiscard(int32_t chair, int32_t id) { thrown_[size_t(chair)].push_back(id); }
  void SetDraws(int32_t chair, int32_t n) { nDraws[size_t(chair)] = n; }
  void AddMeld(int32_t chair, MeldKind kind, std::array<int32_t, 4> ids, int32_t source) {
    MJMeld m;
    std::copy(ids.begin(), ids.end(), m.nIds);
    m.nSource = source;
    melds_[size_t(chair)][kind].push_back(m);
  }
  void AddPengMeld(int32_t chair, int32_t id) {
    MJMeld m;
    m.nIds[0] = id;
    m.nSource = (chair + 1) % 4;
    melds_[size_t(chair)][kPengs].push_back(m);
  }
  void SetReplacementCount(int32_t n) { nReplacementCount = n; }
  void SetDice(int32_t d1, int32_t d2) {
    nDice[0] = d1;
    nDice[1] = d2;
  }
  void SetWinner(int32_t winner, int32_t discarder, uint32_t roundFlags, const MJHuDetail& detail,
                 int32_t tile = -1) {
    nWinner = winner;
    nWinningTile = tile;
    nDiscarder = discarder;
    nWinnerCount = winner >= 0 ? 1 : 0;
    nRoundEndFlags = int32_t(roundFlags);
    if (winner >= 0) {
      huDetails_[size_t(winner)] = detail;
      nHuValues[size_t(winner)] = SumPositive(&detail, 32);
    }
  }
};

struct RuleUnderTest {
  std::unique_ptr<RuleProbe> table;
  ManualTableClock* clock = nullptr;
  ScriptedRandom* random = nullptr;
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  RuleProbe* operator->() { return table.get(); }
  RuleProbe& operator*() { return *table; }
};

inline RuleUnderTest MakeRule() {
  RuleUnderTest t;
  t.table = std::make_unique<RuleProbe>();
  auto clock = std::make_unique<ManualTableClock>();
  auto random = std::make_unique<ScriptedRandom>();
  t.clock = clock.get();
  t.random = random.get();
  t.table->SetClock(std::move(clock));
  t.table->SetRandom(std::move(random));
  auto log = t.log;
  t.table->SetLogSink([log](const std::string& line) { log->push_back(line); });
  return t;
}

// Wall positions each chair is dealt with these dice and banker.
inline std::array<std::vector<int32_t>, 4> RuleDealPositions(std::pair<int32_t, int32_t> dice,
                                                              int32_t banker) {
  RuleUnderTest dry = MakeRule();
  dry.random->dice = {dice};
  dry.random->values = {banker};
  SeatFour(*dry.table);
  dry->InitRoundState({});
  StartPlainRound(*dry.table);
  std::array<std::vector<int32_t>, 4> positions;
  for (int32_t c = 0; c < 4; ++c) {
    std::array<int32_t, 64> ids{};
    const int32_t n = dry->CollectHandIds(c, ids);
    positions[c].assign(ids.begin(), ids.begin() + n);
  }
  return positions;
}

// Deals the given hands (ids; the banker's first) and starts the round;
// `layout` places further wall tiles (the indicator, the draws).
inline void DealRule(RuleUnderTest& t, std::pair<int32_t, int32_t> dice, int32_t banker,
                     const std::array<std::vector<int32_t>, 4>& hands,
                     std::map<int32_t, int32_t> layout = {}) {
  PlaceHands(layout, RuleDealPositions(dice, banker), hands);
  t.random->wall = ArrangeWall(layout);
  t.random->dice = {dice};
  t.random->values = {banker};
  SeatFour(*t.table);
  t->InitRoundState({});
  StartPlainRound(*t.table);
}

// Tile id of a face: index shape * 10 + value; copy 0..3.
constexpr int32_t IdOf(int32_t index, int32_t copy = 0) {
  return index > 30 ? Honour(index - 30, copy) : Suit(index / 10, index % 10, copy);
}

// 64 counters of the given indexes.
inline CQorvTableRule::Counters Counts(std::initializer_list<int32_t> indexes) {
  CQorvTableRule::Counters c{};
  for (int32_t i : indexes) ++c[size_t(i)];
  return c;
}

// Ids of the given indexes, each index's copies in order.
inline std::vector<int32_t> Ids(std::initializer_list<int32_t> indexes, int32_t firstCopy = 0) {
  std::map<int32_t, int32_t> used;
  std::vector<int32_t> ids;
  for (int32_t i : indexes) ids.push_back(IdOf(i, firstCopy + used[i]++));
  return ids;
}

// Melds of a decomposition as {kind, four entries}.
using MeldRow = std::array<int32_t, 5>;
inline std::vector<MeldRow> MeldsOf(const MJHuDetail& d) {
  std::vector<MeldRow> rows;
  for (int32_t m = 0; m < d.nMeldCount && m < MJ_HU_MELD_CAPACITY; ++m)
    rows.push_back({d.melds[m].nKind, d.melds[m].nTiles[0], d.melds[m].nTiles[1], d.melds[m].nTiles[2],
                    d.melds[m].nTiles[3]});
  return rows;
}

// Ids for hands and wall tiles given by index: each index's copies are
// handed out in order across every call on the same allocator.
class IdAllocator {
 public:
  int32_t Next(int32_t index) { return IdOf(index, used_[index]++); }
  std::vector<int32_t> Hand(std::initializer_list<int32_t> indexes) {
    std::vector<int32_t> ids;
    for (int32_t i : indexes) ids.push_back(Next(i));
    return ids;
  }

 private:
  std::map<int32_t, int32_t> used_;
};

// Every one of the 136 tiles is in exactly one place: in the wall, in one
// hand (and counted there), on one discard list, or in one meld.
inline ::testing::AssertionResult TilesConserved(const CQorvTableRule& t) {
  const auto& wall = t.GetWall();
  if (wall.size() != 136) return ::testing::AssertionFailure() << "wall of " << wall.size();
  std::array<int32_t, 136> seen{};
  std::array<CQorvTableRule::Counters, 4> held{};
  int32_t thrown = 0, melded = 0;
  for (const MJWallTile& w : wall) {
    if (w.nId < 0 || w.nId >= 136 || seen[size_t(w.nId)]++)
      return ::testing::AssertionFailure() << "id " << w.nId << " twice or out of range";
    switch (w.nState) {
      case kTileInWall: break;
      case kTileHeld:
        if (w.nOwner < 0 || w.nOwner > 3) return ::testing::AssertionFailure() << "held by " << w.nOwner;
        ++held[size_t(w.nOwner)][size_t(MJ_CalcIndex(w.nId, 0))];
        break;
      case kTileThrown: ++thrown; break;
      case kTilePeng: case kTileGang: case kTileChi:
      case kTileClaimedPeng: case kTileClaimedGang: case kTileClaimedChi: ++melded; break;
      default: return ::testing::AssertionFailure() << "tile " << w.nId << " in state " << w.nState;
    }
  }
  int32_t listed = 0, meldTiles = 0;
  for (int32_t c = 0; c < 4; ++c) {
    if (held[size_t(c)] != t.GetCounters(c))
      return ::testing::AssertionFailure() << "chair " << c << " counters differ from its held tiles";
    listed += int32_t(t.GetThrownList(c).size());
    for (int32_t kind = 0; kind < CMJTableEx::kMeldKinds; ++kind)
      for (const MJMeld& m : t.GetMelds(c, CMJTableEx::MeldKind(kind))) {
        // A peng that became an added kong is counted with the kong.
        const int32_t state = t.GetTileState(m.nIds[0]);
        if (kind == CMJTableEx::kPengs && state != kTilePeng && state != kTileClaimedPeng) continue;
        for (int32_t id : m.nIds) meldTiles += id >= 0;
      }
  }
  if (thrown != listed)
    return ::testing::AssertionFailure() << thrown << " tiles gone but " << listed << " on discard lists";
  if (melded != meldTiles)
    return ::testing::AssertionFailure() << melded << " meld states but " << meldTiles << " meld tiles";
  return ::testing::AssertionSuccess();
}
