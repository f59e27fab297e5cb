// What one client of a table says to the others, relayed by the server:
// exit requests (400006) and answers (400007) go on unchanged to the other
// clients of the sender's table, and a player who leaves (201120) after
// starting makes the server tell the others that the table's game ended
// (211000). A client belongs to the table its last request head named.
#pragma once

#include <cstdint>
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

inline constexpr size_t kExitRequestBytes = 80;
inline constexpr size_t kExitAnswerBytes = 40;
inline constexpr size_t kSessionClosedBytes = 28;

class TableRelay : public GameModule {
 public:
  explicit TableRelay(GameServer& server) : server_(server) {}
  bool OnRequest(Session& session, const Request& request) override;
  void OnSessionClosed(Session& session) override;

 private:
  struct Seat {
    uint32_t userId = 0;
    int32_t table = -1;
    int32_t chair = -1;
    bool started = false;
  };
  // To every other session seated at the table; how many it reached.
  int TellTable(int from, int32_t table, uint32_t code, std::span<const uint8_t> body);

  GameServer& server_;
  std::unordered_map<int, Seat> seats_;  // by session id
};

}  // namespace gameserver
