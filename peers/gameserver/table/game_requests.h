// The game's requests as the server reads them: every body opens with the
// 16-byte head {own user id, room, table, own chair}; the fields behind it
// depend on the request. Bodies come from the wire, so a body too short for
// its layout, a chair outside the table, a tile id outside the set or a
// throw count past the record's 64 entries is refused, not read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gameserver {

namespace game_code {
inline constexpr uint32_t kDraw = 229000;
inline constexpr uint32_t kPass = 229005;
inline constexpr uint32_t kPengClaim = 229010;
inline constexpr uint32_t kGangClaim = 229015;
inline constexpr uint32_t kChiClaim = 229020;
inline constexpr uint32_t kPeng = 229025;
inline constexpr uint32_t kChi = 229030;
inline constexpr uint32_t kGangOnDiscard = 229045;
inline constexpr uint32_t kConcealedGang = 229047;
inline constexpr uint32_t kAddedGang = 229049;
inline constexpr uint32_t kFlower = 229060;
inline constexpr uint32_t kHu = 229080;
inline constexpr uint32_t kThrow = 221080;
// Notices that await no answer and ask nothing of the table.
inline constexpr uint32_t kIdleCheck = 229405;
inline constexpr uint32_t kStateNotice = 229505;
}  // namespace game_code

struct RequestHead {
  uint32_t userId = 0;
  int32_t room = 0;
  int32_t table = 0;
  int32_t chair = 0;
};

struct GameRequest {
  uint32_t code = 0;
  RequestHead head;
  // Claims, kongs and wins: the chair the tile came from (own chair for a
  // self-drawn win and own kongs), the tile, the own tiles of the meld.
  int32_t source = -1;
  int32_t tile = -1;
  std::array<int32_t, 3> own{-1, -1, -1};
  // 229015: 1 kong on a discard, 2 added kong; 229080: 1 on a discard,
  // 2 self-drawn, 4 robbing a kong (then robbedKind is the kong's kind).
  int32_t kind = 0;
  int32_t robbedKind = 0;
  // 221080 and 229000: the sender (the head may name another chair's
  // player for a throw or draw made on his behalf).
  int32_t senderTable = 0;
  int32_t senderChair = -1;
  uint32_t senderUserId = 0;
  bool onBehalf = false;
  std::vector<int32_t> tiles;  // 221080: the thrown tile first
};

inline constexpr size_t kRequestHeadBytes = 16;
inline constexpr size_t kThrowFixedBytes = 104;
inline constexpr int32_t kMaxThrowTiles = 64;
inline constexpr int32_t kTileIds = 136;

// The request's fields, or nothing when the code is not a game request or
// the body does not hold a sound one.
std::optional<GameRequest> ParseGameRequest(uint32_t code, std::span<const uint8_t> body);

}  // namespace gameserver
