// The game's table scene on the headless engine screen with the generated
// art, on a seated fake application (own chair 0) with the game's own game
// info; hand results come from the game's rules model, settled for real.
// The table loads its sound library as the program's does, and plays on
// a recording sound backend.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/kinds/plane_entity.h"
#include "engine/sound/sound_player.h"
#include "game/dialogs/result_dlg.h"
#include "game/qorv_game_info.h"
#include "game/scene/qorv_table_scene.h"
#include "mjrules/rule_flags.h"
#include "platform/afx/resources.h"
#include "platform/display/display.h"
#include "platform/media/audio_backend.h"
#include "platform/media/recording_backend.h"
#include "platform/media/sound_library.h"
#include "tests/game/rules/rule_fixture.h"
#include "tests/mjtable/support/art_scene.h"
#include "tests/mjtable/support/seated_scene.h"

namespace events_test {

// The fake application with a program folder of the test's choosing.
class EventApp : public mj_test::FakeMJApp {
 public:
  CString GetExeDir() override { return CString(exe_dir.c_str()); }
  std::string exe_dir = "C:\\game\\";
};

class EventScene : public CQorvTableScene {
 public:
  std::string GetProgramFolder() override { return std::string(MJ_ASSET_DIR) + "/"; }
  void LogLine(const char* text) override { log.emplace_back(text); }
  void AppendChat(const char* markup) override { chat.emplace_back(markup); }
  void PlaySoundFile(const char* name) override {
    files.emplace_back(name);
    CQorvTableScene::PlaySoundFile(name);
  }
  void PlaySeatSound(int view, const char* name) override {
    voices.push_back(std::to_string(view) + ":" + name);
  }
  void OnStartPressed() override { ++start_presses; }
  using CQorvTableScene::ShowEntityById;
  int IsFlowerTile(int32_t code) override { return code == flower_code; }
  int ExecuteFlower(int index) override {
    flowers.push_back(index);
    return 1;
  }
  void KillTableTimer(uint32_t id) override {
    killed_timers.push_back(id);
    CQorvTableScene::KillTableTimer(id);
  }
  int32_t flower_code = -2;
  std::vector<int> flowers;
  std::vector<uint32_t> killed_timers;

  std::vector<std::string> log, chat, files, voices;
  int start_presses = 0;
};

// What a screen shows of the scene's entities at the common layer.
inline uint32_t MakePlane(EventScene& scene, int32_t w, int32_t h, COLORREF back, int32_t depth) {
  auto* plane = static_cast<PlaneEntity*>(
      scene.Entities().CreateEntity(entity_type::kPlane, 0, -100000, -100000, w, h, 0, depth, 0, 1.0));
  if (!plane) return 0;
  plane->Setup(w, h, 0, back);
  plane->AttachToRenderer(scene.Surface(), 4);
  plane->Hide();
  plane->Commit();
  return plane->GetId();
}

class EventSceneTest : public ::testing::Test {
 protected:
  static constexpr COLORREF kReadyColour = 0x00C000;
  static constexpr COLORREF kWildColour = 0xC00000;

  static void SetUpTestSuite() {
    display::StartHeadless(1024, 768);
    resources_loaded = afx::LoadResourceFolder(MJ_RES_DIR);
  }
  // A failure here fails every test (one in the suite's set-up would only skip them).
  void SetUp() override {
    ASSERT_TRUE(resources_loaded) << "no dialogs in " << MJ_RES_DIR;
    media::SetAudioBackend(backend);
    media::InstallSoundLibrary();
  }
  void TearDown() override { media::SetAudioBackend(nullptr); }
  static inline bool resources_loaded = false;

  void Open(SIZE size) {
    screen = size;
    ASSERT_NO_FATAL_FAILURE(mj_test::StartSeatedScene(scene, app, info, host, screen));
    ASSERT_TRUE(scene.Entities().Sound().Library().IsLoaded()) << "the table loads the sound library";
    // The common entities the result screens use, where start-up left none.
    for (uint32_t& icon : scene.nReadyIcon)
      if (!icon) icon = MakePlane(scene, 76, 32, kReadyColour, 31);
    if (!scene.nSettlePanel) scene.nSettlePanel = MakePlane(scene, 457, 383, 0xFF00FF, 10);
    if (!scene.nWildTilePlane) scene.nWildTilePlane = MakePlane(scene, 98, 84, kWildColour, 10);
  }

  // A hand of the rules model settled for `winner` (-1: a drawn hand).
  HandResultRecord Settle(int32_t winner, int32_t discarder, uint32_t flags, int32_t kong_run = 0,
                          int32_t piao_run = 0) {
    RuleUnderTest t = MakeRule();
    DealRule(t, {3, 5}, 0, {});
    if (winner >= 0) {
      t->SetRunsForTest(winner, kong_run, piao_run);
      MJHuDetail detail{};
      detail.dwFlags[0] = flags == HandResultRecord::kSelfDrawn ? kHuSelfDrawn : 0;
      detail.nValues[kItemBasic] = 1;
      detail.nValues[kItemJokerPair] = 2;
      t->SetWinner(winner, discarder, flags, detail, t->GetFirstHandTile(winner));
    } else {
      t->SetWinner(-1, -1, HandResultRecord::kRoundDrawn, MJHuDetail{});
    }
    t->SetStatusBits(kStatusRoundOver);
    return t->SettleHand(winner >= 0 ? winner : 0);
  }

  // The router's steps for 211080: the game info keeps the record, the scene shows it.
  void DeliverResult(const HandResultRecord& r) {
    ASSERT_TRUE(info.SetHandResult(r.bytes()));
    scene.OnHandResult(r.bytes());
  }

  // The visible codes of a seat's hand records, sorted.
  std::vector<int32_t> HandCodes(int view) {
    std::vector<int32_t> codes;
    for (int i = 0; i < kHandRecords; ++i) {
      const MJTileRecord& r = *scene.GetTileRecord(kAreaHandStanding, view, i);
      if (r.bVisible) codes.push_back(r.nCode);
    }
    std::sort(codes.begin(), codes.end());
    return codes;
  }
  std::vector<int32_t> ResultCodes(const HandResultRecord& r, int chair) {
    std::vector<int32_t> codes;
    for (int i = 0; i < 32 && r.HandTile(chair, i) >= 0; ++i) codes.push_back(r.HandTile(chair, i));
    std::sort(codes.begin(), codes.end());
    return codes;
  }
  int VisibleHandRecords() {
    int n = 0;
    for (int v = 0; v < 4; ++v) n += int(HandCodes(v).size());
    return n;
  }
  bool Shown(uint32_t entity) {
    const Entity* e = scene.Entities().GetEntity(entity);
    return e && e->IsVisible();
  }

  mj_test::Rgb At(int x, int y) const { return mj_test::HostRgb(host, x, y); }
  double LightShare(const RECT& r) const { return mj_test::HostLightShare(host, r); }
  void Save(const std::string& name) { ASSERT_TRUE(mj_test::SaveHostPng(host, screen, ShotPath(folder, name))); }
  void Frame() { host.Frame(clock, 1000); }

  SIZE screen{};
  std::shared_ptr<media::RecordingBackend> backend = std::make_shared<media::RecordingBackend>();
  EventApp app;
  CQorvGameInfo info;
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  EventScene scene;
  TempFolder folder;
};

}  // namespace events_test
