/*
 * Passes chat and exit votes between the sessions of one table and tells them who is gone. Two
 * maps keyed by session id carry the state: the seats, filled by OnEntered, and the exit votes. A
 * request is acted on only when its sender has a seat. An exit request opens a vote, each answer
 * takes its sender out of it, and a later leave reads what is left to tell an agreed exit from a
 * forced one. A new start or a leave spends the vote.
 */
#include "peers/gameserver/server/table_relay.h"

#include <algorithm>

#include "messaging/hall_records.h"
#include "peers/gameserver/server/game_server.h"
#include "platform/core/le_bytes.h"
#include "platform/core/time.h"

namespace gameserver {

namespace {

// The exit answer names the requester at 16 and agrees at 20.
constexpr size_t kAnswerRequester = 16;
constexpr size_t kAnswerAgrees = 20;

}  // namespace

TableRelay::TableRelay(GameServer& server, MsClock clock) : server_(server), clock_(std::move(clock)) {}

uint64_t TableRelay::Now() const { return clock_ ? clock_() : GetTickCount64(); }

// Watchers are told as well as players, since only the table is compared. A session the server no
// longer finds, or whose Notify fails, is passed over and not counted.
int TableRelay::TellTable(int from, int32_t table, uint32_t code, std::span<const uint8_t> body) {
  int reached = 0;
  for (auto& [id, seat] : seats_) {
    if (id == from || seat.who.table != table) continue;
    if (Session* other = server_.FindSession(id); other && other->Notify(code, body)) ++reached;
  }
  return reached;
}

// Overwrites the first 16 bytes without looking at the length, so a caller must hand in at least
// that many.
std::vector<uint8_t> TableRelay::WithOwnHead(const EnterRecord& who, std::span<const uint8_t> body) {
  std::vector<uint8_t> out(body.begin(), body.end());
  StoreLe32(out.data(), who.userId);
  StoreLe32(out.data() + 4, uint32_t(who.room));
  StoreLe32(out.data() + 8, uint32_t(who.table));
  StoreLe32(out.data() + 12, uint32_t(who.chair));
  return out;
}

// A seat at a new place starts over as not started. The start is carried over only while the
// user's earlier connection still has its seat here: once OnSessionClosed has erased that one,
// there is nothing to copy from.
void TableRelay::OnEntered(Session& session, const EnterRecord& who) {
  const auto same = [&](const Seat& seat) { return seat.who.userId == who.userId && seat.who.SamePlace(who); };
  Seat& seat = seats_[session.id()];
  if (same(seat)) return;  // entering again changes nothing
  seat = Seat{};
  seat.who = who;
  // The user back on a new connection keeps his start.
  for (const auto& [id, before] : seats_)
    if (id != session.id() && same(before)) seat.started = before.started;
}

// Without a vote there is no agreement. A vote that awaited nobody, as when only bots share the
// table, counts as agreed at once.
bool TableRelay::ExitAgreed(int id) const {
  const auto vote = votes_.find(id);
  return vote != votes_.end() && vote->second.awaiting.empty() && !vote->second.refused;
}

void TableRelay::Leave(int id, const Seat& seat, bool agreed) {
  // An exit the others agreed to ends their game. A forced one ends it
  // only where no bot plays his chair on: there the others' game goes on.
  if (!seat.started || (!agreed && server_.PlaysOnFor(seat.who))) return;
  // Bytes past the three fields stay zero.
  std::vector<uint8_t> ended(kSessionClosedBytes, 0);
  StoreLe32(ended.data(), seat.who.userId);
  StoreLe32(ended.data() + 4, uint32_t(seat.who.chair));
  StoreLe32(ended.data() + 8, agreed ? 0 : 1);  // forced unless the others agreed
  TellTable(id, seat.who.table, code::kSessionClosed, ended);
}

void TableRelay::TellWatcherLeft(int id, const Seat& seat) {
  hall_link::PlayerFields gone;
  gone.userId = seat.who.userId;
  gone.chair = seat.who.chair;
  gone.watching = 1;
  static_assert(hall_link::kPlayerRecordSize == kWatcherLeftBytes);
  TellTable(id, seat.who.table, code::kWatcherLeft, gone.Bytes());
}

void TableRelay::RelayExitRequest(int id, const Seat& seat, const Request& request) {
  const uint64_t now = Now();
  auto open = votes_.find(id);
  // A repeat is dropped only while somebody has yet to answer and the time runs: with a vote
  // opened at 1000 ms, a request at 30999 is ignored and one at 31000 opens a new vote.
  if (open != votes_.end() && !open->second.awaiting.empty() && now - open->second.openedMs < kVoteOpenMs) return;
  Vote& vote = votes_[id];
  vote.openedMs = now;
  vote.awaiting.clear();
  vote.refused = false;
  // Filled before the request goes out. Bots hold no seat in this map, so the vote never waits for
  // them.
  for (const auto& [other, at] : seats_)
    if (other != id && at.who.table == seat.who.table && !at.who.watching) vote.awaiting.insert(other);
  TellTable(id, seat.who.table, code::kExitRequest, WithOwnHead(seat.who, request.body));
  BotsAnswer(seat);
}

void TableRelay::BotsAnswer(const Seat& requester) {
  for (const EnterRecord& bot : server_.Bots()) {
    if (bot.table != requester.who.table || bot.chair == requester.who.chair) continue;
    std::vector<uint8_t> answer(kExitAnswerBytes, 0);
    StoreLe32(answer.data() + kAnswerRequester, requester.who.userId);
    StoreLe32(answer.data() + kAnswerAgrees, 1);
    // Sent from -1 rather than a session's id, so that the requester hears the bot's answer too.
    TellTable(-1, requester.who.table, code::kExitAnswer, WithOwnHead(bot, answer));
  }
}

// Reads at offsets 16 and 20 unchecked; OnRequest has already made sure of 40 bytes.
void TableRelay::RelayExitAnswer(int id, const Seat& seat, const Request& request) {
  const uint32_t requester = LoadLe32(request.body.data() + kAnswerRequester);
  const auto asker = std::find_if(seats_.begin(), seats_.end(), [&](const auto& entry) {
    return entry.first != id && entry.second.who.table == seat.who.table && entry.second.who.userId == requester;
  });
  if (asker == seats_.end()) return;  // nobody at the table asked
  auto vote = votes_.find(asker->first);
  if (vote == votes_.end() || vote->second.awaiting.erase(id) == 0) return;  // not asked, or answered already
  // One refusal holds for the whole vote, whatever the others answer; only a new request clears
  // it.
  if (LoadLe32(request.body.data() + kAnswerAgrees) == 0) vote->second.refused = true;
  TellTable(id, seat.who.table, code::kExitAnswer, WithOwnHead(seat.who, request.body));
}

void TableRelay::RelayChat(Session& session, const Request& request) {
  // Players and watchers alike: whoever entered may talk to the table.
  const auto found = seats_.find(session.id());
  if (found == seats_.end()) return;
  const Seat& seat = found->second;
  switch (chat_.Offer(seat.who, session.address(), Now())) {
    case ChatAllowances::Verdict::kRelay:
      break;
    case ChatAllowances::Verdict::kDropAndTell:
      session.Notify(code::kChat, ServerChatLine(kChatTooFast));
      return;
    case ChatAllowances::Verdict::kDrop:
      return;
  }
  // A short line is padded with zeros and a long one cut, so the table gets records of one size.
  std::vector<uint8_t> line(kChatBytes, 0);
  std::copy_n(request.body.begin(), std::min(request.body.size(), kChatBytes), line.begin());
  line.back() = 0;  // the text ends inside its record
  TellTable(session.id(), seat.who.table, code::kChat, WithOwnHead(seat.who, line));
}

void TableRelay::Observe(Session& session, const Request& request) {
  // Watched, not taken: the platform's module still logs the line.
  if (request.code == code::kChat) RelayChat(session, request);
}

// True means the request is taken here, false that it goes on. Exit requests and answers are taken
// even when nothing comes of them: a watcher's 400006 returns true and reaches nobody, while a
// start from a session without a seat returns false.
bool TableRelay::OnRequest(Session& session, const Request& request) {
  const bool relayed = request.code == code::kExitRequest || request.code == code::kExitAnswer;
  if (!relayed && request.code != code::kStart && request.code != code::kLeave) return false;
  const auto found = seats_.find(session.id());
  if (found != seats_.end() && found->second.who.watching && request.code == code::kLeave) {
    // Copied, because the erase destroys the seat. With the seat gone, the later close of this
    // connection does not announce the watcher a second time.
    const Seat left = found->second;
    seats_.erase(found);
    TellWatcherLeft(session.id(), left);
    return false;
  }
  // A session that never entered, or a watcher, speaks for no chair.
  if (found == seats_.end() || found->second.who.watching) return relayed;
  Seat& seat = found->second;
  switch (request.code) {
    case code::kStart:
      seat.started = true;
      votes_.erase(session.id());  // a new hand: an exit agreed in the last one is spent
      return false;  // the platform's module still takes it
    case code::kLeave: {
      const Seat left = seat;
      // Read before the vote is erased below; afterwards every exit would look forced.
      const bool agreed = ExitAgreed(session.id());
      seats_.erase(found);
      votes_.erase(session.id());
      Leave(session.id(), left, agreed);
      return false;
    }
    case code::kExitRequest:
      if (seat.started && request.body.size() >= kExitRequestBytes) RelayExitRequest(session.id(), seat, request);
      return true;
    default:
      if (request.body.size() >= kExitAnswerBytes) RelayExitAnswer(session.id(), seat, request);
      return true;
  }
}

// A player's lost connection is not announced here, only a watcher's.
void TableRelay::OnSessionClosed(Session& session) {
  if (const auto found = seats_.find(session.id()); found != seats_.end()) {
    const Seat left = found->second;
    seats_.erase(found);
    // A watcher back on a new connection has not left.
    const bool back = std::any_of(seats_.begin(), seats_.end(), [&](const auto& entry) {
      return entry.second.who.userId == left.who.userId && entry.second.who.SamePlace(left.who);
    });
    if (left.who.watching && !back) TellWatcherLeft(session.id(), left);
  }
  votes_.erase(session.id());
  // Whoever is gone no longer holds up a vote: if 5 and 7 were awaited, 5 agreed and 7 closes, the
  // set is empty and the exit counts as agreed.
  for (auto& [id, vote] : votes_) vote.awaiting.erase(session.id());
}

}  // namespace gameserver
