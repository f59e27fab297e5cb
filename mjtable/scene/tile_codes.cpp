/*
 * Turns a tile's numeric code into its shape, value, index and picture cell by range arithmetic,
 * without stored state. Index and SameFaceCodes build on Shape and Value, and AppendOtherCopies
 * puts the copies of a face into a fixed-size list. In such lists kMJNoTile marks a free place.
 */
#include "mjtable/scene/tile_codes.h"

namespace mj_tiles {
namespace {

constexpr int32_t kSuitCodes = 36;
constexpr int32_t kHonourFirst = 108;
constexpr int32_t kFlowerFirst = 136;
constexpr int32_t kSeasonFirst = 144;
constexpr int32_t kSeasonLastCell = 148;
constexpr int32_t kHonourFaces = 7;
constexpr int32_t kSuitFaces = 9;

}  // namespace

// A negative code gives 0, the same as the first suit, and one past the known faces gives -1;
// SameFaceCodes therefore tests the sign itself.
int32_t Shape(int32_t code) {
  if (code < 0) return 0;
  if (code < kHonourFirst) return code / kSuitCodes;
  if (code < kFlowerFirst) return 3;
  if (code < kSeasonFirst) return 4;
  if (code < kMJTileCodeCount) return 5;
  return -1;
}

int32_t Value(int32_t code) {
  if (code < 0) return 0;
  if (code < kHonourFirst) return code % kSuitFaces + 1;
  if (code < kFlowerFirst) return (code - kHonourFirst) % kHonourFaces + 1;
  if (code < kSeasonFirst) return (code - kFlowerFirst) % 8 + 1;
  if (code < kMJTileCodeCount) return (code - kSeasonFirst) % 8 + 1;
  return 0;
}

// Code 40 gives 1 * 10 + 5 = 15 and code 110 gives 33.
int32_t Index(int32_t code) { return Shape(code) * 10 + Value(code); }

int32_t ImageCell(int32_t code) {
  if (code < 0) return 0;
  if (code < kHonourFirst) return code % kSuitFaces + Shape(code) * kSuitFaces;
  if (code < kFlowerFirst) return (code - kHonourFirst) % kHonourFaces + 27;
  if (code < kSeasonFirst) return (code - kFlowerFirst) % 8 + 34;
  if (code < kSeasonLastCell) return (code - kSeasonFirst) % 4 + 42;
  if (code < kMJTileCodeCount || code == kMJUnknownTile) return kUnknownCell;
  return 0;
}

void SameFaceCodes(int32_t code, int32_t (&out)[4]) {
  out[0] = code;
  out[1] = out[2] = out[3] = kMJNoTile;
  const int32_t shape = Shape(code);
  if (code < 0 || shape < 0 || shape > 3) return;
  if (shape < 3) {
    // Code 40 starts at 36 + 5 - 1 = 40 and gives 40, 49, 58, 67.
    const int32_t first = shape * kSuitCodes + Value(code) - 1;
    for (int i = 0; i < 4; ++i) out[i] = first + kSuitFaces * i;
  } else {
    const int32_t first = kHonourFirst + Value(code) - 1;
    for (int i = 0; i < 4; ++i) out[i] = first + kHonourFaces * i;
  }
}

// Fills free places from the front, gaps included, and stops without a message when the list is
// full, so the count returned may fall short.
int AppendOtherCopies(int32_t code, MJTileList& list) {
  int32_t same[4];
  SameFaceCodes(code, same);
  int appended = 0;
  int at = 0;
  for (int32_t other : same) {
    if (other == kMJNoTile || other == code) continue;
    while (at < kTileListSize && list[at] != kMJNoTile) ++at;
    if (at == kTileListSize) break;
    list[at++] = other;
    ++appended;
  }
  return appended;
}

void ClearList(MJTileList& list) {
  for (int32_t& entry : list) entry = kMJNoTile;
}

int CountList(const MJTileList& list) {
  int n = 0;
  for (int32_t entry : list) n += entry != kMJNoTile;
  return n;
}

void RemoveFromList(MJTileList& list, int32_t code) {
  for (int32_t& entry : list)
    if (entry == code) entry = kMJNoTile;
}

}  // namespace mj_tiles
