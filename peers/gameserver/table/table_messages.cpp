/*
 * Builds each message as a zero-filled byte vector and stores 32-bit words into it at set offsets,
 * so any word a builder does not write reaches the client as 0. Messages that name a player start
 * from a shared 16-byte head. All have a fixed size except the dealt tiles, whose length follows
 * the tile count.
 */
#include "peers/gameserver/table/table_messages.h"

#include "platform/core/le_bytes.h"

namespace gameserver {

namespace {

// Does no bounds check: offset + 4 must not pass the end of `b`. A value of -1 is stored as four
// 0xff bytes.
void Put(std::vector<uint8_t>& b, size_t offset, int32_t value) { StoreLe32(b.data() + offset, uint32_t(value)); }

// Chair c lands at offset + 4 * c, so options starting at byte 24 put chair 3 at byte 36.
void PutChairs(std::vector<uint8_t>& b, size_t offset, const ChairWords& words) {
  for (size_t c = 0; c < words.size(); ++c) Put(b, offset + 4 * c, words[c]);
}

// `bytes` zero bytes with the head in front.
std::vector<uint8_t> HeadRecord(const PlayerHead& head, size_t bytes) {
  // The head fills bytes 0 to 15, so `bytes` must be at least 16.
  std::vector<uint8_t> b(bytes, 0);
  Put(b, 0, int32_t(head.userId));
  Put(b, 4, head.room);
  Put(b, 8, head.table);
  Put(b, 12, head.chair);
  return b;
}

}  // namespace

std::vector<uint8_t> TileThrownMessage(int32_t thrower, const ChairWords& options, int32_t lock, int32_t tile) {
  std::vector<uint8_t> b(kTileThrownBytes, 0);
  Put(b, kThrownChair, thrower);
  PutChairs(b, kThrownOptions, options);
  Put(b, kThrownLock, lock);
  Put(b, kThrownTile, tile);
  return b;
}

std::vector<uint8_t> TileDrawnMessage(int32_t chair, int32_t tile, int32_t position) {
  std::vector<uint8_t> b(kTileDrawnBytes, 0);
  Put(b, 0, chair);
  Put(b, 4, tile);
  Put(b, 8, position);
  return b;
}

std::vector<uint8_t> TileAnswer(int32_t chair, int32_t tile, int32_t position, int32_t options) {
  std::vector<uint8_t> b(kTileAnswerBytes, 0);
  Put(b, 0, chair);
  Put(b, kAnswerTile, tile);
  Put(b, kAnswerPosition, position);
  Put(b, kAnswerOptions, options);
  return b;
}

std::vector<uint8_t> ClaimedMessage(int32_t chair) {
  std::vector<uint8_t> b(kClaimedBytes, 0);
  Put(b, kMeldChair, chair);
  return b;
}

std::vector<uint8_t> MeldMessage(const PlayerHead& head, const MeldFields& meld) {
  std::vector<uint8_t> b = HeadRecord(head, kMeldBytes);
  Put(b, kMeldSource, meld.source);
  Put(b, kMeldTile, meld.tile);
  // Own tiles take bytes 24 to 35; a slot the caller left unset goes out as -1.
  for (size_t i = 0; i < meld.own.size(); ++i) Put(b, kMeldOwn + 4 * i, meld.own[i]);
  // Without `kong` both replacement words stay 0, not -1, whatever the fields hold.
  if (meld.kong) {
    Put(b, kMeldReplacement, meld.replacement);
    Put(b, kMeldReplacementPosition, meld.position);
  }
  return b;
}

std::vector<uint8_t> GangClaimedMessage(int32_t konger, int32_t source, int32_t tile, int32_t kind,
                                        const ChairWords& options) {
  std::vector<uint8_t> b(kGangClaimedBytes, 0);
  Put(b, 0, konger);
  Put(b, 4, source);
  Put(b, 8, tile);
  Put(b, 12, kind);
  // Four option words from byte 16 end exactly at the record's 32 bytes.
  PutChairs(b, kGangClaimedOptions, options);
  return b;
}

std::vector<uint8_t> GangClaimAnswer(const ChairWords& options) {
  std::vector<uint8_t> b(kGangClaimAnswerBytes, 0);
  PutChairs(b, 16, options);
  return b;
}

std::vector<uint8_t> LeftOrBackMessage(const PlayerHead& head, int32_t kind) {
  std::vector<uint8_t> b = HeadRecord(head, kLeftOrBackBytes);
  Put(b, 16, kind);
  return b;
}

std::vector<uint8_t> SeeHandAskMessage(const PlayerHead& watcher) { return HeadRecord(watcher, kSeeHandAskBytes); }

std::vector<uint8_t> SeeHandAnswer(const PlayerHead& player, uint32_t watcher, int32_t allowed) {
  std::vector<uint8_t> b = HeadRecord(player, kSeeHandAnswerBytes);
  Put(b, kSeeHandWatcher, int32_t(watcher));
  Put(b, kSeeHandAllowed, allowed);
  return b;
}

std::vector<uint8_t> TilesDealtMessage(int32_t chair, std::span<const int32_t> tiles) {
  // Three leading words, the first left 0, then one per tile: 13 tiles make 64 bytes, and an empty
  // span gives just 12.
  std::vector<uint8_t> b(12 + 4 * tiles.size(), 0);
  Put(b, 4, chair);
  Put(b, 8, int32_t(tiles.size()));
  for (size_t i = 0; i < tiles.size(); ++i) Put(b, 12 + 4 * i, tiles[i]);
  return b;
}

std::vector<uint8_t> ActionTimeoutMessage(int32_t chair) {
  std::vector<uint8_t> b(kActionTimeoutBytes, 0);
  // Byte 12 is where a player head keeps its chair; the user, room and table words stay 0.
  Put(b, 12, chair);
  return b;
}

}  // namespace gameserver
