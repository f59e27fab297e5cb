// A table whose chairs are taken by clients over the wire, the rest by
// bots: each client enters its chair with its start request (the head
// names the chair), and once every client chair has started the hand is
// dealt and played on the rules model. Clients draw (229000) and throw
// (221080) on their turns, pass or win on claim windows; bots play their
// chairs in-process between the clients' moves. Each client gets the new
// hand with only its own tiles shown, sees the others' draws and every
// throw, and gets the hand result; the next hand starts when every client
// has started again. Runs on the server's loop thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "game/rules/qorv_table_rule.h"
#include "mjrules/table/table_sources.h"
#include "peers/gameserver/server/game_module.h"
#include "peers/gameserver/table/game_requests.h"

namespace gameserver {

class GameServer;

namespace game_code {
inline constexpr uint32_t kNewHand = 211040;
inline constexpr uint32_t kHandResult = 211080;
inline constexpr uint32_t kTileThrown = 221170;
inline constexpr uint32_t kTileDrawn = 229160;
inline constexpr uint32_t kPengClaimed = 229170;
inline constexpr uint32_t kPengMeld = 229185;
inline constexpr uint32_t kOk = 10;
inline constexpr uint32_t kWallExhausted = 229101;
inline constexpr uint32_t kThrowRefused = 229450;
inline constexpr uint32_t kRefused = 10001;
}  // namespace game_code

// 221170: dword 1 the thrower, dwords 6-9 the option word per chair,
// dword 16 the throw-lock flag, dword 21 the tile.
inline constexpr size_t kTileThrownBytes = 104;
inline constexpr size_t kThrownChair = 4;
inline constexpr size_t kThrownOptions = 24;
inline constexpr size_t kThrownLock = 64;
inline constexpr size_t kThrownTile = 84;
// 229160: the drawer, the tile (-1 to every other client), the wall index.
inline constexpr size_t kTileDrawnBytes = 16;
// The answer of a draw: {own chair, tile or -1, wall index, own options}.
inline constexpr size_t kTileAnswerBytes = 32;
inline constexpr int32_t kOptionPass = 0x20;
// A laid meld (229185): the melder's head {user, room, table, chair}, the
// chair whose discard was claimed, the claimed tile, the own tiles.
inline constexpr size_t kMeldBytes = 64;
inline constexpr size_t kMeldChair = 12;
inline constexpr size_t kMeldSource = 16;
inline constexpr size_t kMeldTile = 20;
inline constexpr size_t kMeldOwn = 24;
// 229170: the claimer at dword 3.
inline constexpr size_t kClaimedBytes = 16;

class SeatTable : public GameModule {
 public:
  using HandLogger = std::function<void(const std::string&)>;

  // `bots` chairs (0 to 3) are played by bots, from the highest chair
  // down; the others wait for clients. `hands` < 0: no end.
  SeatTable(GameServer& server, int32_t bots, uint32_t seed, int64_t hands = -1, HandLogger log = {});

  bool OnRequest(Session& session, const Request& request) override;
  void OnSessionClosed(Session& session) override;

  bool IsBot(int32_t chair) const { return chair >= kQorvChairs - bots_; }
  const CQorvTableRule& rules() const { return table_; }
  int64_t handsPlayed() const { return hands_; }

 private:
  enum class Phase { kIdle, kAwaitThrow, kAwaitDraw, kAwaitClaims };
  struct Seat {
    int session = -1;  // -1: nobody; bots have none
    uint32_t userId = 0;
    bool started = false;
  };

  bool TakeSeat(Session& session, const RequestHead& head);
  void StartHandWhenReady();
  void Play(const GameRequest& q, Session& session, const Request& request);
  // Bots move until a client has to.
  void Advance();
  void BotTurn(int32_t chair);
  void Thrown(int32_t chair, int32_t tile);
  void ResolveClaims();
  void DrawFor(int32_t chair, Session* client, const Request* request);
  void Win(const MJClaimRequest& hu);
  void Peng(const MJClaimRequest& pong);
  // A bot's pong on the discard, when one wants it.
  bool BotPeng();
  void EndHand();
  void Tell(int32_t chair, uint32_t code, std::span<const uint8_t> body);
  void TellAll(uint32_t code, std::span<const uint8_t> body, int32_t except = -1);
  int32_t ChairOf(const Session& session) const;

  GameServer& server_;
  int32_t bots_;
  int64_t max_hands_;
  HandLogger log_;
  CQorvTableRule table_;
  ManualTableClock* clock_ = nullptr;
  std::array<Seat, kQorvChairs> seats_{};
  std::vector<int32_t> prev_;
  int64_t hands_ = 0;

  Phase phase_ = Phase::kIdle;
  int32_t actor_ = -1;       // the chair whose move is awaited or made
  int32_t drawn_ = -1;       // the tile the actor drew, -1 after a claim
  int32_t discarder_ = -1;   // during a claim window
  int32_t discard_ = -1;
  std::set<int32_t> waiting_;  // client chairs yet to answer the window
  MJClaimRequest client_win_{};
  bool client_wins_ = false;
  MJClaimRequest client_peng_{};
  bool client_pengs_ = false;
  bool over_ = false;
};

}  // namespace gameserver
