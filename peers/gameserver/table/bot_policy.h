// How a bot plays a seat on the rules model: it wins whenever the rules
// allow, claims a pong or kong when the meld leaves it no farther from a
// win, otherwise passes; it throws the tile that leaves its hand nearest a
// win, isolated honours first among equals, then isolated suit tiles.
#pragma once

#include <cstdint>
#include <vector>

#include "game/rules/qorv_table_rule.h"

namespace gameserver {

class BotPolicy {
 public:
  // Wild tiles still missing for a win with the chair's standing hand
  // (its own wild tiles counted), after `removed` leave it.
  static int32_t Distance(const CQorvTableRule& table, int32_t chair, const std::vector<int32_t>& removed = {});
  static int32_t ChooseThrow(const CQorvTableRule& table, int32_t chair);
  // Claims with `used` (the held tiles the meld takes) when that does not
  // move the hand away from a win.
  static bool WantsMeld(const CQorvTableRule& table, int32_t chair, const std::vector<int32_t>& used);
  static std::vector<int32_t> Held(const CQorvTableRule& table, int32_t chair);
  // Up to n held ids of the tile's face, wild tiles and the tile left out.
  static std::vector<int32_t> HeldOfFace(const CQorvTableRule& table, int32_t chair, int32_t tile, size_t n);
};

}  // namespace gameserver
