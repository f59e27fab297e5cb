// A frame of the game's own table: the game's scene with the generated art
// on a headless 1024 x 768 screen, seated at chair 0 as the program is.
//   SeatedFullFrame  the table before the first hand (wall, toolbar, seat
//                    plates, the ready icons of the three other seats),
//                    redrawn whole
//   DealtFullFrame   the table of a dealt hand (fourteen own tiles, three
//                    hidden hands, the wall with its wild tile), redrawn whole
//   DealtIdleFrame   the dealt table's tick with nothing done to it (its
//                    turn clock runs)
//   ClearedFullFrame the table cleared between two hands, redrawn whole
// Built the same way in another checkout, two builds compare frame for frame
// (the engine's render and what the table gives it to draw), apart from the
// program's start-up and the display.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "game/qorv_game_info.h"
#include "game/rules/game_records.h"
#include "engine/render/render_surface.h"
#include "game/scene/qorv_table_scene.h"
#include "tests/engine/support/headless_host.h"
#include "tests/mjtable/support/fake_mj_app.h"

namespace {

constexpr int32_t kWidth = 1024, kHeight = 768;
constexpr uint32_t kFrameMs = 50;
// The dice, the deal and the sort sweep of a new hand, played out.
constexpr uint32_t kDealMs = 5 * CMJScene::kDealStepMs + 4000;

// The scene beside the generated art, with no log file, no pauses, no
// window timers and no sounds.
class BenchScene : public CQorvTableScene {
 public:
  std::string GetProgramFolder() override { return std::string(MJ_ASSET_DIR) + "/"; }
  void LogLine(const char*) override {}
  void PauseMs(DWORD) override {}
  void StartTableTimer(uint32_t, uint32_t) override {}
  void PlaySoundFile(const char*) override {}
};

// The new-hand record (message 211040) of a hand that the own chair deals:
// the east wind wild, the dice 3 and 5.
HandDataRecord DealerHand() {
  std::vector<int32_t> w(HandDataRecord::kSize / 4, 0);
  const std::vector<int32_t> own{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 108, 115, 4};
  w[8] = 1;    // the hand's number
  w[9] = 50;   // the silver stake
  w[14] = int32_t(CMJGameInfo::kHandRunning | CMJGameInfo::kOwnTurnOpen);
  w[18] = 15;  // seconds to throw
  w[21] = 1;   // the stake is silver
  w[23] = 3;
  w[24] = 5;
  w[28] = 1;    // chows allowed
  w[32] = 40;   // the wall's break
  w[33] = 60;   // the wild tile's indicator
  w[34] = 108;  // the wild tile
  w[35] = -1;
  w[36] = -1;
  w[38] = 93;  // the next draw
  w[39] = 8;   // seconds to claim
  for (size_t chair = 0; chair < 4; ++chair) w[49 + chair] = chair == 0 ? int32_t(own.size()) : 13;
  for (size_t i = 0; i < 32; ++i) w[53 + i] = i < own.size() ? own[i] : -1;
  for (size_t i = 85; i < w.size(); ++i) w[i] = -1;  // no discards
  HandDataRecord record;
  record.SetWords(w);
  return record;
}

class Table {
 public:
  Table() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    app.chair = 0;
    app.screen = SIZE{kWidth, kHeight};
    app.info = &info;
    info.SetApp(&app);
    scene.SetApp(&app);
    attached = host.Attach(scene) == 1;
    if (!attached) return;
    host.InitScreen(kWidth, kHeight);
    host.Start();
    for (int chair = 1; chair < 4; ++chair) scene.RedrawSeat(chair);  // the bots are ready
    Frames(2000);
  }
  void Frames(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += kFrameMs) Frame();
  }
  void Frame() {
    host.Frame(clock, kFrameMs);
    // The real view hands these to the window; the headless host would
    // keep them all and grow with every frame.
    host.invalidated.clear();
  }
  bool Deal() {
    const HandDataRecord record = DealerHand();
    if (!info.SetHandData(record.bytes())) return false;
    scene.OnNewHandData();
    Frames(kDealMs);
    scene.HideDice();
    scene.RefreshAfterResume();
    Frames(2000);
    return true;
  }
  bool Clear() {
    scene.ClearHandRunning();
    app.frame.View().tick_id = 0;  // no game clock runs between hands
    if (scene.RestartTable() != 1) return false;
    Frames(2000);
    return true;
  }

  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  mj_test::FakeMJApp app;
  CQorvGameInfo info;
  BenchScene scene;
  bool attached = false;
};

void FullFrames(benchmark::State& state, Table& table) {
  for (auto _ : state) {
    table.scene.Surface()->InvalidateAll();
    table.Frame();
  }
}

void SeatedFullFrame(benchmark::State& state) {
  auto table = std::make_unique<Table>();
  if (!table->attached) return state.SkipWithError("the scene did not start");
  FullFrames(state, *table);
}
BENCHMARK(SeatedFullFrame)->Unit(benchmark::kMicrosecond);

void DealtFullFrame(benchmark::State& state) {
  auto table = std::make_unique<Table>();
  if (!table->attached || !table->Deal()) return state.SkipWithError("the hand was not dealt");
  FullFrames(state, *table);
}
BENCHMARK(DealtFullFrame)->Unit(benchmark::kMicrosecond);

void DealtIdleFrame(benchmark::State& state) {
  auto table = std::make_unique<Table>();
  if (!table->attached || !table->Deal()) return state.SkipWithError("the hand was not dealt");
  for (auto _ : state) table->Frame();
}
BENCHMARK(DealtIdleFrame)->Unit(benchmark::kMicrosecond);

void ClearedFullFrame(benchmark::State& state) {
  auto table = std::make_unique<Table>();
  if (!table->attached || !table->Deal() || !table->Clear()) return state.SkipWithError("the table was not cleared");
  FullFrames(state, *table);
}
BENCHMARK(ClearedFullFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
