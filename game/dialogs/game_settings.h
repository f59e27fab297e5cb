// The game's four player settings of the ini file's [GAMESET] section.
#pragma once

#include <cstdint>

struct GameSettings {
  int32_t silence = 0;          // "Silence": no sound effects
  int32_t rejectKanPaiAsk = 0;  // "RejectKanPaiAsk": others may not see the hand
  int32_t quickCatch = 1;       // "QuickCatch": quick drawing
  int32_t soundType = 0;        // "SoundType": 1 the dialect voices

  bool operator==(const GameSettings&) const = default;
};

// A missing file or key gives the value above.
GameSettings LoadGameSettings(const char* ini_path);
// Writes all four keys as decimal text; false when the file cannot be written.
bool SaveGameSettings(const char* ini_path, const GameSettings& settings);
