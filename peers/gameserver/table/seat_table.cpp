#include "peers/gameserver/table/seat_table.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/protocol.h"
#include "peers/gameserver/server/chat_record.h"
#include "peers/gameserver/table/seeded_random.h"
#include "peers/gameserver/table/table_moves.h"
#include "platform/core/le_bytes.h"

namespace gameserver {

namespace {

// The hand data shows the receiver's own tiles, or none.
constexpr int32_t kShowHand = 0;
constexpr int32_t kHideHand = 1;
// The see-hand reply: the watcher at 16, the permission at 20.
constexpr size_t kSeeHandReplyBytes = 24;
// The notices that end a table's game for a player's purse: the user at 0.
constexpr size_t kPurseNoticeBytes = 4;

bool IsChair(int32_t chair) { return chair >= 0 && chair < kQorvChairs; }

}  // namespace

SeatTable::SeatTable(GameServer& server, int32_t bots, uint32_t seed, int64_t hands, HandLogger log)
    : SeatTable(server, Settings{bots, seed, hands, std::move(log), {}, {}}) {}

SeatTable::SeatTable(GameServer& server, Settings settings)
    : server_(server), bots_(std::clamp(settings.bots, 0, kQorvChairs)),
      client_chair_(std::clamp(settings.clientChair, 0, kQorvChairs - 1)), max_hands_(settings.hands),
      log_(std::move(settings.log)), clock_(std::move(settings.clock)), script_(std::move(settings.script)),
      table_(std::clamp(settings.throwSeconds, 1, kMaxSeconds), std::clamp(settings.claimSeconds, 1, kMaxSeconds)),
      turn_ms_(1000 * int64_t(std::clamp(settings.throwSeconds, 1, kMaxSeconds))),
      claim_ms_(1000 * int64_t(std::clamp(settings.claimSeconds, 1, kMaxSeconds))),
      grace_ms_(claim_ms_ / 2), deal_show_ms_(std::clamp<int64_t>(settings.dealShowMs, 0, 1000 * kMaxSeconds)),
      claim_lag_ms_(std::clamp<int64_t>(settings.claimLagMs, 0, 1000 * kMaxSeconds)),
      log_throws_(settings.logThrows), least_silver_(settings.leastSilver),
      win_answer_first_(settings.winAnswerFirst),
      win_answer_gap_ms_(std::clamp<int64_t>(settings.winAnswerGapMs, 0, 1000 * kMaxSeconds)) {
  auto clock = std::make_unique<ManualTableClock>();
  rules_clock_ = clock.get();
  table_.SetClock(std::move(clock));
  auto random = std::make_unique<SeededTableRandom>(settings.seed);
  random_ = random.get();
  table_.SetRandom(std::move(random));
  table_.SetLogSink([](const std::string&) {});
  restart_ = bots_ == kQorvChairs;
}

SeatTable::~SeatTable() = default;

int64_t SeatTable::Now() const {
  if (clock_) return clock_();
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SeatTable::Await(Phase phase, int64_t ms) {
  phase_ = phase;
  deadline_ = Now() + ms;
  warned_ = false;
}

int32_t SeatTable::ChairOf(const Session& session) const {
  for (int32_t c = 0; c < kQorvChairs; ++c)
    if (seats_[size_t(c)].session == session.id()) return c;
  return -1;
}

PlayerHead SeatTable::HeadOf(int32_t chair) const {
  if (!IsBot(chair)) return seats_[size_t(chair)].head;
  return PlayerHead{bot_ids_[size_t(chair)], room_, table_no_, chair};
}

void SeatTable::Tell(int32_t chair, uint32_t code, std::span<const uint8_t> body) {
  const int id = seats_[size_t(chair)].session;
  if (id < 0) return;
  if (Session* s = server_.FindSession(id)) s->Notify(code, body);
}

void SeatTable::TellWatchers(uint32_t code, std::span<const uint8_t> body) {
  for (const auto& [id, watcher] : watchers_)
    if (Session* s = server_.FindSession(id)) s->Notify(code, body);
}

void SeatTable::TellAll(uint32_t code, std::span<const uint8_t> body, int32_t except) {
  for (int32_t c = 0; c < kQorvChairs; ++c)
    if (c != except) Tell(c, code, body);
  TellWatchers(code, body);
}

// The others see that a tile was drawn, not which; a watcher who may see
// the drawer's hand sees it too.
void SeatTable::TellDraw(int32_t chair, int32_t tile, int32_t position, bool drawerToo) {
  const std::vector<uint8_t> hidden = TileDrawnMessage(chair, -1, position);
  const std::vector<uint8_t> shown = TileDrawnMessage(chair, tile, position);
  for (int32_t c = 0; c < kQorvChairs; ++c)
    if (c != chair) Tell(c, game_code::kTileDrawn, hidden);
  if (drawerToo) Tell(chair, game_code::kTileDrawn, shown);
  for (const auto& [id, watcher] : watchers_)
    if (Session* s = server_.FindSession(id))
      s->Notify(game_code::kTileDrawn, watcher.chair == chair && watcher.allowed ? shown : hidden);
}

bool SeatTable::BotHolds(uint32_t userId) const {
  return std::find(bot_ids_.begin(), bot_ids_.end(), userId) != bot_ids_.end();
}

bool SeatTable::UserAtTable(uint32_t userId) const {
  for (const Seat& seat : seats_)
    if ((seat.session >= 0 || seat.away) && seat.head.userId == userId) return true;
  for (const auto& [id, watcher] : watchers_)
    if (watcher.userId == userId) return true;
  return BotHolds(userId);
}

void SeatTable::SeatBots() {
  for (int32_t c = 0; c < kQorvChairs; ++c) {
    if (!IsBot(c) || bot_ids_[size_t(c)]) continue;
    bot_ids_[size_t(c)] = standin::StandInUserId(c, [this](uint32_t id) { return UserAtTable(id); });
    SeatInRules(c, bot_ids_[size_t(c)]);
  }
}

void SeatTable::SeatInRules(int32_t chair, uint32_t userId) {
  // Whoever sat there before goes, and the user leaves any other chair.
  if (const TableUser* before = table_.GetChairUser(chair)) table_.RemoveUserFromChair(before->dwUserId, chair);
  table_.RemoveUserFromChair(userId, chair);
  SeatWithPurse(table_, chair, userId);
}

Admission SeatTable::Admit(Session& session, const EnterRecord& who) {
  if (BotHolds(who.userId)) return Admission::Refused(code::kAlreadyThere);
  if (!IsChair(who.chair) || (placed_ && (who.room != room_ || who.table != table_no_)))
    return Admission::Refused(code::kCannotEnter);
  if (who.watching) {
    const bool more = !watchers_.count(session.id()) && watchers_.size() >= kMaxWatchers;
    return more ? Admission::Refused(code::kNoWatcherPlace) : Admission{};
  }
  if (IsBot(who.chair)) return Admission::Refused(code::kCannotEnter);
  Seat& seat = seats_[size_t(who.chair)];
  if (seat.session == session.id()) return {};  // entered again
  // A chair with a player, even one who dropped out, is that player's. He
  // may come back to it (the server lets nobody else in under his id):
  // into his running hand, which he gets as his start record.
  const bool held = seat.session >= 0 || seat.away;
  if (held && seat.head.userId != who.userId) return Admission::Refused(code::kCannotEnter);
  if (!held || !Running()) return {};
  const TableSnapshotRecord snapshot = table_.MakeSnapshot(who.chair, kShowHand);
  return Admission{0, std::vector<uint8_t>(snapshot.bytes().begin(), snapshot.bytes().end())};
}

void SeatTable::OnEntered(Session& session, const EnterRecord& who) {
  if (!placed_) {
    placed_ = true;
    room_ = who.room;
    table_no_ = who.table;
  }
  if (who.watching) {
    Watcher watcher;
    watcher.chair = who.chair;
    watcher.userId = who.userId;
    watcher.asks = Allowance(1, uint64_t(kSeeHandPauseMs), uint64_t(Now()));
    watchers_.try_emplace(session.id(), watcher);
    return;
  }
  Seat& seat = seats_[size_t(who.chair)];
  if (seat.session == session.id()) return;
  if ((seat.session >= 0 || seat.away) && seat.head.userId == who.userId) {
    // Back into a running hand after he dropped out: he plays again once
    // he says so (229500). Back between hands, or before his old
    // connection was seen to go: he plays from the new one at once, and
    // the table hears he is back.
    const bool replaced = seat.session >= 0;
    seat.session = session.id();
    if (!replaced && Running()) return;
    if (!Running()) {
      seat.started = false;  // the new client starts for itself
      seat.away = false;
    }
    TellAll(game_code::kLeftOrBack, LeftOrBackMessage(seat.head, kPlayerBack), who.chair);
    if (log_) log_("chair " + std::to_string(who.chair) + ": the player is back on a new connection");
    return;
  }
  seat = Seat{};
  seat.session = session.id();
  seat.head = PlayerHead{who.userId, who.room, who.table, who.chair};
  SeatInRules(who.chair, who.userId);
}

bool SeatTable::PlaysOnFor(const EnterRecord& who) const {
  if (who.watching || !IsChair(who.chair) || IsBot(who.chair)) return false;
  const Seat& seat = seats_[size_t(who.chair)];
  if (seat.head.userId != who.userId || (seat.session < 0 && !seat.away)) return false;
  return Running() || OthersConnected(who.chair);
}

std::vector<EnterRecord> SeatTable::Bots() const {
  std::vector<EnterRecord> bots;
  for (int32_t c = 0; c < kQorvChairs; ++c) {
    if (!IsBot(c) || !bot_ids_[size_t(c)]) continue;
    EnterRecord bot;
    bot.userId = bot_ids_[size_t(c)];
    bot.room = room_;
    bot.table = table_no_;
    bot.chair = c;
    bots.push_back(bot);
  }
  return bots;
}

bool SeatTable::OnRequest(Session& session, const Request& request) {
  if (OnTableRequest(session, request)) return true;
  if (request.code == code::kStart) {
    const int32_t chair = ChairOf(session);
    if (chair >= 0 && phase_ == Phase::kIdle) {
      seats_[size_t(chair)].started = true;
      StartHandWhenReady();
    }
    return false;  // the platform's module and the relay still see it
  }
  const std::optional<GameRequest> q = ParseGameRequest(request.code, request.body);
  if (!q) return false;
  asking_ = ChairOf(session);
  Play(*q, session, request);
  asking_ = -1;
  Advance();
  return true;
}

// The platform's requests that the table answers for its own sessions, and
// the table's requests that are no moves.
bool SeatTable::OnTableRequest(Session& session, const Request& request) {
  const std::span<const uint8_t> body = request.body;
  const int32_t chair = ChairOf(session);
  const auto watcher = watchers_.find(session.id());
  const bool running = Running();
  switch (request.code) {
    case code::kGameRunning:
      if (chair < 0 && watcher == watchers_.end()) return false;
      session.Reply(request, running ? code::kGameIsRunning : 0);
      return true;
    case code::kStartRecord: {
      if (!running || (chair < 0 && watcher == watchers_.end())) return false;
      const TableSnapshotRecord snapshot =
          chair >= 0 ? table_.MakeSnapshot(chair, kShowHand) : table_.MakeSnapshot(watcher->second.chair, kHideHand);
      session.Reply(request, code::kStartRecordFollows, snapshot.bytes());
      return true;
    }
    case game_code::kSeeHandAsk:
      SeeHandAsked(session, request);
      return true;
    case game_code::kIdleCheck:
    case game_code::kStateNotice:
      return chair >= 0 || watcher != watchers_.end();
    case game_code::kSeeHandReply:
      if (chair >= 0 && body.size() >= kSeeHandReplyBytes)
        SeeHandAnswered(chair, LoadLe32(body.data() + 16), LoadLe32(body.data() + 20) != 0);
      return true;
    case code::kLeave:
      if (chair >= 0) Vacate(chair);
      return false;  // the relay and the platform's module still see it
    case game_code::kLeftOrBack:
      // Only who entered as the chair's player comes back to it.
      if (const EnterRecord* who = session.entered(); who && !who->watching &&
          body.size() >= kRequestHeadBytes + 4 && int32_t(LoadLe32(body.data() + 16)) == kPlayerBack)
        PlayerBack(session, PlayerHead{who->userId, who->room, who->table, who->chair});
      return true;
    default:
      return false;
  }
}

void SeatTable::SeeHandAsked(Session& session, const Request& request) {
  const auto it = watchers_.find(session.id());
  if (it == watchers_.end() || request.body.size() < kRequestHeadBytes) return;
  Watcher& watcher = it->second;
  const int64_t now = Now();
  if (now < watcher.answerDue || !watcher.asks.Take(uint64_t(now))) {
    if (watcher.asks.Tell(uint64_t(now))) session.Notify(code::kChat, ServerChatLine(kSeeHandTooSoon));
    return;
  }
  const int32_t chair = watcher.chair;
  if (BotPlays(chair) || seats_[size_t(chair)].session < 0) {
    SeeHandAnswered(chair, watcher.userId, true);  // a bot does not mind
    return;
  }
  // The player decides; the ask names the watcher as he entered.
  watcher.answerDue = now + kSeeHandOpenMs;
  Tell(chair, game_code::kSeeHandAsk, SeeHandAskMessage(PlayerHead{watcher.userId, room_, table_no_, chair}));
}

void SeatTable::SeeHandAnswered(int32_t chair, uint32_t watcherId, bool allowed) {
  // The answer names the chair's player (or bot), whom the watchers' chat
  // line names.
  const PlayerHead player{HeadOf(chair).userId, room_, table_no_, chair};
  const std::vector<uint8_t> answer = SeeHandAnswer(player, watcherId, allowed ? 1 : 0);
  std::array<int32_t, 64> held{};
  const int32_t n = table_.CollectHandIds(chair, held);
  const bool running = phase_ != Phase::kIdle && !over_;
  for (auto& [id, watcher] : watchers_) {
    if (watcher.chair != chair) continue;
    Session* s = server_.FindSession(id);
    if (!s) continue;
    s->Notify(game_code::kSeeHandAnswer, answer);
    if (watcher.userId != watcherId) continue;
    watcher.allowed = allowed;
    watcher.answerDue = 0;  // he may ask again
    if (allowed && running)
      s->Notify(game_code::kTilesDealt,
                TilesDealtMessage(chair, std::span(held).first(std::clamp<size_t>(size_t(n), 0, held.size()))));
  }
}

void SeatTable::PlayerBack(Session& session, const PlayerHead& head) {
  if (head.chair < 0 || head.chair >= kQorvChairs || IsBot(head.chair)) return;
  Seat& seat = seats_[size_t(head.chair)];
  if (!seat.away || seat.head.userId != head.userId) return;
  if (seat.session >= 0 && seat.session != session.id()) return;
  if (ChairOf(session) >= 0 && ChairOf(session) != head.chair) return;
  seat.session = session.id();
  seat.away = false;
  TellAll(game_code::kLeftOrBack, LeftOrBackMessage(seat.head, kPlayerBack), head.chair);
  if (log_) log_("chair " + std::to_string(head.chair) + ": the player is back");
}

void SeatTable::OnSessionClosed(Session& session) {
  watchers_.erase(session.id());
  if (const int32_t chair = ChairOf(session); chair >= 0) Vacate(chair);
}

bool SeatTable::OthersConnected(int32_t chair) const {
  for (int32_t c = 0; c < kQorvChairs; ++c)
    if (c != chair && seats_[size_t(c)].session >= 0) return true;
  return false;
}

// A bot plays the chair until its player comes back: through the running
// hand, and over the next ones while another client plays at the table.
// With nobody else there and no hand running, the chair is free again, and
// so is every chair a bot kept for a player who left before.
void SeatTable::Vacate(int32_t chair) {
  Seat& seat = seats_[size_t(chair)];
  seat.session = -1;
  const bool running = Running();
  if (!running && !OthersConnected(chair)) {
    seat = {};
    for (Seat& kept : seats_)
      if (kept.away && kept.session < 0) kept = {};
    return;
  }
  if (seat.away) return;
  seat.away = true;
  TellAll(game_code::kLeftOrBack, LeftOrBackMessage(seat.head, kPlayerLeft), chair);
  if (log_) log_("chair " + std::to_string(chair) + ": the player left, a bot plays on");
  if (!running) {
    StartHandWhenReady();  // his start no longer holds the others up
    return;
  }
  waiting_.erase(chair);
  TryResolve();
  Advance();
}

void SeatTable::PlayOn() {
  if (!restart_) return;
  restart_ = false;
  StartHandWhenReady();
}

void SeatTable::OnTick() {
  SendDueWinMessage();
  PlayOn();
  if (phase_ == Phase::kIdle || over_) return;
  Advance();  // the bots' first moves once the deal has been shown
  if (phase_ == Phase::kIdle || over_ || Now() < deadline_) return;
  TimeRanOut();
  Advance();
}

// A scripted hand arms the table's random source with its wall and dice.
bool SeatTable::DealScripted(DealRefusal& refusal) {
  const bool scripted = size_t(hands_) < script_.hands.size();
  int32_t banker = -1;
  if (scripted) {
    const ScriptedHand& hand = script_.hands[size_t(hands_)];
    std::vector<int32_t> base = random_->Permutation(136, 0);
    banker = hands_ == 0 ? (hand.banker >= 0 ? hand.banker : random_->Value(kQorvChairs)) : table_.GetBanker();
    if (hands_ == 0) random_->ArmValue(banker);
    std::string error;
    const auto wall = PlanScriptedWall(hand, banker, std::move(base), error);
    if (wall)
      random_->Arm(*wall, hand.die1, hand.die2);
    else if (log_)
      log_("hand " + std::to_string(hands_ + 1) + ": " + error);
  }
  if (!DealHand(table_, prev_, &refusal, least_silver_)) return false;
  if (scripted && table_.GetBanker() != banker && log_)
    log_("hand " + std::to_string(hands_ + 1) + ": dealt by another banker than the script planned");
  return true;
}

void SeatTable::StartHandWhenReady() {
  if (max_hands_ >= 0 && hands_ >= max_hands_) return;
  // Every client has started; a bot starts for a player who has gone.
  bool clients = false;
  for (int32_t c = 0; c < kQorvChairs; ++c) {
    const Seat& seat = seats_[size_t(c)];
    if (IsBot(c) || (seat.away && seat.session < 0)) continue;
    if (!seat.started) return;
    clients = true;
  }
  if (!clients && bots_ < kQorvChairs) return;
  SeatBots();
  DealRefusal refusal;
  if (!DealScripted(refusal)) {
    if (log_)
      log_("hand " + std::to_string(hands_ + 1) + ": cannot start (" + std::to_string(refusal.code) + ", chair " +
           std::to_string(refusal.chair) + ")");
    TellCannotStart(refusal);
    return;
  }
  ++hands_;
  over_ = false;
  winner_ = -1;
  waiting_.clear();
  wishes_ = {};
  granted_ = {};
  closed_discarder_ = closed_discard_ = -1;
  for (int32_t c = 0; c < kQorvChairs; ++c) {
    seats_[size_t(c)].started = false;
    if (IsBot(c) || seats_[size_t(c)].session < 0) continue;
    Tell(c, game_code::kNewHand, table_.MakeHandData(c, kShowHand).bytes());
  }
  for (auto& [id, watcher] : watchers_) {
    watcher.allowed = false;
    if (Session* s = server_.FindSession(id))
      s->Notify(game_code::kNewHand, table_.MakeHandData(watcher.chair, kHideHand).bytes());
  }
  if (size_t(hands_ - 1) < script_.hands.size())
    for (const ScriptedNotice& notice : script_.hands[size_t(hands_ - 1)].notices) TellAll(notice.code, notice.body);
  actor_ = table_.GetCurrentChair();
  drawn_ = table_.GetFirstHandTile(actor_);
  const bool shown = bots_ < kQorvChairs || !watchers_.empty();
  dealt_until_ = shown ? Now() + deal_show_ms_ : 0;
  Await(Phase::kAwaitThrow, turn_ms_ + (dealt_until_ ? deal_show_ms_ : 0));
  Advance();
}

void SeatTable::TellCannotStart(const DealRefusal& refusal) {
  // A purse the room refuses ends the table's game as the platform's own
  // notices say, naming whose purse it is; anything else is said in a
  // line of the server's own.
  const uint32_t notice = refusal.code == kStartTooLittleSilver ? code::kSilverShort
                          : refusal.code == kStartScoreTooLow   ? code::kScoreShort
                          : refusal.code == kStartScoreTooHigh  ? code::kScoreOverLimit
                                                                : 0;
  if (notice && IsChair(refusal.chair)) {
    std::vector<uint8_t> body(kPurseNoticeBytes, 0);
    StoreLe32(body.data(), HeadOf(refusal.chair).userId);
    TellAll(notice, body);
    return;
  }
  char text[kChatBytes];
  if (refusal.code == kStartEmptyChair)
    std::snprintf(text, sizeof text, "第%lld局无法开始：%d号座位没有玩家。", (long long)hands_ + 1, refusal.chair + 1);
  else
    std::snprintf(text, sizeof text, "第%lld局无法开始：牌局的状态有误。", (long long)hands_ + 1);
  TellAll(code::kChat, ServerChatLine(text));
}

void SeatTable::EndHand() {
  over_ = true;
  phase_ = Phase::kIdle;
  waiting_.clear();
  table_.SetStatusBits(kStatusRoundOver);
  const HandResultRecord result = table_.SettleHand(table_.GetBanker(), standin::LevelTitles());
  prev_ = result.Words();
  TellAll(game_code::kHandResult, result.bytes());
  if (log_) {
    char text[160];
    std::snprintf(text, sizeof text, "hand %lld: banker %d, winner %d, scores %d %d %d %d", (long long)hands_,
                  table_.GetBanker(), result.FirstWinner(), result.HandScore(0), result.HandScore(1),
                  result.HandScore(2), result.HandScore(3));
    log_(text);
  }
  // Who left keeps his bot while another client plays at the table, and
  // gives his chair up once nobody does. An all-bot table starts again on
  // the next tick, not from within this hand.
  const bool clients = OthersConnected(-1);
  for (Seat& seat : seats_) {
    if (!seat.away) continue;
    if (seat.session >= 0)
      seat.away = false;  // came back without saying so
    else if (!clients)
      seat = {};
  }
  restart_ = bots_ == kQorvChairs;
}

}  // namespace gameserver
