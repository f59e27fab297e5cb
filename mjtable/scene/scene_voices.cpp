// The seats' voices: action calls and tile names as WAV files in each
// seat's voice folder, played through the engine's sound player so that
// they never wait for the sound to end.
#include <cstdio>

#include "engine/sound/sound_player.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/mj_scene.h"
#include "mjtable/scene/tile_codes.h"
#include "mjtable/seat_painter.h"

namespace {
constexpr const char* kVoiceNames[] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                                       "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
constexpr int kVoiceNameCount = int(sizeof kVoiceNames / sizeof kVoiceNames[0]);
}  // namespace

const char* CMJScene::GetSoundName(int code) {
  return code >= 0 && code < kVoiceNameCount ? kVoiceNames[code] : "";
}

int32_t CMJSceneBase::GetTileVoiceIndex(int32_t code) {
  const int32_t index = GetTileIndex(code);
  // A substitute with no wild tile in play has no wild face to speak: it
  // speaks its own.
  return index > 0 ? index : mj_tiles::Index(code);
}

std::string CMJScene::GetSeatSoundFolder(int view) {
  CMJGameApp* app = GetApp();
  CMJSeatPainter* painter = app ? app->GetPlayerTable() : nullptr;
  if (!painter || !IsViewPos(view)) return std::string();
  return painter->Block(view).strVoiceFolder;
}

void CMJScene::PlaySeatSound(int view, const char* name) {
  CMJGameApp* app = GetApp();
  if (!app || app->IsSilent() || !name || !*name) return;
  const std::string path = GetSeatSoundFolder(view) + name + ".wav";
  if (path.size() >= kVoicePathSize) {
    LogLine("语音文件路径过长，不播放");
    return;
  }
  Entities().Sound().PlayEffectFile(path.c_str());
}

void CMJScene::PlayTileVoice(int view, int32_t tile) {
  CMJGameApp* app = GetApp();
  if (!app || app->IsSilent()) return;
  // A face this client does not know has no name to speak.
  if (tile < 0 || tile >= kMJTileCodeCount) return;
  char number[16];
  std::snprintf(number, sizeof number, "%d", int(GetTileVoiceIndex(tile)));
  const std::string path = GetSeatSoundFolder(view) + number + ".wav";
  if (path.size() >= kVoicePathSize) {
    LogLine("语音文件路径过长，不播放");
    return;
  }
  Entities().Sound().PlayEffectFile(path.c_str());
}
