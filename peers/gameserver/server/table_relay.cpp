#include "peers/gameserver/server/table_relay.h"

#include <algorithm>

#include "messaging/hall_records.h"
#include "peers/gameserver/server/game_server.h"
#include "platform/core/le_bytes.h"
#include "platform/core/time.h"

namespace gameserver {

namespace {

constexpr size_t kHeadBytes = 16;
// The enter-game record: user, room, table, chair and the watching flag.
constexpr size_t kEnterUser = 0;
constexpr size_t kEnterRoom = 12;
constexpr size_t kEnterTable = 16;
constexpr size_t kEnterChair = 20;
constexpr size_t kEnterWatching = 56;
constexpr size_t kEnterLeastBytes = 60;
// The exit answer names the requester at 16.
constexpr size_t kAnswerRequester = 16;

}  // namespace

int TableRelay::TellTable(int from, int32_t table, uint32_t code, std::span<const uint8_t> body) {
  int reached = 0;
  for (auto& [id, seat] : seats_) {
    if (id == from || seat.table != table) continue;
    if (Session* other = server_.FindSession(id); other && other->Notify(code, body)) ++reached;
  }
  return reached;
}

std::vector<uint8_t> TableRelay::WithOwnHead(const Seat& seat, std::span<const uint8_t> body) {
  std::vector<uint8_t> out(body.begin(), body.end());
  StoreLe32(out.data(), seat.userId);
  StoreLe32(out.data() + 4, uint32_t(seat.room));
  StoreLe32(out.data() + 8, uint32_t(seat.table));
  StoreLe32(out.data() + 12, uint32_t(seat.chair));
  return out;
}

void TableRelay::Enter(Session& session, std::span<const uint8_t> record) {
  if (record.size() < kEnterLeastBytes) return;
  Seat& seat = seats_[session.id()];
  seat = Seat{};
  seat.userId = LoadLe32(record.data() + kEnterUser);
  seat.room = int32_t(LoadLe32(record.data() + kEnterRoom));
  seat.table = int32_t(LoadLe32(record.data() + kEnterTable));
  seat.chair = int32_t(LoadLe32(record.data() + kEnterChair));
  seat.watching = LoadLe32(record.data() + kEnterWatching) != 0;
}

void TableRelay::Leave(int id, const Seat& seat) {
  if (seat.started) {
    std::vector<uint8_t> ended(kSessionClosedBytes, 0);
    StoreLe32(ended.data(), seat.userId);
    StoreLe32(ended.data() + 4, uint32_t(seat.chair));
    StoreLe32(ended.data() + 8, 1);  // left a started game: a forced exit
    TellTable(id, seat.table, code::kSessionClosed, ended);
  }
}

void TableRelay::TellWatcherLeft(int id, const Seat& seat) {
  hall_link::PlayerFields gone;
  gone.userId = seat.userId;
  gone.chair = seat.chair;
  gone.watching = 1;
  static_assert(hall_link::kPlayerRecordSize == kWatcherLeftBytes);
  TellTable(id, seat.table, code::kWatcherLeft, gone.Bytes());
}

void TableRelay::RelayExitRequest(int id, const Seat& seat, const Request& request) {
  const uint64_t now = GetTickCount64();
  auto open = votes_.find(id);
  if (open != votes_.end() && !open->second.awaiting.empty() && now - open->second.openedMs < kVoteOpenMs) return;
  Vote& vote = votes_[id];
  vote.openedMs = now;
  vote.awaiting.clear();
  for (const auto& [other, at] : seats_)
    if (other != id && at.table == seat.table && !at.watching) vote.awaiting.insert(other);
  TellTable(id, seat.table, code::kExitRequest, WithOwnHead(seat, request.body));
}

void TableRelay::RelayExitAnswer(int id, const Seat& seat, const Request& request) {
  const uint32_t requester = LoadLe32(request.body.data() + kAnswerRequester);
  const auto asker = std::find_if(seats_.begin(), seats_.end(), [&](const auto& entry) {
    return entry.first != id && entry.second.table == seat.table && entry.second.userId == requester;
  });
  if (asker == seats_.end()) return;  // nobody at the table asked
  auto vote = votes_.find(asker->first);
  if (vote == votes_.end() || vote->second.awaiting.erase(id) == 0) return;  // not asked, or answered already
  TellTable(id, seat.table, code::kExitAnswer, WithOwnHead(seat, request.body));
}

void TableRelay::RelayChat(int id, const Request& request) {
  // Players and watchers alike: whoever entered may talk to the table.
  const auto found = seats_.find(id);
  if (found == seats_.end()) return;
  std::vector<uint8_t> line(kChatBytes, 0);
  std::copy_n(request.body.begin(), std::min(request.body.size(), kChatBytes), line.begin());
  line.back() = 0;  // the text ends inside its record
  TellTable(id, found->second.table, code::kChat, WithOwnHead(found->second, line));
}

void TableRelay::Observe(Session& session, const Request& request) {
  if (request.code == code::kEnterGame) Enter(session, request.body);
  // Watched, not taken: the platform's module still logs the line.
  if (request.code == code::kChat) RelayChat(session.id(), request);
}

bool TableRelay::OnRequest(Session& session, const Request& request) {
  const bool relayed = request.code == code::kExitRequest || request.code == code::kExitAnswer;
  if (!relayed && request.code != code::kStart && request.code != code::kLeave) return false;
  const auto found = seats_.find(session.id());
  if (found != seats_.end() && found->second.watching && request.code == code::kLeave) {
    const Seat left = found->second;
    seats_.erase(found);
    TellWatcherLeft(session.id(), left);
    return false;
  }
  // A session that never entered, or a watcher, speaks for no chair.
  if (found == seats_.end() || found->second.watching) return relayed;
  Seat& seat = found->second;
  switch (request.code) {
    case code::kStart:
      seat.started = true;
      return false;  // the platform's module still takes it
    case code::kLeave: {
      const Seat left = seat;
      seats_.erase(found);
      votes_.erase(session.id());
      Leave(session.id(), left);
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

void TableRelay::OnSessionClosed(Session& session) {
  if (const auto found = seats_.find(session.id()); found != seats_.end()) {
    const Seat left = found->second;
    seats_.erase(found);
    if (left.watching) TellWatcherLeft(session.id(), left);
  }
  votes_.erase(session.id());
  for (auto& [id, vote] : votes_) vote.awaiting.erase(session.id());
}

}  // namespace gameserver
