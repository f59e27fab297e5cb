#include "peers/gameserver/server/table_relay.h"

#include "peers/gameserver/server/game_server.h"
#include "platform/core/le_bytes.h"

namespace gameserver {

namespace {

constexpr size_t kHeadBytes = 16;

}  // namespace

int TableRelay::TellTable(int from, int32_t table, uint32_t code, std::span<const uint8_t> body) {
  int reached = 0;
  for (auto& [id, seat] : seats_) {
    if (id == from || seat.table != table) continue;
    if (Session* other = server_.FindSession(id); other && other->Notify(code, body)) ++reached;
  }
  return reached;
}

bool TableRelay::OnRequest(Session& session, const Request& request) {
  const bool relayed = request.code == code::kExitRequest || request.code == code::kExitAnswer;
  const bool seats = relayed || request.code == code::kStart || request.code == code::kLeave;
  if (!seats) return false;
  if (request.body.size() < kHeadBytes) return relayed;  // no head: nothing to relay, no seat to take
  Seat& seat = seats_[session.id()];
  seat.userId = LoadLe32(request.body.data());
  seat.table = int32_t(LoadLe32(request.body.data() + 8));
  seat.chair = int32_t(LoadLe32(request.body.data() + 12));
  if (request.code == code::kStart) {
    seat.started = true;
    return false;  // the platform's module still takes it
  }
  if (request.code == code::kLeave) {
    std::vector<uint8_t> ended(kSessionClosedBytes, 0);
    StoreLe32(ended.data(), seat.userId);
    StoreLe32(ended.data() + 4, uint32_t(seat.chair));
    StoreLe32(ended.data() + 8, seat.started ? 1 : 0);  // left a started game: a forced exit
    if (seat.started) TellTable(session.id(), seat.table, code::kSessionClosed, ended);
    seats_.erase(session.id());
    return false;
  }
  const size_t least = request.code == code::kExitRequest ? kExitRequestBytes : kExitAnswerBytes;
  if (request.body.size() < least) return true;  // too short to be read by the others: dropped
  TellTable(session.id(), seat.table, request.code, request.body);
  return true;
}

void TableRelay::OnSessionClosed(Session& session) { seats_.erase(session.id()); }

}  // namespace gameserver
