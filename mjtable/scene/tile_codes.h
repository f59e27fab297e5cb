// The scene's own tile code: shape, value, face index and image cell of a
// code, the four codes of a face, and the 32-entry tile lists. The scene's
// coding of the flower shapes differs from the rules library's.
#pragma once

#include <cstdint>

#include "mjtable/scene/tile_record.h"

namespace mj_tiles {

// Image cell shown for a face the client does not know.
inline constexpr int32_t kUnknownCell = 46;
// Cells in a face strip.
inline constexpr int32_t kCellCount = 47;

int32_t Shape(int32_t code);
int32_t Value(int32_t code);
// shape * 10 + value; the unknown face gives -10.
int32_t Index(int32_t code);
int32_t ImageCell(int32_t code);
// The four codes of the face, first copy first; for a shape outside 0-3
// only out[0] is the code itself and the others are -1.
void SameFaceCodes(int32_t code, int32_t (&out)[4]);
// Appends the face's other three codes (those that exist) at the first
// empty entries of the list; answers how many were appended.
int AppendOtherCopies(int32_t code, MJTileList& list);

void ClearList(MJTileList& list);
int CountList(const MJTileList& list);
void RemoveFromList(MJTileList& list, int32_t code);

}  // namespace mj_tiles
