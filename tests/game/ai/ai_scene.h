// The game's table scene on a headless engine screen, seated at chair 0 of
// a fake application whose game info reads words the test writes; the own
// actions of automatic play can be recorded instead of sent.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/rules/qorv_table_rule.h"
#include "game/scene/qorv_table_scene.h"
#include "tests/engine/support/headless_host.h"
#include "tests/mjtable/support/record_scene.h"

namespace ai_test {

class AiScene : public CQorvTableScene {
 public:
  std::string GetProgramFolder() override { return std::string(MJ_ASSET_DIR) + "/"; }
  DWORD GetRuleFlags() override { return kQorvRuleFlags; }
  int GetTileCount() override { return kQorvTiles; }
  int IsFlowerTile(int32_t) override { return 0; }
  std::string GetGameIniPath() override { return ini_path; }
  void LogLine(const char* text) override { log.emplace_back(text); }
  void AppendChat(const char* markup) override { chat.emplace_back(markup); }
  void PauseMs(DWORD) override {}
  void StartTableTimer(uint32_t, uint32_t) override {}

  std::string ini_path;
  std::vector<std::string> log;
  std::vector<std::string> chat;
};

// Records the actions a step takes, in order; only the kong button's
// choice runs as it stands, so that the tiles are locked as for a player.
class StepScene : public AiScene {
 public:
  void OnHuButton() override { calls.push_back("hu"); }
  void OnPengButton() override { calls.push_back("peng"); }
  void OnPassButton() override { calls.push_back("pass"); }
  void OnGangButton() override {
    calls.push_back("gang");
    AiScene::OnGangButton();
  }
  int ExecuteConcealedGang(int32_t tile) override { return Add("concealed gang", tile); }
  int ExecuteAddedGang(int32_t tile) override { return Add("added gang", tile); }
  int ExecuteThrow(int index) override { return Add("throw", index); }
  int ExecuteFlower(int index) override { return Add("flower", index); }

  std::vector<std::string> calls;

 private:
  int Add(const char* what, int32_t value) {
    calls.push_back(std::string(what) + " " + std::to_string(value));
    return 1;
  }
};

class WatchableApp : public mj_test::FakeMJApp {
 public:
  int IsWatching() override { return watching; }
  int watching = 0;
};

// A started scene with a hand running and nobody's tiles on the table.
template <class Scene>
class SceneTable : public ::testing::Test {
 protected:
  void SetUp() override {
    app.chair = 0;
    app.info = &info;
    info.SetApp(&app);
    scene.SetApp(&app);
    BeforeStart();
    ASSERT_EQ(host.Attach(scene), 1);
    host.InitScreen(1024, 768);
    host.Start();
    scene.SetHandRunning();
  }
  virtual void BeforeStart() {}

  MJTileRecord& Own(int i) { return *scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i); }
  // The own standing tiles from record 0 on (record 0 is the drawn slot).
  void Hand(std::initializer_list<int32_t> codes) {
    for (int i = 0; i < kHandRecords; ++i) Own(i) = MJTileRecord{};
    int i = 0;
    for (int32_t c : codes) {
      MJTileRecord& r = Own(i++);
      r.nCode = c;
      r.bVisible = r.bStanding = 1;
      r.nFace = kFaceUp;
    }
  }
  // A laid meld record of a seat (not standing, face up).
  void Laid(int view, int at, int32_t code, int32_t kind = kMeldPeng) {
    MJTileRecord& r = *scene.GetTileRecord(kAreaHandStanding, view, at);
    r = MJTileRecord{};
    r.nCode = code;
    r.bVisible = 1;
    r.nFace = kFaceUp;
    r.nMeldKind = kind;
  }
  void Discard(int view, int at, int32_t code, int32_t face = kFaceUp) {
    MJTileRecord& r = *scene.GetTileRecord(kAreaDiscards, view, at);
    r.nCode = code;
    r.bVisible = 1;
    r.nFace = face;
  }
  void SetWild(int32_t code) { info.SetWord(34, code); }

  WatchableApp app;
  mj_test::WordGameInfo info;
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  Scene scene;
};

}  // namespace ai_test
