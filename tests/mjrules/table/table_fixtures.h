// Shared helpers of the table-model tests: scripted random numbers, a
// hand-moved clock, the game's table parameters and wall arrangement.
#pragma once

#include <map>
#include <memory>
#include <numeric>
#include <vector>

#include "mjrules/table/table.h"

// Hands out the values a test scripts; a permutation defaults to the
// identity, so wall position p holds tile id p.
class ScriptedRandom final : public TableRandom {
 public:
  std::vector<int32_t> values;  // answers of Value, in turn; 0 when used up
  std::vector<std::pair<int32_t, int32_t>> dice{{3, 4}};
  std::vector<int32_t> wall;

  int32_t Value(int32_t n) override {
    if (next_value_ >= values.size()) return 0;
    return values[next_value_++] % (n > 0 ? n : 1);
  }
  void Dice(int32_t, int32_t& d1, int32_t& d2) override {
    const auto& d = dice[std::min(next_dice_++, dice.size() - 1)];
    d1 = d.first;
    d2 = d.second;
  }
  std::vector<int32_t> Permutation(int32_t n, int32_t) override {
    if (int32_t(wall.size()) == n) return wall;
    std::vector<int32_t> ids(size_t(n > 0 ? n : 0));
    std::iota(ids.begin(), ids.end(), 0);
    return ids;
  }
  void HexId(std::span<char, 30> out) override {
    for (size_t i = 0; i < out.size(); ++i) out[i] = "0123456789abcdef"[i % 16];
  }

 private:
  size_t next_value_ = 0;
  size_t next_dice_ = 0;
};

inline constexpr DWORD kGameRuleFlags = 0x80003001;

// A model built with the game's parameters, its clock and random numbers
// under the test's control.
template <class Table>
struct TableUnderTest {
  std::unique_ptr<Table> table;
  ManualTableClock* clock = nullptr;
  ScriptedRandom* random = nullptr;
};

template <class Table = CMJTableEx>
TableUnderTest<Table> MakeGameTable(DWORD ruleFlags = kGameRuleFlags) {
  TableUnderTest<Table> t;
  t.table = std::make_unique<Table>(-1, -1, 1, 4, ruleFlags, 0, 3, 136, 4, 32, 0, 49, 10, 49, nullptr,
                                    20, 5, 2, 400, 0, 100, 10, 100, 0x3007, 0, &MJ_GetShape,
                                    &MJ_GetValue, &MJ_IsFlowerIndex, &MJ_IsHonorIndex, &MJ_IsJoker,
                                    &MJ_DefaultSubstituteIndex);
  auto clock = std::make_unique<ManualTableClock>();
  auto random = std::make_unique<ScriptedRandom>();
  t.clock = clock.get();
  t.random = random.get();
  t.table->SetClock(std::move(clock));
  t.table->SetRandom(std::move(random));
  return t;
}

// Seats four players with the given score and silver, all playing for silver.
inline void SeatFour(CGameTable& table, int32_t score = 500, int32_t silver = 1000) {
  for (int32_t c = 0; c < 4; ++c) {
    auto user = std::make_unique<TableUser>();
    user->dwUserId = 1001 + c;
    user->nScore = score;
    user->nSilver = silver;
    table.SeatUser(std::move(user), c);
    table.SetChairFlags(c, 0x4, 0, 0);
  }
}

// StartRound with a stake multiplier of 1, a level amount of 10 and wide
// score limits.
inline int32_t StartPlainRound(CGameTable& table, int32_t* bad = nullptr) {
  int32_t scratch = -1;
  return table.StartRound(bad ? bad : &scratch, 1, 100, 0, 0, 0, 0, 0, 0, 0, 0, 10, -100000, 100000);
}

// Tile ids by face: suit 0..2 value 1..9, honours shape 3 value 1..7; copy 0..3.
constexpr int32_t Suit(int32_t shape, int32_t value, int32_t copy = 0) {
  return shape * 36 + copy * 9 + value - 1;
}
constexpr int32_t Honour(int32_t value, int32_t copy = 0) { return 108 + copy * 7 + value - 1; }

