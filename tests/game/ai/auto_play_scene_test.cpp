// Automatic play on the game's scene: the choice reads the tiles the table
// shows, a step takes the offered actions in its order, and the weights
// come from the game's ini file.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/game/ai/ai_scene.h"
#include "tests/game/ai/ai_tiles.h"
#include "tests/support/temp_folder.h"

namespace ai_test {
namespace {

using ChoiceTable = SceneTable<AiScene>;

// Four lone honours, two run starts of two, a triplet and a run: a lone
// honour costs least unless the second run start can no longer be made.
constexpr std::initializer_list<int32_t> kHonoursAndStarts = {
    kEast, kSouth, kWest, kNorth, P(2), P(3), S(2), S(3), M(5), M(5, 1), M(5, 2), M(7), M(8), M(9)};

// Throwing a lone honour lowers the honours' suit count from 16 to 9, a loss of 7. Breaking 2s 3s
// costs 3 in suit count plus the start's 50, but with every 4s shown the 50 is already gone, so
// record 6 is cheapest. A single 4s lying face down counts as unseen and keeps the start alive.
TEST_F(ChoiceTable, TheChoiceCountsWhatEverySeatShows) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    int expected;
  };
  const std::vector<Case> cases = {
      {"nothing shown: the first lone honour", [] {}, 0},
      {"every 4s shown in discards and melds: the dead run start goes",
       [this] {
         Discard(0, 3, S(4, 0));
         Discard(0, 7, S(4, 1));
         Laid(1, 15, S(4, 2));
         Laid(2, 15, S(4, 3));
       },
       6},
      {"a discard lying face down is not seen",
       [this] {
         Discard(0, 3, S(4, 0), kFaceDown);
         Discard(0, 7, S(4, 1));
         Laid(1, 15, S(4, 2));
         Laid(2, 15, S(4, 3));
       },
       0},
      {"a locked tile stays", [this] { Own(0).bLocked = 1; }, 1},
      {"the wild tile is kept however lone", [this] { SetWild(kEast); }, 1},
  };
  // Each case starts from a clean table, as the tiles shown by one would otherwise count as seen
  // in the next. Dealing the hand again also drops the lock on record 0, and the setup must come
  // last or the reset would wipe it out.
  for (const Case& c : cases) {
    Hand(kHonoursAndStarts);
    for (int v = 0; v < kSeatViews; ++v)
      for (int k = 0; k < kDiscardRecords; ++k) *scene.GetTileRecord(kAreaDiscards, v, k) = MJTileRecord{};
    for (int v = 0; v < kSeatViews - 1; ++v) *scene.GetTileRecord(kAreaHandStanding, v, 15) = MJTileRecord{};
    SetWild(-1);
    c.setup();
    EXPECT_EQ(scene.ChooseAiTile(), c.expected) << c.what;
  }
}

// The own pong decides which suit earns the bonus. With the pong in p, throwing 9m costs nothing
// and throwing 9p costs 1, so record 4 goes. Were the pong not counted, 9m would cost 16 - 9 = 7
// and 9p would go in both halves. With the pong in m, the 9p earns nothing and goes.
TEST_F(ChoiceTable, LooseTilesOfTheMeldedSuitAreKept) {
  // P9 at record 0 and M9 at record 4 are the loose ones.
  const std::initializer_list<int32_t> standing = {P(9), S(1), S(2), S(3), M(9), S(5), S(6), S(7), M(4), M(4, 1), M(4, 2)};
  Hand(standing);
  for (int k = 0; k < 3; ++k) Laid(kMJViewOwn, 15 + k, P(1, k));
  EXPECT_EQ(scene.ChooseAiTile(), 4) << "a pong of the second suit keeps its 9";
  Hand(standing);
  for (int k = 0; k < 3; ++k) Laid(kMJViewOwn, 15 + k, M(1, k));
  EXPECT_EQ(scene.ChooseAiTile(), 0) << "a pong of the first suit keeps its 9";
}

