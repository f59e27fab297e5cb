// Scripted hands for deterministic tests of the client: a script fixes the
// dice and any tiles of a hand's deal, the order of the wall's draws and
// kong replacements, the wild-tile indicator, and notifications sent once
// the hand is dealt. Hands after the script's last are dealt from the seed.
//
// The format, one directive a line ('#' starts a comment; tiles are ids
// 0-135: suits shape x 36 + copy x 9 + value - 1, honours 108 + copy x 7
// + value - 1):
//   hand                  starts the next hand's script
//   dice D1 D2            its dice (1-6 each)
//   banker C              the first hand's banker (later ones follow the
//                         results)
//   chair C T1 T2 ...     tiles dealt to chair C (up to its share; the
//                         rest of its share comes from the seed)
//   draws T1 T2 ...       the wall's next draws, in order
//   replacements T1 ...   the kong replacement tiles, in order
//   wild T                the wild-tile indicator
//   notify CODE [HEX]     a notification (body in hex) to every client of
//                         the table right after the new hand
// A tile named twice in one hand, a chair outside 0-3 or a malformed line
// is an error that names the line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/rules/qorv_table_rule.h"

namespace gameserver {

struct ScriptedNotice {
  uint32_t code = 0;
  std::vector<uint8_t> body;
};

struct ScriptedHand {
  int32_t die1 = 0, die2 = 0;  // 0: from the seed
  int32_t banker = -1;         // the first hand only; -1: from the seed
  std::array<std::vector<int32_t>, 4> hands;
  std::vector<int32_t> draws;
  std::vector<int32_t> replacements;
  int32_t wild = -1;
  std::vector<ScriptedNotice> notices;
};

struct TableScript {
  std::vector<ScriptedHand> hands;
};

// The script, or nothing with `error` naming the first bad line.
std::optional<TableScript> ParseTableScript(std::string_view text, std::string& error);

// The wall order that deals `hand` with `banker` dealing: a probe table is dealt from the identity order to learn which
// wall positions each chair, each draw and each replacement take, and the
// scripted tiles are swapped into `base` (the seed's order) at those
// positions. Nothing, with `error` set, when the script asks more tiles of
// a chair or of the wall than the deal gives.
std::optional<std::vector<int32_t>> PlanScriptedWall(const ScriptedHand& hand, int32_t banker, std::vector<int32_t> base, std::string& error);

}  // namespace gameserver
