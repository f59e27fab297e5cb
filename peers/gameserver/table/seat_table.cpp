#include "peers/gameserver/table/seat_table.h"

#include <cstdio>

#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/protocol.h"
#include "peers/gameserver/table/bot_policy.h"
#include "peers/gameserver/table/seeded_random.h"
#include "peers/gameserver/table/table_moves.h"
#include "platform/core/le_bytes.h"

namespace gameserver {

namespace {

constexpr uint32_t kFirstBotUserId = 1001;
// The hand data lists the receiver's own tiles (nobody else's are in it).
constexpr int32_t kShowOwnHand = 0;

}  // namespace

SeatTable::SeatTable(GameServer& server, int32_t bots, uint32_t seed, int64_t hands, HandLogger log)
    : server_(server), bots_(bots < 0 ? 0 : bots > kQorvChairs ? kQorvChairs : bots), max_hands_(hands),
      log_(std::move(log)) {
  auto clock = std::make_unique<ManualTableClock>();
  clock_ = clock.get();
  table_.SetClock(std::move(clock));
  table_.SetRandom(std::make_unique<SeededTableRandom>(seed));
  table_.SetLogSink([](const std::string&) {});
  for (int32_t c = 0; c < kQorvChairs; ++c) {
    if (!IsBot(c)) continue;
    auto user = std::make_unique<TableUser>();
    user->dwUserId = kFirstBotUserId + uint32_t(c);
    user->nSilver = kStartSilver;
    table_.SeatUser(std::move(user), c);
    table_.SetChairFlags(c, kPlayForSilver, 0, 0);
  }
}

int32_t SeatTable::ChairOf(const Session& session) const {
  for (int32_t c = 0; c < kQorvChairs; ++c)
    if (seats_[size_t(c)].session == session.id()) return c;
  return -1;
}

void SeatTable::Tell(int32_t chair, uint32_t code, std::span<const uint8_t> body) {
  const int id = seats_[size_t(chair)].session;
  if (id < 0) return;
  if (Session* s = server_.FindSession(id)) s->Notify(code, body);
}

void SeatTable::TellAll(uint32_t code, std::span<const uint8_t> body, int32_t except) {
  for (int32_t c = 0; c < kQorvChairs; ++c)
    if (c != except) Tell(c, code, body);
}

bool SeatTable::TakeSeat(Session& session, const RequestHead& head) {
  const int32_t own = ChairOf(session);
  if (own >= 0) return own == head.chair;
  if (head.chair < 0 || head.chair >= kQorvChairs || IsBot(head.chair)) return false;
  struct Seat& seat = seats_[size_t(head.chair)];
  if (seat.session >= 0) return false;  // taken by another client
  seat.session = session.id();
  seat.userId = head.userId;
  auto user = std::make_unique<TableUser>();
  user->dwUserId = head.userId;
  user->nSilver = kStartSilver;
  table_.SeatUser(std::move(user), head.chair);
  table_.SetChairFlags(head.chair, kPlayForSilver, 0, 0);
  return true;
}

bool SeatTable::OnRequest(Session& session, const Request& request) {
  if (request.code == code::kStart) {
    if (request.body.size() < kRequestHeadBytes) return false;
    RequestHead head;
    head.userId = LoadLe32(request.body.data());
    head.chair = int32_t(LoadLe32(request.body.data() + 12));
    if (TakeSeat(session, head) && phase_ == Phase::kIdle) {
      seats_[size_t(head.chair)].started = true;
      StartHandWhenReady();
    }
    return false;  // the platform's module and the relay still see it
  }
  const std::optional<GameRequest> q = ParseGameRequest(request.code, request.body);
  if (!q) return false;
  Play(*q, session, request);
  return true;
}

void SeatTable::OnSessionClosed(Session& session) {
  const int32_t chair = ChairOf(session);
  if (chair < 0) return;
  seats_[size_t(chair)] = {};
  // Nobody plays that chair any more: the hand is given up.
  phase_ = Phase::kIdle;
  waiting_.clear();
}

void SeatTable::StartHandWhenReady() {
  if (max_hands_ >= 0 && hands_ >= max_hands_) return;
  for (int32_t c = 0; c < kQorvChairs; ++c)
    if (!IsBot(c) && !seats_[size_t(c)].started) return;
  if (!DealHand(table_, prev_)) {
    if (log_) log_("hand " + std::to_string(hands_ + 1) + ": cannot start");
    return;
  }
  ++hands_;
  over_ = false;
  client_wins_ = false;
  for (int32_t c = 0; c < kQorvChairs; ++c) {
    seats_[size_t(c)].started = false;
    if (IsBot(c) || seats_[size_t(c)].session < 0) continue;
    const HandDataRecord data = table_.MakeHandData(c, kShowOwnHand);
    Tell(c, game_code::kNewHand, data.bytes());
  }
  actor_ = table_.GetCurrentChair();
  drawn_ = table_.GetFirstHandTile(actor_);
  phase_ = Phase::kAwaitThrow;
  Advance();
}

void SeatTable::Advance() {
  while (!over_ && phase_ == Phase::kAwaitThrow && IsBot(actor_)) BotTurn(actor_);
}

void SeatTable::BotTurn(int32_t chair) {
  if (drawn_ >= 0 && table_.IsHeldBy(chair, drawn_) && table_.CanHuSelfDrawn(chair, chair, drawn_)) {
    Win(HuClaim(chair, chair, drawn_, kHuSelfDrawn));
    return;
  }
  std::array<int32_t, 64> out{};
  const int32_t tile = ChooseBotThrow(table_, chair, out);
  if (tile < 0) {
    // The rules know no legal throw for the bot: the hand cannot go on.
    table_.SetRoundDraw(chair);
    EndHand();
    return;
  }
  table_.ThrowCards(chair, out);
  table_.AfterThrowStatus();
  table_.PassTurn();
  Thrown(chair, tile);
}

void SeatTable::Thrown(int32_t chair, int32_t tile) {
  std::vector<uint8_t> body(kTileThrownBytes, 0);
  StoreLe32(body.data() + kThrownChair, uint32_t(chair));
  waiting_.clear();
  client_wins_ = client_pengs_ = false;
  for (int32_t c = 0; c < kQorvChairs; ++c) {
    int32_t options = c == chair ? 0 : table_.GetClaimOptionsOf(c);
    if (options) options |= kOptionPass;
    StoreLe32(body.data() + kThrownOptions + 4 * size_t(c), uint32_t(options));
    if (options && !IsBot(c)) waiting_.insert(c);
  }
  StoreLe32(body.data() + kThrownLock, uint32_t(table_.GetPiaoLock()));
  StoreLe32(body.data() + kThrownTile, uint32_t(tile));
  TellAll(game_code::kTileThrown, body);
  discarder_ = chair;
  discard_ = tile;
  phase_ = Phase::kAwaitClaims;
  if (waiting_.empty()) ResolveClaims();
}

void SeatTable::ResolveClaims() {
  // A win first, nearest chair after the discarder first; a client's win
  // was validated when he asked for it.
  for (int32_t d = 1; d < kQorvChairs; ++d) {
    const int32_t c = (discarder_ + d) % kQorvChairs;
    if (client_wins_ && client_win_.nChair == c) {
      Win(client_win_);
      return;
    }
    if (IsBot(c) && (table_.GetClaimOptionsOf(c) & kClaimHu)) {
      Win(HuClaim(c, discarder_, discard_, kHuOnDiscard));
      return;
    }
  }
  if (client_pengs_) {
    Peng(client_peng_);
    return;
  }
  if (BotPeng()) return;
  for (int32_t c = 0; c < kQorvChairs; ++c)
    if (c != discarder_ && table_.GetClaimOptionsOf(c)) table_.PassClaim(Claim(c, discarder_, discard_));
  // Nobody claims: the window runs out and the next chair draws.
  clock_->Advance(kClaimWindowMs);
  const int32_t next = table_.GetCurrentChair();
  actor_ = next;
  if (IsBot(next)) {
    DrawFor(next, nullptr, nullptr);
    Advance();
  } else {
    phase_ = Phase::kAwaitDraw;
  }
}

void SeatTable::DrawFor(int32_t chair, Session* client, const Request* request) {
  if (table_.CanProceedAfterThrow(chair) != 1) {
    if (client) client->Reply(*request, game_code::kRefused);
    return;
  }
  const int32_t position = table_.DrawTile(chair);
  table_.CloseClaims();
  if (position < 0) {
    if (client) client->Reply(*request, game_code::kWallExhausted);
    TellAll(game_code::kWallExhausted, {}, client ? chair : -1);
    table_.SetRoundDraw(chair);
    EndHand();
    return;
  }
  drawn_ = table_.GetWallTileId(position);
  if (client) {
    std::vector<uint8_t> answer(kTileAnswerBytes, 0);
    StoreLe32(answer.data(), uint32_t(chair));
    StoreLe32(answer.data() + 4, uint32_t(drawn_));
    StoreLe32(answer.data() + 8, uint32_t(position));
    const int32_t options = table_.CanHuSelfDrawn(chair, chair, drawn_) ? kClaimHu : 0;
    StoreLe32(answer.data() + 12, uint32_t(options));
    client->Reply(*request, game_code::kOk, answer);
  }
  // The others see that a tile was drawn, not which.
  std::vector<uint8_t> seen(kTileDrawnBytes, 0);
  StoreLe32(seen.data(), uint32_t(chair));
  StoreLe32(seen.data() + 4, uint32_t(-1));
  StoreLe32(seen.data() + 8, uint32_t(position));
  TellAll(game_code::kTileDrawn, seen, chair);
  phase_ = Phase::kAwaitThrow;
}

void SeatTable::Play(const GameRequest& q, Session& session, const Request& request) {
  const int32_t chair = ChairOf(session);
  auto refuse = [&](uint32_t code) {
    if (request.needsReply) session.Reply(request, code);
  };
  if (chair < 0 || q.head.chair != chair || phase_ == Phase::kIdle || over_) return refuse(game_code::kRefused);
  switch (q.code) {
    case game_code::kDraw:
      if (phase_ != Phase::kAwaitDraw || actor_ != chair) return refuse(game_code::kRefused);
      DrawFor(chair, &session, &request);
      Advance();
      return;
    case game_code::kThrow: {
      std::array<int32_t, 64> out{};
      if (phase_ != Phase::kAwaitThrow || actor_ != chair || q.tiles.empty() ||
          !table_.ValidateThrow(chair, ThrowList(q.tiles[0]), 0, 0, out) || table_.ThrowCards(chair, out) != 1)
        return refuse(game_code::kThrowRefused);
      table_.AfterThrowStatus();
      table_.PassTurn();
      refuse(game_code::kOk);
      Thrown(chair, q.tiles[0]);
      Advance();
      return;
    }
    case game_code::kPass:
      if (phase_ != Phase::kAwaitClaims || !waiting_.count(chair)) return refuse(game_code::kRefused);
      refuse(game_code::kOk);
      waiting_.erase(chair);
      if (waiting_.empty()) ResolveClaims();
      return;
    case game_code::kHu: {
      const bool selfDrawn = q.kind == 2;
      const MJClaimRequest hu = HuClaim(chair, selfDrawn ? chair : discarder_, selfDrawn ? drawn_ : discard_,
                                      selfDrawn ? kHuSelfDrawn : kHuOnDiscard);
      const bool ownTurn = selfDrawn && phase_ == Phase::kAwaitThrow && actor_ == chair && drawn_ >= 0;
      const bool window = !selfDrawn && phase_ == Phase::kAwaitClaims && waiting_.count(chair) &&
                          (table_.GetClaimOptionsOf(chair) & kClaimHu);
      if ((!ownTurn && !window) || q.tile != hu.nTile || table_.ValidateHu(hu) != 1)
        return refuse(game_code::kRefused);
      refuse(game_code::kOk);
      if (ownTurn) {
        Win(hu);
        return;
      }
      client_win_ = hu;
      client_wins_ = true;
      waiting_.erase(chair);
      if (waiting_.empty()) ResolveClaims();
      return;
    }
    case game_code::kPeng: {
      const MJClaimRequest pong = Claim(chair, discarder_, discard_, {q.own[0], q.own[1]});
      if (phase_ != Phase::kAwaitClaims || !waiting_.count(chair) || q.tile != discard_ ||
          q.source != discarder_ || table_.ValidatePeng(pong) != 1)
        return refuse(game_code::kRefused);
      refuse(game_code::kOk);
      client_peng_ = pong;
      client_pengs_ = true;
      waiting_.erase(chair);
      if (waiting_.empty()) ResolveClaims();
      return;
    }
    default:
      // Chows and kongs are not offered to client chairs yet.
      return refuse(game_code::kRefused);
  }
}

bool SeatTable::BotPeng() {
  for (int32_t d = 1; d < kQorvChairs; ++d) {
    const int32_t c = (discarder_ + d) % kQorvChairs;
    if (!IsBot(c) || !(table_.GetClaimOptionsOf(c) & kClaimPeng)) continue;
    const std::vector<int32_t> used = BotPolicy::HeldOfFace(table_, c, discard_, 2);
    if (used.size() != 2 || !BotPolicy::WantsMeld(table_, c, used)) continue;
    const MJClaimRequest pong = Claim(c, discarder_, discard_, used);
    if (table_.ValidatePeng(pong) != 1) continue;
    Peng(pong);
    return true;
  }
  return false;
}

void SeatTable::Peng(const MJClaimRequest& pong) {
  for (int32_t c = 0; c < kQorvChairs; ++c)
    if (c != discarder_ && c != pong.nChair && table_.GetClaimOptionsOf(c))
      table_.PassClaim(Claim(c, discarder_, discard_));
  table_.OnPeng(pong);
  std::vector<uint8_t> claimed(kClaimedBytes, 0);
  StoreLe32(claimed.data() + kMeldChair, uint32_t(pong.nChair));
  TellAll(game_code::kPengClaimed, claimed, pong.nChair);
  std::vector<uint8_t> meld(kMeldBytes, 0);
  const struct Seat& seat = seats_[size_t(pong.nChair)];
  StoreLe32(meld.data(), IsBot(pong.nChair) ? kFirstBotUserId + uint32_t(pong.nChair) : seat.userId);
  StoreLe32(meld.data() + kMeldChair, uint32_t(pong.nChair));
  StoreLe32(meld.data() + kMeldSource, uint32_t(pong.nSource));
  StoreLe32(meld.data() + kMeldTile, uint32_t(pong.nTile));
  StoreLe32(meld.data() + kMeldOwn, uint32_t(pong.nIds[0]));
  StoreLe32(meld.data() + kMeldOwn + 4, uint32_t(pong.nIds[1]));
  StoreLe32(meld.data() + kMeldOwn + 8, uint32_t(-1));
  TellAll(game_code::kPengMeld, meld, pong.nChair);
  // The claimer throws next, with nothing drawn.
  actor_ = pong.nChair;
  drawn_ = -1;
  phase_ = Phase::kAwaitThrow;
  Advance();
}

void SeatTable::Win(const MJClaimRequest& hu) {
  if (table_.ResolveHuClaim(hu) <= 0) table_.SetRoundDraw(hu.nChair);
  else table_.ComputeWinFlags();
  EndHand();
}

void SeatTable::EndHand() {
  over_ = true;
  phase_ = Phase::kIdle;
  waiting_.clear();
  table_.SetStatusBits(kStatusRoundOver);
  const HandResultRecord result = table_.SettleHand(table_.GetBanker());
  prev_ = result.Words();
  TellAll(game_code::kHandResult, result.bytes());
  if (log_) {
    char text[160];
    std::snprintf(text, sizeof text, "hand %lld: banker %d, winner %d, scores %d %d %d %d", (long long)hands_,
                  table_.GetBanker(), result.FirstWinner(), result.HandScore(0), result.HandScore(1),
                  result.HandScore(2), result.HandScore(3));
    log_(text);
  }
  // An all-bot table needs nobody to start again.
  if (bots_ == kQorvChairs) StartHandWhenReady();
}

}  // namespace gameserver