TEST_F(ChoiceTable, OnlyWildTilesLeftThrowsTheFirst) {
  SetWild(kNorth);
  Hand({M(1), kNorth, M(2), H(4, 1)});
  // Locking both plain tiles leaves records 1 and 3, two copies of the wild North, so the choice
  // must fall back on the first wild one.
  Own(0).bLocked = Own(2).bLocked = 1;
  EXPECT_EQ(scene.ScoreAiCandidate(nullptr, nullptr, nullptr, 1), qorv_ai::kWildScore) << "no arrays: no value";
  EXPECT_EQ(scene.ChooseAiTile(), 1);
}

using StepTable = SceneTable<StepScene>;

// Offers are taken in the order win, kong, pong, pass; a throw comes when nothing is offered, the
// clock points at the own seat and a tile is drawn. Clock positions are twice the view number,
// hence the factor 2.
TEST_F(StepTable, AStepTakesTheOfferedActionsInOrder) {
  constexpr int kOwnClock = 2 * kMJViewOwn, kLeftClock = 0;
  struct Case {
    const char* what;
    std::vector<int> buttons;
    int clock;
    bool drawn;
    int watching;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"a win before anything", {kOfferHu, kOfferGang, kOfferPeng, kOfferPass}, kOwnClock, true, 0, {"hu"}},
      {"a kong on a discard before a pong", {kOfferGang, kOfferPeng, kOfferPass}, kLeftClock, false, 0, {"gang"}},
      {"a pong before passing", {kOfferPeng, kOfferChi, kOfferPass}, kLeftClock, false, 0, {"peng"}},
      {"a chow offer is passed", {kOfferChi, kOfferPass}, kLeftClock, false, 0, {"pass"}},
      {"the own turn with a drawn tile: the choice", {}, kOwnClock, true, 0, {"throw 0"}},
      {"the own turn to draw: nothing yet", {}, kOwnClock, false, 0, {}},
      {"another seat's turn: nothing", {}, kLeftClock, true, 0, {}},
      {"a watcher never plays", {kOfferHu, kOfferPass}, kOwnClock, true, 1, {}},
  };
  for (const Case& c : cases) {
    Hand(kHonoursAndStarts);
    // Record 0 is the drawn slot, so emptying it turns the hand into one that has yet to draw.
    if (!c.drawn) Own(0) = MJTileRecord{};
    scene.ClearOperationButtons(0);
    for (int b : c.buttons) scene.SetOperationButton(b, 1);
    scene.SetPointTo(c.clock);
    app.watching = c.watching;
    // A step acts on its second tick. The count is set back so that ticks left by the previous
    // case cannot make this one act early.
    scene.SetAutoPlayTicks(0);
    scene.calls.clear();
    scene.AutoPlayStep();
    EXPECT_TRUE(scene.calls.empty()) << c.what << ": acted on the first tick";
    scene.AutoPlayStep();
    EXPECT_EQ(scene.calls, c.calls) << c.what;
  }
}

// If the five idle steps on another seat's turn counted, the first step of the own turn would
// throw at once, without the one-tick delay.
TEST_F(StepTable, TicksCountOnlyWhileThereIsSomethingToDo) {
  Hand(kHonoursAndStarts);
  scene.SetPointTo(0);
  for (int i = 0; i < 5; ++i) scene.AutoPlayStep();
  scene.SetPointTo(2 * kMJViewOwn);
  scene.AutoPlayStep();
  EXPECT_TRUE(scene.calls.empty());
  scene.AutoPlayStep();
  EXPECT_EQ(scene.calls, std::vector<std::string>{"throw 0"});
}

