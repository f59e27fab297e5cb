// The server's message that a chair threw a tile, as the scene reads it:
// the thrower's chair (word 1), each chair's claim options on the tile
// (words 6 to 9) and the tile (word 21).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/le_bytes.h"

namespace mj_test {

inline std::vector<uint8_t> ThrownTileBody(int32_t chair, int32_t tile, std::array<uint32_t, 4> options = {}) {
  constexpr size_t kChairWord = 1, kOptionsWord = 6, kTileWord = 21, kWords = 22;
  std::vector<uint8_t> body(4 * kWords, 0);
  StoreLe32(body.data() + 4 * kChairWord, uint32_t(chair));
  for (size_t c = 0; c < options.size(); ++c) StoreLe32(body.data() + 4 * (kOptionsWord + c), options[c]);
  StoreLe32(body.data() + 4 * kTileWord, uint32_t(tile));
  return body;
}

}  // namespace mj_test
