// The moves of a hand at the seat table: turns, claim windows, kongs and
// their robbing, and what happens when a chair's time runs out.
#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/table/bot_policy.h"
#include "peers/gameserver/table/seat_table.h"
#include "peers/gameserver/table/table_moves.h"

namespace gameserver {

namespace {

// Kong kinds as the kong messages and the rules' robbing tell them apart.
constexpr int32_t kKongOnDiscard = 1;
constexpr int32_t kKongAdded = 2;
constexpr int32_t kKongConcealed = 3;

uint32_t KongMeldCode(int32_t kind) {
  return kind == kKongOnDiscard ? game_code::kGangMeld
         : kind == kKongAdded   ? game_code::kAddedGangMeld
                                : game_code::kConcealedGangMeld;
}

// The request whose answer carries the kong's replacement.
uint32_t KongRequestCode(int32_t kind) {
  return kind == kKongOnDiscard ? game_code::kGangOnDiscard
         : kind == kKongAdded   ? game_code::kAddedGang
                                : game_code::kConcealedGang;
}

}  // namespace

void SeatTable::Advance() {
  if (dealt_until_ && Now() < dealt_until_) return;
  dealt_until_ = 0;
  while (!over_) {
    if (phase_ == Phase::kAwaitThrow && BotPlays(actor_))
      BotTurn(actor_);
    else if (phase_ == Phase::kAwaitDraw && BotPlays(actor_))
      DrawFor(actor_, nullptr, nullptr);
    else
      break;
  }
}

void SeatTable::Grant(int32_t chair, uint32_t request, int32_t tile, uint32_t code, std::vector<uint8_t> answer) {
  if (BotPlays(chair)) return;
  granted_[size_t(chair)] = Granted{request, tile, code, std::move(answer)};
  // A held request is sent again when the client's clock runs out: tell
  // it to run out now.
  if (chair != asking_) Tell(chair, game_code::kActionTimeout, ActionTimeoutMessage(chair));
}

void SeatTable::BotTurn(int32_t chair) {
  if (drawn_ >= 0 && table_.IsHeldBy(chair, drawn_) && table_.CanHuSelfDrawn(chair, chair, drawn_)) {
    Win(HuClaim(chair, chair, drawn_, kHuSelfDrawn));
    return;
  }
  if (const auto kong = FindConcealedKong(table_, chair)) {
    CompleteKong(*kong, kKongConcealed);
    return;
  }
  if (const auto kong = FindAddedKong(table_, chair)) {
    AnnounceKong(*kong, kKongAdded);
    return;
  }
  ThrowFor(chair);
}

// The policy's throw for the chair.
void SeatTable::ThrowFor(int32_t chair) {
  std::array<int32_t, 64> out{};
  const int32_t tile = ChooseBotThrow(table_, chair, out);
  if (tile < 0 || table_.ThrowCards(chair, out) != 1) {
    // The rules know no legal throw for the bot: the hand cannot go on.
    table_.SetRoundDraw(chair);
    EndHand();
    return;
  }
  table_.AfterThrowStatus();
  table_.PassTurn();
  Thrown(chair, tile);
}

void SeatTable::Thrown(int32_t chair, int32_t tile) {
  ChairWords options{};
  waiting_.clear();
  wishes_ = {};
  // What was granted and not asked again before this throw is gone.
  granted_ = {};
  for (size_t i = 0; i < options.size(); ++i) {
    const int32_t c = int32_t(i);
    int32_t own = c == chair ? 0 : table_.GetClaimOptionsOf(c);
    if (own) own |= kOptionPass;
    options[i] = own;
    if (own && !BotPlays(c)) waiting_.insert(c);
  }
  TellAll(game_code::kTileThrown, TileThrownMessage(chair, options, table_.GetPiaoLock(), tile));
  discarder_ = chair;
  discard_ = tile;
  Await(Phase::kAwaitClaims, claim_ms_ + claim_lag_ms_);
  TryResolve();
}

void SeatTable::DrawFor(int32_t chair, Session* client, const Request* request) {
  if (table_.CanProceedAfterThrow(chair) != 1) {
    if (client) {
      client->Reply(*request, game_code::kRefused);
      return;
    }
    // The table itself may not go on: the hand cannot, rather than stall.
    if (log_) log_("hand " + std::to_string(hands_) + ": the rules refuse the next draw");
    table_.SetRoundDraw(chair);
    EndHand();
    return;
  }
  const int32_t position = table_.DrawTile(chair);
  table_.CloseClaims();
  if (position < 0) {
    // The draw's answer says the wall is empty; everyone learns it from
    // the drawn hand's result.
    if (client) client->Reply(*request, game_code::kWallExhausted);
    table_.SetRoundDraw(chair);
    EndHand();
    return;
  }
  drawn_ = table_.GetWallTileId(position);
  if (client) {
    const int32_t options = table_.CanHuSelfDrawn(chair, chair, drawn_) ? kOptionHu : 0;
    client->Reply(*request, game_code::kOk, TileAnswer(chair, drawn_, position, options));
  }
  // A client whose draw the table made sees his tile in the message.
  TellDraw(chair, drawn_, position, client == nullptr);
  actor_ = chair;
  Await(Phase::kAwaitThrow, turn_ms_);
}

void SeatTable::Win(const MJClaimRequest& hu) {
  winner_ = hu.nChair;
  if (table_.ResolveHuClaim(hu) <= 0)
    table_.SetRoundDraw(hu.nChair);
  else
    table_.ComputeWinFlags();
  EndHand();
}

SeatTable::Wish SeatTable::BotWish(int32_t chair) {
  const int32_t options = table_.GetClaimOptionsOf(chair);
  if (options & kClaimHu) {
    const MJClaimRequest hu = HuClaim(chair, discarder_, discard_, kHuOnDiscard);
    if (table_.ValidateHu(hu) == 1) return {kClaimHu, hu};
  }
  for (const int32_t option : {kClaimGang, kClaimPeng}) {
    if (!(options & option)) continue;
    const std::vector<int32_t> used = BotPolicy::HeldOfFace(table_, chair, discard_, option == kClaimGang ? 3 : 2);
    if (used.size() != (option == kClaimGang ? 3u : 2u) || !BotPolicy::WantsMeld(table_, chair, used)) continue;
    const MJClaimRequest claim = Claim(chair, discarder_, discard_, used, option == kClaimGang ? kKongOnDiscard : 0);
    if ((option == kClaimGang ? table_.ValidateMnGang(claim) : table_.ValidatePeng(claim)) == 1) return {option, claim};
  }
  return {};
}

// Settles the open window or kong once nothing still unanswered can beat
// the best claim made.
void SeatTable::TryResolve() {
  if (over_) return;
  if (phase_ == Phase::kAwaitRob) {
    // The robber nearest in turn after the konger wins; a client nearer
    // than any robber that has made up its mind is waited for.
    for (int32_t d = 1; d < kQorvChairs; ++d) {
      const int32_t c = ChairAfter(kong_.nChair, d);
      if (!robbers_[size_t(c)]) continue;
      if (waiting_.count(c)) return;
      MJClaimRequest hu = Claim(c, kong_.nSource, kong_.nTile);
      hu.nIds[0] = kHuRobGang;
      hu.nIds[1] = kong_kind_;
      if (BotPlays(c) ? table_.ValidateHu(hu) == 1 : wishes_[size_t(c)].option == kClaimHu) {
        Win(BotPlays(c) ? hu : wishes_[size_t(c)].request);
        return;
      }
    }
    CompleteKong(kong_, kong_kind_);
    return;
  }
  if (phase_ != Phase::kAwaitClaims) return;
  int32_t best = -1, best_priority = 0;
  Wish best_wish;
  for (int32_t d = 1; d < kQorvChairs; ++d) {
    const int32_t c = ChairAfter(discarder_, d);
    const Wish wish = BotPlays(c) ? BotWish(c) : wishes_[size_t(c)];
    if (!wish.option) continue;
    const int32_t priority = table_.ClaimPriority(c, discarder_, wish.option);
    if (priority > best_priority) best = c, best_priority = priority, best_wish = wish;
  }
  for (int32_t c : waiting_)
    if (table_.ClaimPriority(c, discarder_, table_.GetClaimOptionsOf(c)) > best_priority) return;
  for (int32_t c = 0; c < kQorvChairs; ++c)
    if (c != discarder_ && c != best && table_.GetClaimOptionsOf(c)) table_.PassClaim(Claim(c, discarder_, discard_));
  waiting_.clear();
  wishes_ = {};
  closed_discarder_ = discarder_;
  closed_discard_ = discard_;
  if (best < 0)
    NextDraw();
  else
    Perform(best, best_wish);
}

void SeatTable::NextDraw() {
  // Nobody claims: the window is over and the next chair draws. A client
  // is told at once, or its clock would wait out the whole window.
  rules_clock_->Advance(kClaimWindowMs);
  actor_ = table_.GetCurrentChair();
  Await(Phase::kAwaitDraw, turn_ms_);
  if (!BotPlays(actor_) && actor_ != drawing_) Tell(actor_, game_code::kActionTimeout, ActionTimeoutMessage(actor_));
}

void SeatTable::Perform(int32_t chair, const Wish& wish) {
  switch (wish.option) {
    case kClaimHu:
      Win(wish.request);
      return;
    case kClaimGang:
      AnnounceKong(wish.request, kKongOnDiscard);
      return;
    case kClaimPeng:
      table_.OnPeng(wish.request);
      LayMeld(wish.request, game_code::kPengClaimed, game_code::kPengMeld);
      Grant(chair, game_code::kPeng, wish.request.nTile, game_code::kOk);
      return;
    case kClaimChi:
      if (log_throws_ && log_ && !BotPlays(chair))
        log_("chair " + std::to_string(chair) + " chows tile " + std::to_string(wish.request.nTile));
      table_.OnChi(wish.request);
      LayMeld(wish.request, game_code::kChiClaimed, game_code::kChiMeld);
      Grant(chair, game_code::kChi, wish.request.nTile, game_code::kOk);
      return;
    default:
      return;
  }
}

// A pong or chow laid: the others hear the claim and see the meld; the
// claimer throws next, with nothing drawn.
void SeatTable::LayMeld(const MJClaimRequest& claim, uint32_t claimedCode, uint32_t meldCode) {
  TellAll(claimedCode, ClaimedMessage(claim.nChair), claim.nChair);
  MeldFields meld;
  meld.source = claim.nSource;
  meld.tile = claim.nTile;
  meld.own = {claim.nIds[0], claim.nIds[1], -1};
  TellAll(meldCode, MeldMessage(HeadOf(claim.nChair), meld), claim.nChair);
  actor_ = claim.nChair;
  drawn_ = -1;
  Await(Phase::kAwaitThrow, turn_ms_);
}

// A kong on a discard or an added kong is announced to the others with
// the chance to rob it; it is laid once nobody does.
void SeatTable::AnnounceKong(const MJClaimRequest& kong, int32_t kind) {
  table_.SetSpecialOption(kong);
  std::array<int32_t, 8> found{};
  table_.CollectRobGang(kong, found);
  ChairWords options{};
  waiting_.clear();
  wishes_ = {};
  for (int32_t c = 0; c < kQorvChairs; ++c) {
    robbers_[size_t(c)] = c != kong.nChair && found[size_t(4 + c)] != 0;
    if (!robbers_[size_t(c)]) continue;
    options[size_t(c)] = kOptionHu | kOptionPass;
    if (!BotPlays(c)) waiting_.insert(c);
  }
  TellAll(game_code::kGangClaimed, GangClaimedMessage(kong.nChair, kong.nSource, kong.nTile, kind, options),
          kong.nChair);
  kong_ = kong;
  kong_kind_ = kind;
  Await(Phase::kAwaitRob, claim_ms_);
  TryResolve();
}

void SeatTable::CompleteKong(const MJClaimRequest& kong, int32_t kind) {
  const int32_t chair = kong.nChair;
  if (kind == kKongOnDiscard)
    table_.OnMnGang(kong);
  else if (kind == kKongAdded)
    table_.OnPnGang(kong);
  else
    table_.OnAnGang(kong);
  const int32_t tile = table_.DrawGangTile(chair);
  const int32_t position = tile >= 0 ? table_.FindWallIndex(tile) : -1;
  MeldFields meld;
  meld.kong = true;
  meld.source = kind == kKongOnDiscard ? kong.nSource : chair;
  meld.tile = kong.nTile;
  meld.own = {kong.nIds[0], kong.nIds[1], kong.nIds[2]};
  meld.position = position;
  TellAll(KongMeldCode(kind), MeldMessage(HeadOf(chair), meld), chair);
  const int32_t options = tile >= 0 && table_.CanHuSelfDrawn(chair, chair, tile) ? kOptionHu : 0;
  Grant(chair, KongRequestCode(kind), kong.nTile, game_code::kOk, TileAnswer(chair, tile, position, options));
  if (tile < 0) {
    // The wall gives no replacement: the hand is drawn.
    table_.SetRoundDraw(chair);
    EndHand();
    return;
  }
  actor_ = chair;
  drawn_ = tile;
  Await(Phase::kAwaitThrow, turn_ms_);
}

void SeatTable::TimeRanOut() {
  if (!warned_) {
    // First the chairs are told, then, after a grace, played for.
    warned_ = true;
    deadline_ = Now() + grace_ms_;
    if (phase_ == Phase::kAwaitThrow || phase_ == Phase::kAwaitDraw) {
      Tell(actor_, game_code::kActionTimeout, ActionTimeoutMessage(actor_));
    } else {
      for (int32_t c : waiting_) Tell(c, game_code::kActionTimeout, ActionTimeoutMessage(c));
    }
    return;
  }
  if (log_) log_("hand " + std::to_string(hands_) + ": time ran out, the table plays on");
  switch (phase_) {
    case Phase::kAwaitThrow:
      // Only a throw: the player's own kongs and wins stay his.
      ThrowFor(actor_);
      return;
    case Phase::kAwaitDraw:
      DrawFor(actor_, nullptr, nullptr);
      return;
    case Phase::kAwaitClaims:
    case Phase::kAwaitRob:
      // Who did not answer lets it go; a held claim is settled now.
      for (int32_t c : waiting_)
        if (phase_ == Phase::kAwaitClaims) table_.PassClaim(Claim(c, discarder_, discard_));
      waiting_.clear();
      TryResolve();
      return;
    default:
      return;
  }
}

bool SeatTable::PassNamesOpenWindow(int32_t source, int32_t tile) const {
  if (phase_ == Phase::kAwaitClaims) return source == discarder_ && tile == discard_;
  // The client's pass on a kong it may rob still names the discard its
  // offers came with, the last one; a pass may name the kong itself too.
  return phase_ == Phase::kAwaitRob && ((source == kong_.nSource && tile == kong_.nTile) ||
                                        (source == closed_discarder_ && tile == closed_discard_));
}

// A claim on the open window: a pong or chow claim (229010, 229020) or its
// laying (229025, 229030), a kong on the discard (229045). It is made at
// once when nothing unanswered can beat it, else held.
void SeatTable::ClaimOnDiscard(int32_t chair, int32_t option, const MJClaimRequest& claim) {
  const bool open = phase_ == Phase::kAwaitClaims;
  const bool again = open && wishes_[size_t(chair)].option == option;
  if (!open || (!waiting_.count(chair) && !again) || claim.nSource != discarder_ || claim.nTile != discard_ ||
      !(table_.GetClaimOptionsOf(chair) & option))
    return;
  const int32_t valid = option == kClaimPeng  ? table_.ValidatePeng(claim)
                        : option == kClaimChi ? table_.ValidateChi(claim)
                                              : table_.ValidateMnGang(claim);
  if (valid != 1) return;
  wishes_[size_t(chair)] = Wish{option, claim};
  waiting_.erase(chair);
  TryResolve();
}

void SeatTable::Play(const GameRequest& q, Session& session, const Request& request) {
  const int32_t chair = ChairOf(session);
  auto answer = [&](uint32_t code, std::span<const uint8_t> body = {}) {
    if (request.needsReply) session.Reply(request, code, body);
  };
  if (chair < 0 || q.head.chair != chair || seats_[size_t(chair)].away || phase_ == Phase::kIdle || over_)
    return answer(q.code == game_code::kThrow ? game_code::kThrowRefused : game_code::kRefused);
  // A request made by the table meanwhile (a held one sent again, or one
  // that its own claim made at once) is answered with what it gave.
  auto granted = [&] {
    Granted& g = granted_[size_t(chair)];
    if (!g.request || g.request != q.code || g.tile != q.tile) return false;
    const Granted made = std::exchange(g, Granted{});
    answer(made.code, made.answer);
    return true;
  };
  if (granted()) return;
  // After the move: its grant, or held while it may still be made.
  auto settle = [&](bool pending) {
    if (!granted()) answer(pending ? game_code::kHeld : game_code::kRefused);
  };
  // A win claim not yet decided may be sent again.
  const bool mayClaim = waiting_.count(chair) || wishes_[size_t(chair)].option == kClaimHu;
  const MJClaimRequest two = Claim(chair, q.source, q.tile, {q.own[0], q.own[1]});
  switch (q.code) {
    case game_code::kDraw:
      if (phase_ == Phase::kAwaitClaims && (warned_ || Now() >= deadline_) && waiting_.count(chair) &&
          table_.GetCurrentChair() == chair) {
        // The window ran out and the next chair draws: it lets its offer
        // go, and its draw is answered here, not prompted. A window past
        // its time that the tick has not yet looked at is run out by the
        // draw itself, the other chairs still waiting told now, so the
        // client's clock and the table's agree on one draw. (A draw that
        // comes while the window runs was meant for an earlier turn and is
        // refused.)
        waiting_.erase(chair);
        if (!warned_) TimeRanOut();
        drawing_ = chair;
        TryResolve();
        drawing_ = -1;
      }
      if (phase_ != Phase::kAwaitDraw || actor_ != chair) return answer(game_code::kRefused);
      DrawFor(chair, &session, &request);
      return;
    case game_code::kThrow: {
      std::array<int32_t, 64> out{};
      if (phase_ != Phase::kAwaitThrow || actor_ != chair || q.tiles.empty() ||
          !table_.ValidateThrow(chair, ThrowList(q.tiles[0]), 0, 0, out) || table_.ThrowCards(chair, out) != 1)
        return answer(game_code::kThrowRefused);
      table_.AfterThrowStatus();
      table_.PassTurn();
      answer(game_code::kOk);
      if (log_throws_ && log_) log_("chair " + std::to_string(chair) + " throws tile " + std::to_string(q.tiles[0]));
      Thrown(chair, q.tiles[0]);
      return;
    }
    case game_code::kPass:
      // A pass lets go of the window it names: one sent on a window that a
      // better claim settled meanwhile must not take the chair's next.
      if (PassNamesOpenWindow(q.source, q.tile) && (waiting_.count(chair) || wishes_[size_t(chair)].option)) {
        answer(game_code::kOk);
        if (phase_ == Phase::kAwaitClaims) table_.PassClaim(Claim(chair, discarder_, discard_));
        waiting_.erase(chair);
        wishes_[size_t(chair)] = {};
        TryResolve();
        return;
      }
      // A pass on a window already settled without it changes nothing.
      return answer(q.source == closed_discarder_ && q.tile == closed_discard_ ? game_code::kOk
                                                                                : game_code::kRefused);
    case game_code::kPengClaim:
    case game_code::kPeng:
      ClaimOnDiscard(chair, kClaimPeng, two);
      return settle(phase_ == Phase::kAwaitClaims && wishes_[size_t(chair)].option == kClaimPeng);
    case game_code::kChiClaim:
      // The chow's announcement: the player picks its tiles after it, and
      // only the laying names them. The window waits for that, and a
      // window that runs out first makes no chow.
      return answer(phase_ == Phase::kAwaitClaims && waiting_.count(chair) ? game_code::kHeld : game_code::kRefused);
    case game_code::kChi:
      ClaimOnDiscard(chair, kClaimChi, two);
      return settle(phase_ == Phase::kAwaitClaims && wishes_[size_t(chair)].option == kClaimChi);
    case game_code::kGangClaim:
    case game_code::kGangOnDiscard:
    case game_code::kConcealedGang:
    case game_code::kAddedGang:
      if (!KongRequest(q, chair, session, request)) return answer(game_code::kRefused);
      if (q.code == game_code::kGangClaim) return;  // answered with the options
      return settle((phase_ == Phase::kAwaitClaims && wishes_[size_t(chair)].option == kClaimGang) ||
                    (phase_ == Phase::kAwaitRob && kong_.nChair == chair));
    case game_code::kHu: {
      if (phase_ == Phase::kAwaitRob) {
        MJClaimRequest hu = Claim(chair, kong_.nSource, kong_.nTile);
        hu.nIds[0] = kHuRobGang;
        hu.nIds[1] = kong_kind_;
        if (q.kind != 4 || !mayClaim || q.tile != kong_.nTile || table_.ValidateHu(hu) != 1)
          return answer(game_code::kRefused);
        return WinClaim(chair, hu, answer);
      }
      const bool selfDrawn = q.kind == 2;
      const MJClaimRequest hu = HuClaim(chair, selfDrawn ? chair : discarder_, selfDrawn ? drawn_ : discard_,
                                        selfDrawn ? kHuSelfDrawn : kHuOnDiscard);
      const bool ownTurn = selfDrawn && phase_ == Phase::kAwaitThrow && actor_ == chair && drawn_ >= 0;
      const bool window = !selfDrawn && phase_ == Phase::kAwaitClaims && mayClaim &&
                          (table_.GetClaimOptionsOf(chair) & kClaimHu);
      if ((!ownTurn && !window) || q.tile != hu.nTile || table_.ValidateHu(hu) != 1)
        return answer(game_code::kRefused);
      if (ownTurn) return SelfDrawnWin(session, request, hu);
      return WinClaim(chair, hu, answer);
    }
    default:
      // Flowers do not exist in this game.
      return answer(game_code::kRefused);
  }
}

void SeatTable::SelfDrawnWin(Session& session, const Request& request, const MJClaimRequest& hu) {
  auto answer = [&] {
    if (request.needsReply) session.Reply(request, game_code::kOk);
  };
  if (win_answer_gap_ms_ == 0) {
    if (win_answer_first_) answer();
    Win(hu);
    if (!win_answer_first_) answer();
    return;
  }
  // The table takes no move while the second message waits.
  DueWin due{Now() + win_answer_gap_ms_, -1, {}, hu};
  if (win_answer_first_) {
    answer();
    phase_ = Phase::kIdle;
  } else {
    Win(hu);
    due.session = session.id();
    due.request = request;
  }
  due_win_ = std::move(due);
}

void SeatTable::SendDueWinMessage() {
  if (!due_win_ || Now() < due_win_->due) return;
  const DueWin due = std::move(*due_win_);
  due_win_.reset();
  if (due.session < 0) return Win(due.hu);
  if (Session* session = server_.FindSession(due.session); session && due.request.needsReply)
    session->Reply(due.request, game_code::kOk);
}

// A win on a discard or by robbing a kong: made at once when no chair
// before it in turn may still claim, else held; a held win that a nearer
// chair's beat is refused when sent again.
void SeatTable::WinClaim(int32_t chair, const MJClaimRequest& hu,
                         const std::function<void(uint32_t, std::span<const uint8_t>)>& answer) {
  wishes_[size_t(chair)] = Wish{kClaimHu, hu};
  waiting_.erase(chair);
  TryResolve();
  answer(!over_ ? game_code::kHeld : winner_ == chair ? game_code::kOk : game_code::kRefused, {});
}

// The kong requests; false when refused. A kong claim (229015) is answered
// here with every chair's options.
bool SeatTable::KongRequest(const GameRequest& q, int32_t chair, Session& session, const Request& request) {
  const MJClaimRequest three = Claim(chair, q.source, q.tile, {q.own[0], q.own[1], q.own[2]});
  const bool ownTurn = phase_ == Phase::kAwaitThrow && actor_ == chair && q.source == chair;
  const bool added = q.code == game_code::kAddedGang || (q.code == game_code::kGangClaim && q.kind == kKongAdded);
  if (q.code == game_code::kConcealedGang) {
    if (!ownTurn || table_.ValidateAnGang(three) != 1) return false;
    CompleteKong(three, kKongConcealed);
    return true;
  }
  if (added) {
    if (phase_ == Phase::kAwaitRob && kong_.nChair == chair && kong_kind_ == kKongAdded) return true;  // still held
    MJClaimRequest kong = three;
    kong.nOption = kKongAdded;
    if (!ownTurn || table_.ValidatePnGang(kong) != 1) return false;
    AnnounceKong(kong, kKongAdded);
    if (q.code == game_code::kGangClaim && request.needsReply) {
      // The options tell the konger who may rob it.
      ChairWords options{};
      for (int32_t c = 0; c < kQorvChairs; ++c)
        if (robbers_[size_t(c)]) options[size_t(c)] = kOptionHu | kOptionPass;
      session.Reply(request, game_code::kOk, GangClaimAnswer(options));
    }
    return true;
  }
  // A kong on the discard: its claim is answered with the options of the
  // window, then it is made as any claim.
  MJClaimRequest kong = three;
  kong.nOption = kKongOnDiscard;
  if (q.code == game_code::kGangClaim) {
    if (phase_ != Phase::kAwaitClaims || !waiting_.count(chair) || !(table_.GetClaimOptionsOf(chair) & kClaimGang) ||
        table_.ValidateMnGang(kong) != 1)
      return false;
    ChairWords options{};
    for (int32_t c = 0; c < kQorvChairs; ++c) options[size_t(c)] = table_.GetClaimOptionsOf(c);
    if (request.needsReply) session.Reply(request, game_code::kOk, GangClaimAnswer(options));
  }
  if (phase_ == Phase::kAwaitRob && kong_.nChair == chair) return true;  // still held for the robbers
  ClaimOnDiscard(chair, kClaimGang, kong);
  return granted_[size_t(chair)].request || wishes_[size_t(chair)].option == kClaimGang ||
         (phase_ == Phase::kAwaitRob && kong_.nChair == chair);
}

}  // namespace gameserver