// The real kong button runs first because the tiles it locks decide which copy the step names: of
// the four 5m, the one at record 4 (code 22). With a pong laid, the kong is added with the drawn
// tile, code 31.
TEST_F(StepTable, AnOwnKongIsLaidConcealedOrAddedToThePong) {
  scene.SetPointTo(2 * kMJViewOwn);
  // Four 5m standing, the drawn one among them.
  Hand({M(5, 3), kEast, M(5), M(5, 1), M(5, 2), M(7), M(8), M(9), P(2), P(3), S(2), S(3), kSouth, kWest});
  scene.SetOperationButton(kOfferGang, 1);
  scene.AutoPlayStep();
  scene.AutoPlayStep();
  ASSERT_GE(scene.calls.size(), 2u);
  EXPECT_EQ(scene.calls[0], "gang");
  EXPECT_EQ(scene.calls[1], "concealed gang " + std::to_string(M(5, 2))) << "the last tile the choice left free";

  // A pong of 5m laid and the fourth drawn.
  scene.calls.clear();
  // The first half pressed the real button, so its frame is set back before the kong is offered
  // again.
  scene.SetOperationButtonFrame(kOfferGang, CMJScene::kFrameGang);
  Hand({M(5, 3), kEast, M(7), M(8), M(9), P(2), P(3), S(2), S(3), kSouth, kWest});
  for (int k = 0; k < 3; ++k) Laid(kMJViewOwn, 15 + k, M(5, k));
  scene.SetOperationButton(kOfferGang, 1);
  scene.AutoPlayStep();
  scene.AutoPlayStep();
  ASSERT_GE(scene.calls.size(), 2u);
  EXPECT_EQ(scene.calls[0], "gang");
  EXPECT_EQ(scene.calls[1], "added gang " + std::to_string(M(5, 3)));
}

class WeightsFromIni : public SceneTable<AiScene> {
 protected:
  TempFolder folder;
};

// The sums in the choice tests rest on these numbers: 50 for a run start, 100 for the eyes, 200
// for a triplet and 5 for a copy still unseen.
TEST_F(WeightsFromIni, NoFileGivesTheDefaults) {
  const qorv_ai::AiWeights& w = scene.GetAiWeights();
  EXPECT_EQ(w.nWeightShape, 1);
  EXPECT_EQ(w.nWeightShun, 50);
  EXPECT_EQ(w.nWeightJiang, 100);
  EXPECT_EQ(w.nWeightPnPn, 200);
  EXPECT_EQ(w.nWeightGang, 205);
  EXPECT_EQ(w.nWeight258Jiang, 20);
  EXPECT_EQ(w.nWeight258, 100);
  EXPECT_EQ(w.nWeightFeng, 100);
  EXPECT_EQ(w.nWeight7dui, 200);
  EXPECT_EQ(w.nWeightUse, 5);
}

// A value of 0 in the file is taken as it is, not as a missing key. 4294967295 is 2^32 - 1, whose
// bits read as a signed 32-bit number give -1.
TEST_F(WeightsFromIni, KeysPresentReplaceTheirDefaults) {
  scene.ini_path = folder.Write("game.ini",
                                "[AI]\r\nweight_shape=7\r\nweight_Shun=4294967295\r\nweight_PnPn=-3\r\n"
                                "weight_7dui=1\r\nweight_use=0\r\n[SKIN]\r\nweight_Jiang=9\r\n");
  // The scene already started in SetUp, before this file was written, so the weights must be
  // loaded again.
  scene.LoadAiWeights();
  const qorv_ai::AiWeights& w = scene.GetAiWeights();
  EXPECT_EQ(w.nWeightShape, 7);
  EXPECT_EQ(w.nWeightShun, -1) << "unsigned in the file, signed in use";
  EXPECT_EQ(w.nWeightPnPn, -3);
  EXPECT_EQ(w.nWeight7dui, 1);
  EXPECT_EQ(w.nWeightUse, 0);
  EXPECT_EQ(w.nWeightJiang, 100) << "another section's key";
  EXPECT_EQ(w.nWeightGang, 205);
}

class WeightsReadAtStart : public SceneTable<AiScene> {
 protected:
  // SetUp calls this before it attaches and starts the scene, so the path is in place when the
  // start-up reads the weights.
  void BeforeStart() override { scene.ini_path = folder.Write("game.ini", "[AI]\nweight_shape=3\n"); }
  TempFolder folder;
};

// The default is 1, so a 3 without any call to LoadAiWeights here shows that starting the scene
// read the file.
TEST_F(WeightsReadAtStart, TheStartUpReadsTheIni) { EXPECT_EQ(scene.GetAiWeights().nWeightShape, 3); }

}  // namespace
}  // namespace ai_test
