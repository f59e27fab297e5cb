// The game's table scene headless, with the generated art, on a seated
// fake application (own chair 0) whose game info is the game's own holder.
// A hand starts the way the router starts it: the new-hand record (built
// here with the game's records) goes into the game info, then the scene
// plays the dice and the deal. Game requests reach the stand-in server on
// loopback with canned answers once ConnectServer has run.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/qorv_game_info.h"
#include "game/rules/game_records.h"
#include "game/scene/qorv_table_scene.h"
#include "tests/engine/support/headless_host.h"
#include "tests/mjtable/support/art_scene.h"
#include "tests/mjtable/support/seated_scene.h"
#include "tests/mjtable/support/loopback_table.h"
#include "tests/mjtable/support/thrown_tile.h"
#include "tests/support/shot_path.h"
#include "tests/support/temp_folder.h"

namespace qorv_test {

// What a new hand (message 211040) says, with a usable default for each field.
struct QorvHand {
  int32_t hand_number = 1;
  int32_t silver_stake = 50;
  int32_t dealer = 0;
  int32_t current = 0;
  uint32_t status = CMJGameInfo::kHandRunning | CMJGameInfo::kOwnTurnOpen;
  int32_t throw_seconds = 15;
  int32_t claim_seconds = 8;
  std::array<int32_t, 4> dice{3, 5, 0, 0};
  int32_t chow_allowed = 1;
  int32_t break_position = 40;
  int32_t indicator_position = 60;
  int32_t wild1 = 108;  // the east wind
  int32_t wild2 = -1;
  int32_t indicator_tile = -1;
  int32_t back_draws = 0;
  int32_t next_draw = 93;
  // The own tiles; the other chairs hold 13 (the dealer 14) unseen.
  std::vector<int32_t> own{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 108, 115, 4};

  HandDataRecord Record() const {
    std::vector<int32_t> w(HandDataRecord::kSize / 4, 0);
    w[8] = hand_number;
    w[9] = silver_stake;
    w[11] = dealer;
    w[13] = current;
    w[14] = int32_t(status);
    w[18] = throw_seconds;
    w[21] = 1;  // the stake is silver
    for (size_t i = 0; i < 4; ++i) w[23 + i] = dice[i];
    w[28] = chow_allowed;
    w[32] = break_position;
    w[33] = indicator_position;
    w[34] = wild1;
    w[35] = wild2;
    w[36] = indicator_tile;
    w[37] = back_draws;
    w[38] = next_draw;
    w[39] = claim_seconds;
    for (int32_t chair = 0; chair < 4; ++chair)
      w[49 + size_t(chair)] = chair == 0 ? int32_t(own.size()) : (chair == dealer ? 14 : 13);
    for (size_t i = 0; i < 32; ++i) w[53 + i] = i < own.size() ? own[i] : -1;
    for (size_t i = 85; i < 229; ++i) w[i] = -1;  // no discards
    HandDataRecord record;
    record.SetWords(w);
    return record;
  }
};

// The game's scene with the test's folders, its log kept and the pauses of
// the own steps skipped.
class TestQorvScene : public CQorvTableScene {
 public:
  std::string GetProgramFolder() override { return std::string(MJ_ASSET_DIR) + "/"; }
  void LogLine(const char* text) override { log.emplace_back(text); }
  void PauseMs(DWORD) override {}
  void StartTableTimer(uint32_t id, uint32_t ms) override { timers.push_back({id, ms}); }
  // Every voice played asks for its seat's folder first.
  std::string GetSeatSoundFolder(int view) override {
    voice_views.push_back(view);
    return CQorvTableScene::GetSeatSoundFolder(view);
  }

  std::vector<std::string> log;
  std::vector<int> voice_views;
  std::vector<std::pair<uint32_t, uint32_t>> timers;
};

class QorvSceneTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kDealMs = 5 * CMJScene::kDealStepMs;

  void TearDown() override {
    if (!server_) return;
    connection_.Close();
    server_->Stop();
    mj_test::DropQueuedServerMessages();
  }

  // The scene started on a headless screen of `size`.
  void Open(SIZE size) {
    screen = size;
    ASSERT_NO_FATAL_FAILURE(mj_test::StartSeatedScene(scene, app, info, host, size));
  }

  // The scene on a table pane of `pane` on a screen of `screen_size`, as
  // the program's main window gives it the pane.
  void Open(SIZE screen_size, SIZE pane) {
    screen = pane;
    ASSERT_NO_FATAL_FAILURE(mj_test::ReadySeatedScene(scene, app, info, host, pane));
    app.screen = screen_size;
    host.Start();
  }

  // The stand-in server on loopback; every request it gets is answered as
  // Reply said (10 with an empty body otherwise).
  void ConnectServer() {
    server_ = std::make_unique<gameserver::GameServer>();
    ASSERT_NO_FATAL_FAILURE(mj_test::StartCannedTable(*server_, game_, connection_, app));
  }
  void Reply(DWORD id, uint32_t code, std::vector<uint8_t> body = {}) {
    ASSERT_NE(game_, nullptr) << "ConnectServer first";
    game_->Set(id, {code, std::move(body), false});
  }
  // The next request `id` the server received.
  gameserver::Request Received(uint32_t id) {
    gameserver::Request request;
    EXPECT_TRUE(server_ && server_->WaitForRequest(id, 3000, &request)) << "request " << id << " never arrived";
    return request;
  }

  // A new hand as the router hands it on, then the dice and the deal played
  // out and the turn begun.
  static constexpr uint32_t kSortSweepMs = 4000;

  void StartHand(const QorvHand& hand) {
    const HandDataRecord record = hand.Record();
    ASSERT_TRUE(info.SetHandData(record.bytes()));
    scene.OnNewHandData();
    Frames(kDealMs);
    // The roll's dice stand a second after they stop; the deal outlasts them.
    scene.HideDice();
    scene.RefreshAfterResume();
    // The sort pointer sweeps the hand before the sorted hand stands.
    Frames(kSortSweepMs);
  }

  // A hand that chair 1, the seat before the own, deals and begins.
  void StartSecondChairDeals(std::vector<int32_t> own) {
    QorvHand hand;
    hand.dealer = 1;
    hand.current = 1;
    hand.status = CMJGameInfo::kHandRunning;
    hand.own = std::move(own);
    StartHand(hand);
  }

  // Another chair's throw as the server tells it, with the own chair's
  // claim options on the tile: the offers come as in play.
  void Discard(int32_t chair, int32_t tile, uint32_t own_options) {
    std::array<uint32_t, 4> options{};
    options[size_t(app.chair)] = own_options;
    scene.OnTileThrown(mj_test::ThrownTileBody(chair, tile, options));
  }

  void Frames(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 50) host.Frame(clock, 50);
  }
  MJTileRecord& Own(int i) { return *scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i); }
  mj_test::Rgb At(int x, int y) const { return mj_test::HostRgb(host, x, y); }
  double LightShare(const RECT& r) const { return mj_test::HostLightShare(host, r); }
  void Save(const std::string& name) { ASSERT_TRUE(mj_test::SaveHostPng(host, screen, ShotPath(folder, name))); }

  SIZE screen{};
  mj_test::FakeMJApp app;
  CQorvGameInfo info;
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  TestQorvScene scene;
  TempFolder folder;

 private:
  std::unique_ptr<gameserver::GameServer> server_;
  mj_test::CannedGame* game_ = nullptr;
  mj_test::TestConnection connection_;
};

}  // namespace qorv_test
