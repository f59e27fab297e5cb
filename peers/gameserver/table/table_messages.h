// The messages a table sends its clients, as bytes: every field is a
// little-endian 32-bit word at the offset the client reads it from.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace gameserver {

namespace game_code {
inline constexpr uint32_t kNewHand = 211040;
inline constexpr uint32_t kHandResult = 211080;
inline constexpr uint32_t kSeeHandAsk = 221050;
inline constexpr uint32_t kSeeHandReply = 221052;
inline constexpr uint32_t kSeeHandAnswer = 221160;
inline constexpr uint32_t kTileThrown = 221170;
inline constexpr uint32_t kTilesDealt = 221200;
inline constexpr uint32_t kTileDrawn = 229160;
inline constexpr uint32_t kActionTimeout = 229165;
inline constexpr uint32_t kPengClaimed = 229170;
inline constexpr uint32_t kChiClaimed = 229175;
inline constexpr uint32_t kGangClaimed = 229180;
inline constexpr uint32_t kPengMeld = 229185;
inline constexpr uint32_t kChiMeld = 229190;
inline constexpr uint32_t kGangMeld = 229195;
inline constexpr uint32_t kConcealedGangMeld = 229197;
inline constexpr uint32_t kAddedGangMeld = 229199;
inline constexpr uint32_t kLeftOrBack = 229500;
// Reply codes.
inline constexpr uint32_t kOk = 10;
inline constexpr uint32_t kHeld = 210050;
inline constexpr uint32_t kWallExhausted = 229101;
inline constexpr uint32_t kThrowRefused = 229450;
inline constexpr uint32_t kRefused = 10001;
}  // namespace game_code

// Claim option bits of a chair in the throw and kong-claimed messages.
inline constexpr int32_t kOptionPeng = 0x1;
inline constexpr int32_t kOptionGang = 0x2;
inline constexpr int32_t kOptionChi = 0x4;
inline constexpr int32_t kOptionHu = 0x8;
inline constexpr int32_t kOptionPass = 0x20;

using ChairWords = std::array<int32_t, 4>;

// 221170: dword 1 the thrower, dwords 6-9 the option word per chair,
// dword 16 the throw-lock flag, dword 21 the tile.
inline constexpr size_t kTileThrownBytes = 104;
inline constexpr size_t kThrownChair = 4;
inline constexpr size_t kThrownOptions = 24;
inline constexpr size_t kThrownLock = 64;
inline constexpr size_t kThrownTile = 84;
std::vector<uint8_t> TileThrownMessage(int32_t thrower, const ChairWords& options, int32_t lock, int32_t tile);

// 229160: the drawer, the tile (-1 to whoever may not see it), the wall
// position.
inline constexpr size_t kTileDrawnBytes = 16;
std::vector<uint8_t> TileDrawnMessage(int32_t chair, int32_t tile, int32_t position);

// The answer of a draw or a kong: {own chair, arrived tile or -1, wall
// position, own option bits}.
inline constexpr size_t kTileAnswerBytes = 32;
inline constexpr size_t kAnswerTile = 4;
inline constexpr size_t kAnswerPosition = 8;
inline constexpr size_t kAnswerOptions = 12;
std::vector<uint8_t> TileAnswer(int32_t chair, int32_t tile, int32_t position, int32_t options);

// 229170 and 229175: the claimer at dword 3.
inline constexpr size_t kClaimedBytes = 16;
std::vector<uint8_t> ClaimedMessage(int32_t chair);

// The head of a table message that names one player: {user, room, table,
// chair}.
struct PlayerHead {
  uint32_t userId = 0;
  int32_t room = 0;
  int32_t table = 0;
  int32_t chair = -1;
};

// A laid meld (229185, 229190, 229195, 229197, 229199): the melder's head,
// the chair whose discard was claimed (the melder for its own kongs), the
// claimed or fourth tile, the own tiles; kongs add the replacement tile
// (-1 to whoever may not see it) and its wall position.
inline constexpr size_t kMeldBytes = 64;
inline constexpr size_t kMeldChair = 12;
inline constexpr size_t kMeldSource = 16;
inline constexpr size_t kMeldTile = 20;
inline constexpr size_t kMeldOwn = 24;
inline constexpr size_t kMeldReplacement = 40;
inline constexpr size_t kMeldReplacementPosition = 44;
struct MeldFields {
  int32_t source = -1;
  int32_t tile = -1;
  std::array<int32_t, 3> own{-1, -1, -1};
  int32_t replacement = -1;
  int32_t position = -1;
  bool kong = false;
};
std::vector<uint8_t> MeldMessage(const PlayerHead& head, const MeldFields& meld);

// 229180: a kong announced; dword 0 the konger, dwords 1 and 2 the chair
// and tile a robbing win names, dword 3 the kind (1 on a discard, 2 added),
// dwords 4-7 every chair's options (the win bit for who may rob it).
inline constexpr size_t kGangClaimedBytes = 32;
inline constexpr size_t kGangClaimedOptions = 16;
std::vector<uint8_t> GangClaimedMessage(int32_t konger, int32_t source, int32_t tile, int32_t kind,
                                        const ChairWords& options);
// The answer of a kong claim: the option words per chair from byte 16.
inline constexpr size_t kGangClaimAnswerBytes = 48;
std::vector<uint8_t> GangClaimAnswer(const ChairWords& options);

// 229500 to the others: the player's head, dword 4 the kind.
inline constexpr size_t kLeftOrBackBytes = 32;
inline constexpr int32_t kPlayerBack = 1;
inline constexpr int32_t kPlayerLeft = 2;
std::vector<uint8_t> LeftOrBackMessage(const PlayerHead& head, int32_t kind);

// 221050 to the watched player: the asking watcher's head.
inline constexpr size_t kSeeHandAskBytes = 32;
std::vector<uint8_t> SeeHandAskMessage(const PlayerHead& watcher);

// 221160: the watched player's head (his chair at dword 3, his user id at
// dword 0, which names him in the watchers' chat line), dword 4 the
// watcher, dword 5 nonzero when he may see the hand.
inline constexpr size_t kSeeHandAnswerBytes = 32;
inline constexpr size_t kSeeHandWatcher = 16;
inline constexpr size_t kSeeHandAllowed = 20;
std::vector<uint8_t> SeeHandAnswer(const PlayerHead& player, uint32_t watcher, int32_t allowed);

// 221200: dword 1 the chair, dword 2 the count, the tiles from dword 3.
std::vector<uint8_t> TilesDealtMessage(int32_t chair, std::span<const int32_t> tiles);

// 229165: the chair whose time ran out, in a head.
inline constexpr size_t kActionTimeoutBytes = 16;
std::vector<uint8_t> ActionTimeoutMessage(int32_t chair);

}  // namespace gameserver
