// What one client of a table says to the others, relayed by the server:
// chat lines (201210) and exit requests (400006) and answers (400007) go on
// to the other clients of the sender's table, a player who leaves
// (201120) after starting makes the server tell the others that the
// table's game ended (211000), and a watcher who leaves or whose connection
// ends is told to the rest of the table (211020) as a player record.
//
// Only a session that entered (200110) as a player is heard, and who it is
// (user, room, table, chair) comes from what it entered as, never from a
// request's head: the relayed records carry that head. A requester's exit
// request is relayed once while its vote is open (until every other player
// answered or the vote popup's time ran out), so one player cannot flood
// the others with votes.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <unordered_map>

#include "peers/gameserver/server/game_module.h"
#include "peers/gameserver/server/protocol.h"

namespace gameserver {

class GameServer;

namespace code {
inline constexpr uint32_t kExitRequest = 400006;
inline constexpr uint32_t kExitAnswer = 400007;
}  // namespace code

inline constexpr size_t kChatBytes = 128;
inline constexpr size_t kExitRequestBytes = 80;
inline constexpr size_t kExitAnswerBytes = 40;
inline constexpr size_t kSessionClosedBytes = 28;
inline constexpr size_t kWatcherLeftBytes = 320;  // a player record

class TableRelay : public GameModule {
 public:
  // As long as the others' vote popup waits for an answer.
  static constexpr uint64_t kVoteOpenMs = 30 * 1000;

  explicit TableRelay(GameServer& server) : server_(server) {}
  void Observe(Session& session, const Request& request) override;
  bool OnRequest(Session& session, const Request& request) override;
  void OnSessionClosed(Session& session) override;

 private:
  struct Seat {
    uint32_t userId = 0;
    int32_t room = 0;
    int32_t table = -1;
    int32_t chair = -1;
    bool watching = false;
    bool started = false;
  };
  struct Vote {
    uint64_t openedMs = 0;  // on the tick count
    std::set<int> awaiting;  // sessions that have not answered
  };
  void Enter(Session& session, std::span<const uint8_t> record);
  void Leave(int id, const Seat& seat);
  void TellWatcherLeft(int id, const Seat& seat);
  void RelayChat(int id, const Request& request);
  void RelayExitRequest(int id, const Seat& seat, const Request& request);
  void RelayExitAnswer(int id, const Seat& seat, const Request& request);
  // The record with the sender's own head in front.
  static std::vector<uint8_t> WithOwnHead(const Seat& seat, std::span<const uint8_t> body);
  // To every other session seated at the table; how many it reached.
  int TellTable(int from, int32_t table, uint32_t code, std::span<const uint8_t> body);

  GameServer& server_;
  std::unordered_map<int, Seat> seats_;  // by session id: sessions that entered
  std::unordered_map<int, Vote> votes_;  // by the requester's session id
};

}  // namespace gameserver
