// What every table of the stand-in server does to the rules model the same
// way: the claim and throw records it fills, the silver seats start with,
// and dealing a hand.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/rules/qorv_table_rule.h"
#include "peers/gameserver/table/bot_policy.h"
#include "peers/stand_in_roster.h"

namespace gameserver {

inline constexpr uint32_t kPlayForSilver = 0x4;
// Past the claim window: every chair that could claim has let it go.
inline constexpr uint32_t kClaimWindowMs = 9500;

inline MJClaimRequest Claim(int32_t chair, int32_t source, int32_t tile, const std::vector<int32_t>& ids = {},
                            int32_t option = 0) {
  MJClaimRequest r;
  r.nChair = chair;
  r.nSource = source;
  r.nTile = tile;
  for (size_t i = 0; i < ids.size() && i < 3; ++i) r.nIds[i] = ids[i];
  r.nOption = option;
  return r;
}

// A win claim: `kind` is kHuOnDiscard, kHuSelfDrawn or kHuRobGang.
inline MJClaimRequest HuClaim(int32_t chair, int32_t source, int32_t tile, int32_t kind) {
  MJClaimRequest r = Claim(chair, source, tile);
  r.nIds[0] = kind;
  return r;
}

// The throw list of the rules model: one tile, the rest empty.
inline std::vector<int32_t> ThrowList(int32_t id) {
  std::vector<int32_t> ids(64, -1);
  ids[0] = id;
  return ids;
}

// The tile a bot throws, its throw record validated into `out`: the
// policy's choice, or the rules' own when they refuse it; -1 when the
// rules know no legal throw.
inline int32_t ChooseBotThrow(CQorvTableRule& table, int32_t chair, std::array<int32_t, 64>& out) {
  int32_t tile = BotPolicy::ChooseThrow(table, chair);
  if (tile >= 0 && table.ValidateThrow(chair, ThrowList(tile), 0, 0, out)) return tile;
  MJThrowRequest request;
  request.nChair = chair;
  table.MakeAutoThrow(request);
  tile = request.nIds[0];
  return table.ValidateThrow(chair, ThrowList(tile), 0, 0, out) ? tile : -1;
}

// Seats a user in a chair with the purse the hall shows for that chair.
inline void SeatWithPurse(CQorvTableRule& table, int32_t chair, uint32_t userId) {
  const standin::RosterSeat& seat = standin::SeatOf(chair);
  auto user = std::make_unique<TableUser>();
  user->dwUserId = userId;
  user->nSilver = seat.silver;
  user->nScore = seat.score;
  user->nLevel = standin::LevelOf(seat.score);
  table.SeatUser(std::move(user), chair);
  table.SetChairFlags(chair, kPlayForSilver, 0, 0);
}

// Seats a stand-in user in every chair, as the bot table does.
inline void SeatStandIns(CQorvTableRule& table, uint32_t firstUserId = 1001) {
  for (int32_t c = 0; c < kQorvChairs; ++c) SeatWithPurse(table, c, firstUserId + uint32_t(c));
}

// The chair `steps` turns after `chair`: play passes from c to c + 3.
// Counted in 32 bits unsigned, which 4 divides: always a chair.
inline int32_t ChairAfter(int32_t chair, int32_t steps) {
  return int32_t((uint32_t(chair) + 3u * uint32_t(steps)) % 4u);
}

// A concealed kong the chair can lay on four held tiles of a face, or
// nothing.
inline std::optional<MJClaimRequest> FindConcealedKong(const CQorvTableRule& table, int32_t chair) {
  for (int32_t id : BotPolicy::Held(table, chair)) {
    const auto same = BotPolicy::HeldOfFace(table, chair, id, 3);
    if (same.size() != 3 || table.IsJokerTile(id)) continue;
    const MJClaimRequest kong = Claim(chair, chair, id, same);
    if (table.ValidateAnGang(kong) == 1) return kong;
  }
  return std::nullopt;
}

// An added kong: a pong of the chair's with the fourth tile in hand.
inline std::optional<MJClaimRequest> FindAddedKong(const CQorvTableRule& table, int32_t chair) {
  for (const MJMeld& pong : table.GetMelds(chair, CMJTableEx::kPengs)) {
    const auto fourth = BotPolicy::HeldOfFace(table, chair, pong.nIds[0], 1);
    if (fourth.empty()) continue;
    const MJClaimRequest kong = Claim(chair, chair, fourth[0], {pong.nIds[0], pong.nIds[1], pong.nIds[2]}, 2);
    if (table.ValidatePnGang(kong) == 1) return kong;
  }
  return std::nullopt;
}

// Why the rules would not deal a hand: StartRound's answer (kStartOk when
// the round's state could not be set up) and the chair it names.
struct DealRefusal {
  int32_t code = kStartOk;
  int32_t chair = -1;
};

// The room's least silver for a hand, unless it says otherwise.
inline constexpr int32_t kLeastSilver = 100;

// Deals the next hand after `prev` (the last result's words, empty for
// the first); false, with the reason in `refusal`, when the rules refuse.
inline bool DealHand(CQorvTableRule& table, const std::vector<int32_t>& prev, DealRefusal* refusal = nullptr,
                     int32_t leastSilver = kLeastSilver) {
  DealRefusal why;
  if (table.InitRoundState(prev) == 1) {
    why.code = table.StartRound(&why.chair, 1, leastSilver, 0, 0, 0, 0, 0, 0, 0, 0, 10, -2000000000, 2000000000);
    if (why.code == kStartOk) return true;
  }
  if (refusal) *refusal = why;
  return false;
}

}  // namespace gameserver
