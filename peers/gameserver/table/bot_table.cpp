/*
 * Plays whole hands among four bot seats by alternating two steps. OwnTurn takes a chair through
 * its kongs to a throw or a win; Claims settles the thrown tile and hands back, in chair and
 * drawn, who acts next and on which tile. Both report a Step: kGoOn keeps PlayHand's loop running,
 * kOver leads to settlement and kRefused ends the hand with a log line. The settled result stays
 * in prev_ for the next deal.
 */
#include "peers/gameserver/table/bot_table.h"

#include <cstdio>

#include "peers/gameserver/table/bot_policy.h"
#include "peers/gameserver/table/seeded_random.h"
#include "peers/gameserver/table/table_moves.h"

namespace gameserver {

BotTable::BotTable(int32_t tableNo, uint32_t seed) : table_no_(tableNo) {
  auto clock = std::make_unique<ManualTableClock>();
  // Taken before the move: the table owns the clock, and this borrowed pointer lets Claims move
  // the time on.
  clock_ = clock.get();
  table_.SetClock(std::move(clock));
  table_.SetRandom(std::make_unique<SeededTableRandom>(seed));
  table_.SetLogSink([](const std::string&) {});
  SeatStandIns(table_, uint32_t(1001 + tableNo * 4));
}

void BotTable::Observe(const char* step) const {
  if (observer_) observer_(table_, step);
}

bool BotTable::PlayHand(HandOutcome& outcome) {
  outcome = HandOutcome{};
  outcome.hand = ++hands_;
  if (!DealHand(table_, prev_)) {
    outcome.line = "table " + std::to_string(table_no_) + " hand " + std::to_string(outcome.hand) + ": cannot start";
    return false;
  }
  outcome.banker = table_.GetBanker();
  Observe("deal");
  int32_t chair = table_.GetCurrentChair();
  // The first-hand tile stands in for a draw, so OwnTurn can find a win in the dealt hand.
  int32_t drawn = table_.GetFirstHandTile(chair);
  Step step = Step::kGoOn;
  // Tested only between rounds, and a round may add several steps, so the count can end above
  // kMaxSteps. Leaving here with kGoOn gives the "did not end" line.
  while (step == Step::kGoOn && outcome.steps < kMaxSteps) {
    int32_t thrown = -1;
    step = OwnTurn(chair, drawn, thrown, outcome);
    if (step != Step::kGoOn) break;
    step = Claims(chair, thrown, drawn, outcome);
  }
  if (step != Step::kOver) {
    outcome.line = "table " + std::to_string(table_no_) + " hand " + std::to_string(outcome.hand) +
                   (step == Step::kRefused ? ": the rules refused a bot's step" : ": did not end");
    return false;
  }
  table_.SetStatusBits(kStatusRoundOver);
  const HandResultRecord result = table_.SettleHand(table_.GetBanker(), standin::LevelTitles());
  // Reached only by a settled hand; a refused or unfinished one leaves the last settled words for
  // the next deal.
  prev_ = result.Words();
  for (int32_t c = 0; c < kQorvChairs; ++c) outcome.scores[size_t(c)] = result.HandScore(c);
  Observe("settled");
  char text[200];
  const char* how = outcome.winner < 0                 ? "drawn"
                    : outcome.huKind == kHuSelfDrawn   ? "self-drawn"
                    : outcome.huKind == kHuRobGang     ? "robbed kong"
                                                       : "on a discard";
  std::snprintf(text, sizeof text, "table %d hand %d: banker %d, %s, winner %d, from %d, steps %d, scores %d %d %d %d",
                table_no_, outcome.hand, outcome.banker, how, outcome.winner, outcome.discarder, outcome.steps,
                outcome.scores[0], outcome.scores[1], outcome.scores[2], outcome.scores[3]);
  outcome.line = text;
  return true;
}

// The caller puts the kind of win in nIds[0] first. For a robbed kong nSource becomes the
// discarder: the konger itself for an added kong, the thrower of the tile for a kong on a discard.
BotTable::Step BotTable::Win(const MJClaimRequest& request, HandOutcome& outcome) {
  if (table_.ValidateHu(request) != 1 || table_.ResolveHuClaim(request) <= 0) return Step::kRefused;
  table_.ComputeWinFlags();
  outcome.winner = request.nChair;
  outcome.huKind = request.nIds[0];
  outcome.discarder = request.nIds[0] == kHuSelfDrawn ? -1 : request.nSource;
  Observe("win");
  return Step::kOver;
}

// A kong laid: counted, shown, and its replacement drawn.
BotTable::Step BotTable::AfterKong(int32_t chair, int32_t& drawn, HandOutcome& outcome, const char* what) {
  ++outcome.steps;
  Observe(what);
  drawn = table_.DrawGangTile(chair);
  Observe("replacement");
  if (drawn >= 0) return Step::kGoOn;
  table_.SetRoundDraw(chair);
  return Step::kOver;
}

// A kong about to be made: the first chair after the konger that may rob
// it does.
bool BotTable::Robbed(const MJClaimRequest& kong, int32_t source, int32_t gangKind, HandOutcome& outcome,
                      Step& step) {
  table_.SetSpecialOption(kong);
  std::array<int32_t, 8> robbers{};
  if (table_.CollectRobGang(kong, robbers) == 0) return false;
  for (int32_t d = 1; d < kQorvChairs; ++d) {
    const int32_t c = ChairAfter(kong.nChair, d);
    if (!robbers[size_t(4 + c)]) continue;
    MJClaimRequest hu = Claim(c, source, kong.nTile);
    hu.nIds[0] = kHuRobGang;
    hu.nIds[1] = gangKind;
    step = Win(hu, outcome);
    // True says only that a chair tried to rob; whether the win stood is in step, which may be
    // kRefused.
    return true;
  }
  return false;
}

BotTable::Step BotTable::OwnTurn(int32_t chair, int32_t& drawn, int32_t& thrown, HandOutcome& outcome) {
  // Each kong brings a new drawn tile and another pass, which looks for a win before a further
  // kong. After eight passes without a throw or a win the turn counts as refused.
  for (int32_t actions = 0; actions < 8; ++actions) {
    if (drawn >= 0 && table_.IsHeldBy(chair, drawn) && table_.CanHuSelfDrawn(chair, chair, drawn)) {
      MJClaimRequest hu = Claim(chair, chair, drawn);
      hu.nIds[0] = kHuSelfDrawn;
      return Win(hu, outcome);
    }
    if (const auto kong = FindConcealedKong(table_, chair)) {
      table_.OnAnGang(*kong);
      if (AfterKong(chair, drawn, outcome, "concealed kong") == Step::kOver) return Step::kOver;
      continue;
    }
    // An added kong may be robbed.
    if (const auto kong = FindAddedKong(table_, chair)) {
      Step step = Step::kGoOn;
      // Asked before OnPnGang, so a robbed kong is not laid and no replacement is drawn.
      if (Robbed(*kong, chair, 2, outcome, step)) return step;
      table_.OnPnGang(*kong);
      if (AfterKong(chair, drawn, outcome, "added kong") == Step::kOver) return Step::kOver;
      continue;
    }
    std::array<int32_t, 64> out{};
    const int32_t tile = ChooseBotThrow(table_, chair, out);
    if (tile < 0 || table_.ThrowCards(chair, out) != 1) return Step::kRefused;
    table_.AfterThrowStatus();
    // The turn moves on before the claims: when nobody takes the tile, Claims reads the next
    // drawer from GetCurrentChair.
    table_.PassTurn();
    ++outcome.steps;
    thrown = tile;
    Observe("throw");
    return Step::kGoOn;
  }
  return Step::kRefused;
}

// On kGoOn, chair has changed from the discarder to the next to act, and drawn is its wall tile,
// its replacement after a kong, or -1 after a pong.
BotTable::Step BotTable::Claims(int32_t& chair, int32_t tile, int32_t& drawn, HandOutcome& outcome) {
  const int32_t discarder = chair;
  // A win first, nearest chair in turn after the discarder first.
  for (int32_t d = 1; d < kQorvChairs; ++d) {
    const int32_t c = ChairAfter(discarder, d);
    if (table_.GetClaimOptionsOf(c) & kClaimHu) {
      MJClaimRequest hu = Claim(c, discarder, tile);
      hu.nIds[0] = kHuOnDiscard;
      return Win(hu, outcome);
    }
  }
  int32_t best = -1, best_priority = 0, best_option = 0;
  std::vector<int32_t> best_used;
  for (int32_t d = 1; d < kQorvChairs; ++d) {
    const int32_t c = ChairAfter(discarder, d);
    const int32_t options = table_.GetClaimOptionsOf(c);
    // A chair offered both is judged on the kong, with three held tiles rather than two; if that
    // is not wanted, it passes without weighing the pong.
    const int32_t option = (options & kClaimGang) ? kClaimGang : (options & kClaimPeng) ? kClaimPeng : 0;
    std::vector<int32_t> used = option ? BotPolicy::HeldOfFace(table_, c, tile, option == kClaimGang ? 3 : 2)
                                       : std::vector<int32_t>{};
    if (!option || !BotPolicy::WantsMeld(table_, c, used)) {
      if (options) table_.PassClaim(Claim(c, discarder, tile));
      continue;
    }
    const int32_t priority = table_.ClaimPriority(c, discarder, option);
    // Strictly greater, so equal priorities go to the chair nearer in turn, and a priority of 0 is
    // not taken.
    if (priority > best_priority) best = c, best_priority = priority, best_option = option, best_used = used;
  }
  if (best >= 0 && best_option == kClaimGang) {
    const MJClaimRequest kong = Claim(best, discarder, tile, best_used, 1);
    // If the rules turn the meld down here or in ValidatePeng, control falls to the draw below as
    // if nobody had claimed.
    if (table_.ValidateMnGang(kong) == 1) {
      Step step = Step::kGoOn;
      if (Robbed(kong, discarder, 1, outcome, step)) return step;
      table_.OnMnGang(kong);
      chair = best;
      return AfterKong(best, drawn, outcome, "kong");
    }
  } else if (best >= 0) {
    const MJClaimRequest pong = Claim(best, discarder, tile, best_used);
    if (table_.ValidatePeng(pong) == 1) {
      table_.OnPeng(pong);
      ++outcome.steps;
      chair = best;
      // With -1 OwnTurn skips the win test and goes on to a kong or a throw.
      drawn = -1;
      Observe("pong");
      return Step::kGoOn;
    }
  }
  // Nobody claims: the window runs out and the next chair draws.
  clock_->Advance(kClaimWindowMs);
  const int32_t next = table_.GetCurrentChair();
  if (table_.CanProceedAfterThrow(next) != 1) return Step::kRefused;
  const int32_t position = table_.DrawTile(next);
  table_.CloseClaims();
  chair = next;
  Observe("draw");
  // No tile came from the wall, so the hand ends drawn, with outcome.winner still -1.
  if (position < 0) {
    table_.SetRoundDraw(next);
    return Step::kOver;
  }
  drawn = table_.GetWallTileId(position);
  return Step::kGoOn;
}

}  // namespace gameserver
