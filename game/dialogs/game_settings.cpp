/*
 * Reads and writes the player settings as integers in one ini section, through the Windows profile
 * calls. Loading takes its fallbacks from a default-built GameSettings, so changing an initialiser
 * there also changes what a missing key reads as.
 */
#include "game/dialogs/game_settings.h"

#include <string>

#include "platform/core/profile.h"

namespace {

constexpr char kSection[] = "GAMESET";

int32_t ReadSetting(const char* key, int32_t fallback, const char* ini_path) {
  // The profile call returns an unsigned value; the cast brings a stored -1 back as -1.
  return static_cast<int32_t>(GetPrivateProfileInt(kSection, key, fallback, ini_path));
}

bool WriteSetting(const char* key, int32_t value, const char* ini_path) {
  return WritePrivateProfileString(kSection, key, std::to_string(value).c_str(), ini_path) != FALSE;
}

}  // namespace

GameSettings LoadGameSettings(const char* ini_path) {
  const GameSettings defaults;
  GameSettings settings;
  settings.silence = ReadSetting("Silence", defaults.silence, ini_path);
  settings.rejectKanPaiAsk = ReadSetting("RejectKanPaiAsk", defaults.rejectKanPaiAsk, ini_path);
  settings.quickCatch = ReadSetting("QuickCatch", defaults.quickCatch, ini_path);
  settings.soundType = ReadSetting("SoundType", defaults.soundType, ini_path);
  return settings;
}

bool SaveGameSettings(const char* ini_path, const GameSettings& settings) {
  // Every key is tried even when one fails: the others still reach the file.
  bool all = WriteSetting("QuickCatch", settings.quickCatch, ini_path);
  // The write stands left of && so that it runs even when all is already false; swapped, one
  // failure would skip the later keys.
  all = WriteSetting("Silence", settings.silence, ini_path) && all;
  all = WriteSetting("RejectKanPaiAsk", settings.rejectKanPaiAsk, ini_path) && all;
  all = WriteSetting("SoundType", settings.soundType, ini_path) && all;
  return all;
}
