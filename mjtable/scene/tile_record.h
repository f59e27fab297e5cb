// MJTileRecord: one tile as the table scene shows it, and the sizes and
// index conventions of the record arrays that hold every tile on the table.
#pragma once

#include <cstdint>

// Tile codes of the scene: 0-151 real tiles, 200 a face this client does
// not know, -1 an empty tile-list entry.
inline constexpr int32_t kMJUnknownTile = 200;
inline constexpr int32_t kMJNoTile = -1;
inline constexpr int32_t kMJTileCodeCount = 152;

// Shown side of a record.
inline constexpr int32_t kFaceDown = 0;
inline constexpr int32_t kFaceUp = 1;
inline constexpr int32_t kFaceSide = 2;

// Meld kind of a record.
inline constexpr int32_t kMeldNone = 0;
inline constexpr int32_t kMeldPeng = 1;
inline constexpr int32_t kMeldGang = 2;
inline constexpr int32_t kMeldChi = 3;

// Area kinds, as the engine bindings and GetTileRecord name them.
inline constexpr int kAreaFree = 0;
inline constexpr int kAreaWall = 1;
inline constexpr int kAreaHandStanding = 2;
inline constexpr int kAreaHandLaid = 3;
inline constexpr int kAreaFlowers = 4;
inline constexpr int kAreaDiscards = 5;
inline constexpr int kAreaThrownMark = 6;

// Array sizes.
inline constexpr int kWallRecords = 168;
inline constexpr int kHandRecords = 32;
inline constexpr int kDiscardRecords = 36;
inline constexpr int kFlowerRecords = 36;
inline constexpr int kSeatViews = 4;
inline constexpr int kTileListSize = 32;

struct MJTileRecord {
  int32_t nCode = 0;
  int32_t nX = 0;
  int32_t nY = 0;
  int32_t nFace = 0;
  int32_t nDirection = 0;
  int32_t bStanding = 0;
  int32_t bSelected = 0;
  int32_t bVisible = 0;
  int32_t bLocked = 0;
  int32_t nMeldKind = 0;
  int32_t nView = 0;
  int32_t bNewTile = 0;
  int32_t bWinMark = 0;
  int32_t bClaimed = 0;
  int32_t nObject = 0;
  int32_t nLayer = 0;
};

// A tile list: 32 codes, -1 for an empty entry; entries need not be packed.
using MJTileList = int32_t[kTileListSize];

inline constexpr bool IsViewPos(int view) { return view >= 0 && view < kSeatViews; }
