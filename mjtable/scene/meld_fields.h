// The fields of the meld record the server's meld messages carry, by name.
// The scene's meld operations take this form; the rebuild from the game
// info fills it directly.
#pragma once

#include <cstdint>
#include <span>

#include "mjtable/scene/tile_record.h"

struct MJMeldFields {
  // Byte offsets of the fields the scene reads.
  static constexpr size_t kMeldChairAt = 12;
  static constexpr size_t kSourceChairAt = 16;
  static constexpr size_t kClaimedAt = 20;
  static constexpr size_t kHandTilesAt = 24;
  static constexpr size_t kReplacementAt = 40;
  static constexpr size_t kMinSize = 44;

  int32_t nMeldChair = -1;
  int32_t nSourceChair = -1;
  // Pong and chow: the tile taken from another seat; kongs: the fourth tile.
  int32_t nClaimed = kMJNoTile;
  // Pong and chow use the first two; kongs all three.
  int32_t nHand[3] = {kMJNoTile, kMJNoTile, kMJNoTile};
  // Kongs: the replacement tile drawn after the kong.
  int32_t nReplacement = kMJNoTile;

  // False (and the record untouched) for a body shorter than the fields.
  static bool Parse(std::span<const uint8_t> body, MJMeldFields& out);
};
