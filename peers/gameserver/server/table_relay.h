// What one client of a table says to the others, relayed by the server:
// chat lines (201210) and exit requests (400006) and answers (400007) go on
// to the other clients of the sender's table, a started player who leaves
// (201120) after the others all agreed to his exit request, or who forces
// his exit from a game nobody plays on for him, makes the server tell the
// others that the table's game ended (211000, forced or not), and a
// watcher who leaves or whose connection ends is told to the rest of the
// table (211020) as a player record. Where a game module plays a forced
// leaver's chair on, the game goes on and the module tells the table that
// he left.
//
// Only a session the server let enter is heard, and who it is (user, room,
// table, chair) is what it entered as, never a request's head: the relayed
// records carry that head. A requester's exit request is relayed once while
// its vote is open (until every other player answered or the vote popup's
// time ran out), so one player cannot flood the others with votes; the
// table's bots vote at once, and agree. Chat goes within the allowances of
// chat_allowances.h, which outlive the connection: a line past them reaches
// nobody, and the sender is told so in a line of the server's own (at most
// once a pause).
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "peers/gameserver/server/chat_allowances.h"
#include "peers/gameserver/server/chat_record.h"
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
inline constexpr size_t kWatcherLeftBytes = 320;  // a player record

class TableRelay : public GameModule {
 public:
  // Milliseconds of a steady clock; tests hand in their own.
  using MsClock = std::function<uint64_t()>;
  // As long as the others' vote popup waits for an answer.
  static constexpr uint64_t kVoteOpenMs = 30 * 1000;
  // What the sender of a line past the allowance is told (GBK).
  static constexpr std::string_view kChatTooFast = "发言太快，这句没有发出，请稍候再说。";

  explicit TableRelay(GameServer& server, MsClock clock = {});
  void Observe(Session& session, const Request& request) override;
  bool OnRequest(Session& session, const Request& request) override;
  void OnEntered(Session& session, const EnterRecord& who) override;
  void OnSessionClosed(Session& session) override;

 private:
  struct Seat {
    EnterRecord who;
    bool started = false;
  };
  struct Vote {
    uint64_t openedMs = 0;  // on the clock
    std::set<int> awaiting;  // sessions that have not answered
    bool refused = false;    // somebody answered no
  };
  uint64_t Now() const;
  // The player leaves; `agreed`: the others agreed to his last exit request.
  void Leave(int id, const Seat& seat, bool agreed);
  // Every other player answered the session's last exit request, and agreed.
  bool ExitAgreed(int id) const;
  void TellWatcherLeft(int id, const Seat& seat);
  void RelayChat(Session& session, const Request& request);
  void RelayExitRequest(int id, const Seat& seat, const Request& request);
  void RelayExitAnswer(int id, const Seat& seat, const Request& request);
  // The table's bots answer the request at once.
  void BotsAnswer(const Seat& requester);
  // The record with the sender's own head in front.
  static std::vector<uint8_t> WithOwnHead(const EnterRecord& who, std::span<const uint8_t> body);
  // To every other session seated at the table; how many it reached.
  int TellTable(int from, int32_t table, uint32_t code, std::span<const uint8_t> body);

  GameServer& server_;
  MsClock clock_;
  std::unordered_map<int, Seat> seats_;  // by session id: sessions that entered
  std::unordered_map<int, Vote> votes_;  // by the requester's session id
  ChatAllowances chat_;
};

}  // namespace gameserver