// A wall permutation that puts the wanted ids at the wanted positions and
// fills every other position with the remaining ids in order.
inline std::vector<int32_t> ArrangeWall(const std::map<int32_t, int32_t>& idAtPosition,
                                        int32_t tiles = 136) {
  std::vector<int32_t> wall(size_t(tiles), -1);
  std::vector<char> used(size_t(tiles), 0);
  for (auto [pos, id] : idAtPosition) {
    wall[size_t(pos)] = id;
    used[size_t(id)] = 1;
  }
  int32_t next = 0;
  for (auto& slot : wall) {
    if (slot != -1) continue;
    while (used[size_t(next)]) ++next;
    slot = next;
    used[size_t(next)] = 1;
  }
  return wall;
}

// Positions each chair receives in the deal, found by dealing an identity
// wall with the same dice and banker.
inline std::array<std::vector<int32_t>, 4> DealPositions(std::pair<int32_t, int32_t> dice,
                                                          int32_t banker = 0) {
  auto dry = MakeGameTable();
  dry.random->dice = {dice};
  dry.random->values = {banker};
  SeatFour(*dry.table);
  dry.table->InitRoundState({});
  StartPlainRound(*dry.table);
  std::array<std::vector<int32_t>, 4> positions;
  for (int32_t c = 0; c < 4; ++c) {
    std::array<int32_t, 64> ids{};
    const int32_t n = dry.table->CollectHandIds(c, ids);
    positions[c].assign(ids.begin(), ids.begin() + n);
  }
  return positions;
}

// Places each chair's hand at its deal positions.
inline void PlaceHands(std::map<int32_t, int32_t>& layout,
                       const std::array<std::vector<int32_t>, 4>& positions,
                       const std::array<std::vector<int32_t>, 4>& hands) {
  for (int32_t c = 0; c < 4; ++c)
    for (size_t i = 0; i < hands[c].size() && i < positions[c].size(); ++i)
      layout[positions[c][i]] = hands[c][i];
}

inline std::vector<int32_t> ThrowList(int32_t id) {
  std::vector<int32_t> ids(64, -1);
  ids[0] = id;
  return ids;
}

inline MJClaimRequest Claim(int32_t chair, int32_t source, int32_t tile, int32_t id0 = -1,
                            int32_t id1 = -1, int32_t id2 = -1, int32_t option = 0) {
  MJClaimRequest r;
  r.nChair = chair;
  r.nSource = source;
  r.nTile = tile;
  r.nIds[0] = id0;
  r.nIds[1] = id1;
  r.nIds[2] = id2;
  r.nOption = option;
  return r;
}

// Stands in for a game's rules class: every win is worth 1, a win on a
// discard costs the discarder 2, a self-drawn win costs every other chair 1.
class ScoredTable : public CMJTableEx {
 public:
  using CMJTableEx::CMJTableEx;
  int32_t ScoreHuTypes(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode) override {
    CMJTableEx::ScoreHuTypes(chair, tile, detail, mode);
    return 1;
  }
  int32_t SettleWin(Record, int32_t, int32_t, std::span<int32_t> scores) override {
    const bool selfDrawn = huDetails_[nWinner].dwFlags[0] & kHuSelfDrawn;
    for (int32_t c = 0; c < 4; ++c) {
      if (c == nWinner) scores[c] += selfDrawn ? 3 : 2;
      else if (selfDrawn) scores[c] -= 1;
      else if (c == nDiscarder) scores[c] -= 2;
    }
    return 1;
  }
};

// Deals the given hands (banker first) with dice 3 + 4 and starts the round.
template <class Table>
void DealHands(TableUnderTest<Table>& t, int32_t banker, const std::array<std::vector<int32_t>, 4>& hands,
               std::map<int32_t, int32_t> layout = {}) {
  PlaceHands(layout, DealPositions({3, 4}, banker), hands);
  t.random->wall = ArrangeWall(layout);
  t.random->dice = {{3, 4}};
  t.random->values = {banker};
  SeatFour(*t.table);
  t.table->InitRoundState({});
  StartPlainRound(*t.table);
}

// Throws a tile the way a server does: the throw, claims open, turn passed.
inline void ThrowTile(CMJTableEx& table, int32_t chair, int32_t id) {
  std::vector<int32_t> ids = ThrowList(id);
  table.ThrowCards(chair, ids);
  table.AfterThrowStatus();
  table.PassTurn();
}
