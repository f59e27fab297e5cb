#include "peers/gameserver/table/bot_policy.h"

#include <array>

#include "game/rules/win_feasibility.h"

namespace gameserver {

namespace {

constexpr int32_t kFirstHonourIndex = 31;

// 0 for a tile with a partner (a pair or a neighbour within two), else 1;
// 2 for a lone honour, which no run can use.
int32_t Isolation(const CQorvTableRule::Counters& counts, int32_t index) {
  if (counts[size_t(index)] > 1) return 0;
  if (index >= kFirstHonourIndex) return 2;
  for (int32_t d : {-2, -1, 1, 2}) {
    const int32_t near = index + d;
    if (near >= 0 && near < int32_t(counts.size()) && near / 10 == index / 10 && counts[size_t(near)] > 0)
      return 0;
  }
  return 1;
}

}  // namespace

std::vector<int32_t> BotPolicy::Held(const CQorvTableRule& table, int32_t chair) {
  std::array<int32_t, 64> ids{};
  const int32_t n = table.CollectHandIds(chair, ids);
  return {ids.begin(), ids.begin() + n};
}

std::vector<int32_t> BotPolicy::HeldOfFace(const CQorvTableRule& table, int32_t chair, int32_t tile, size_t n) {
  std::vector<int32_t> out;
  for (int32_t id : Held(table, chair))
    if (out.size() < n && id != tile && MJ_IsSameIndex(id, tile, 0) && !table.IsJokerTile(id)) out.push_back(id);
  return out;
}

int32_t BotPolicy::Distance(const CQorvTableRule& table, int32_t chair, const std::vector<int32_t>& removed) {
  CQorvTableRule::Counters counts = table.GetCounters(chair);
  for (int32_t id : removed) --counts[size_t(MJ_CalcIndex(id, 0))];
  const int32_t wild = table.JokerIndex();
  const int32_t wilds = wild > 0 ? counts[size_t(wild)] : 0;
  if (wild > 0) counts[size_t(wild)] = 0;
  return MinWildsToWin(counts.data(), false) - wilds;
}

int32_t BotPolicy::ChooseThrow(const CQorvTableRule& table, int32_t chair) {
  const std::vector<int32_t> hand = Held(table, chair);
  const CQorvTableRule::Counters& counts = table.GetCounters(chair);
  const int32_t wild = table.JokerIndex();
  int32_t best = -1, best_distance = 0, best_isolation = 0, best_index = 0;
  for (int32_t id : hand) {
    const int32_t index = MJ_CalcIndex(id, 0);
    if (index == wild && hand.size() > size_t(counts[size_t(index)])) continue;  // wild tiles are kept
    const int32_t distance = Distance(table, chair, {id});
    const int32_t isolation = Isolation(counts, index);
    const bool better = best < 0 || distance < best_distance ||
                        (distance == best_distance && (isolation > best_isolation ||
                                                       (isolation == best_isolation && index > best_index)));
    if (better) best = id, best_distance = distance, best_isolation = isolation, best_index = index;
  }
  return best;
}

bool BotPolicy::WantsMeld(const CQorvTableRule& table, int32_t chair, const std::vector<int32_t>& used) {
  // The claimed tile and `used` become a finished meld: compare the rest
  // of the hand with the hand before, less the tile the bot throws after.
  const int32_t before = Distance(table, chair) ;
  return Distance(table, chair, used) <= before;
}

}  // namespace gameserver
