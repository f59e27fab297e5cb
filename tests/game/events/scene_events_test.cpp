// The game's scene between and around hands: a settled result lays every
// hand open and shows the result dialog; bad records are refused; confirming
// clears the table for the next hand unless one has begun; a new hand closes
// the dialog; the chat lines, sounds, timers and engine events of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/input_state.h"
#include "events_fixture.h"
#include "platform/core/le_bytes.h"
#include "tests/platform/media/sound_fixture.h"

namespace events_test {
namespace {

// What the application adds to every sound resource it plays.
constexpr long kResourceFlags = long(kSoundFromMemory | kSoundNoDefault);

// Builds a message body of count little-endian 32-bit words, all zero but the ones given as {word
// index, value}. The pair {3, 2} puts 2 into bytes 12 to 15. Each index must be below count, as
// nothing checks it.
std::vector<uint8_t> Words(std::initializer_list<std::pair<size_t, int32_t>> words, size_t count) {
  std::vector<uint8_t> body(4 * count, 0);
  for (auto [at, v] : words) StoreLe32(body.data() + 4 * at, uint32_t(v));
  return body;
}

// Opens the seated table at 1024 x 768 before each test. Tests that confirm a result usually call
// ClockStopped first, because a running game clock makes the confirmation do no more than hide the
// dialog.
class SceneEvents : public EventSceneTest {
 protected:
  void SetUp() override {
    EventSceneTest::SetUp();
    Open({1024, 768});
  }

  // A control and the entity that draws it have separate ids, so visibility is read from the
  // control's entity. A missing control counts as not shown.
  bool StartShown() {
    Control* c = scene.Entities().GetControl(scene.StartControlId());
    return c && Shown(c->GetEntityId());
  }
  // No game clock runs: the table view's timer is off between hands.
  void ClockStopped() { app.frame.View().tick_id = 0; }
};

TEST_F(SceneEvents, ResultLaysEveryHandOpenAndShowsTheDialog) {
  const HandResultRecord r = Settle(1, -1, HandResultRecord::kSelfDrawn);
  DeliverResult(r);
  // The streamed text is evaluated when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(scene.log.empty()) << scene.log.front();
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    // Chairs are the server's seats and views are places on the screen, so the chair is converted
    // first. Both lists are sorted, so the order of the tiles on the table does not matter.
    EXPECT_EQ(HandCodes(scene.ChairToViewPos(c)), ResultCodes(r, c));
  }
  // The voice comes from the winner's place on the screen, not from the chair number.
  EXPECT_EQ(scene.voices, (std::vector<std::string>{std::to_string(scene.ChairToViewPos(1)) + ":hu0"}));
  ASSERT_NE(scene.GetResultDlg(), nullptr);
  EXPECT_TRUE(scene.IsResultDialogOpen());
  EXPECT_TRUE(scene.GetResultDlg()->IsWindowVisible());
  EXPECT_EQ(scene.GetResultDlg()->m_listFans.GetItemText(0, 0).str(), "靠响");
  EXPECT_EQ(scene.GetResultDlg()->m_listPlayers.GetItemText(1, 3).str(), "自摸");
  // A drawn hand: no voice, and the same dialog says so.
  CResultDlg* first = scene.GetResultDlg();
  // The second result goes to the dialog made for the first one. The voice count staying at 1
  // shows that a drawn hand added none.
  DeliverResult(Settle(-1, -1, HandResultRecord::kRoundDrawn));
  EXPECT_EQ(scene.voices.size(), 1u);
  EXPECT_EQ(scene.GetResultDlg(), first);
  CString text;
  first->GetDlgItemText(CResultDlg::kWinnerId, text);
  EXPECT_EQ(text.str(), "流局!!");
}

TEST_F(SceneEvents, BadResultRecordsAreRefusedWithALogLine) {
  // A valid record to spoil: each case copies it and changes one thing, so a refusal can have no
  // other cause.
  const HandResultRecord good = Settle(1, 2, HandResultRecord::kWonOnDiscard);
  struct Case {
    const char* what;
    size_t size;
    size_t word;
    int32_t value;
  };
  // Word 170 is the winner and word 169 the discarder. Chairs run from 0 to 3, so 4 is the first
  // one off the table, and -1 is a legal winner that means a drawn hand. A word of 0 means that
  // the case changes just the size.
  const Case cases[] = {
      {"short", 3000, 0, 0},
      {"empty", 0, 0, 0},
      {"winner off the table", HandResultRecord::kSize, 170, 9},
      {"winner below -1", HandResultRecord::kSize, 170, -7},
      {"discarder off the table", HandResultRecord::kSize, 169, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scene.log.clear();
    std::vector<uint8_t> body(good.bytes().begin(), good.bytes().end());
    if (c.word) StoreLe32(body.data() + 4 * c.word, uint32_t(c.value));
    // The size is cut after the word is written, because the write needs the full body.
    body.resize(c.size);
    scene.OnHandResult(body);
    EXPECT_EQ(scene.log.size(), 1u);
    // The dialog is made by the first accepted result, so a null pointer shows that the record was
    // refused before any of it was used.
    EXPECT_EQ(scene.GetResultDlg(), nullptr);
    EXPECT_EQ(VisibleHandRecords(), 0);
    EXPECT_TRUE(scene.voices.empty());
  }
}

TEST_F(SceneEvents, ConfirmClearsTheTableAndShowsStart) {
  ClockStopped();
  DeliverResult(Settle(1, -1, HandResultRecord::kSelfDrawn));
  // The wild tile is shown by hand, so that the check below sees the confirmation hide it.
  scene.ShowEntityById(scene.nWildTilePlane, 1);
  ASSERT_GT(VisibleHandRecords(), 0);
  scene.GetResultDlg()->OnOK();
  EXPECT_FALSE(scene.IsResultDialogOpen());
  EXPECT_FALSE(scene.GetResultDlg()->IsWindowVisible());
  EXPECT_EQ(VisibleHandRecords(), 0);
  EXPECT_TRUE(StartShown());
  EXPECT_FALSE(Shown(scene.nWildTilePlane));
  EXPECT_EQ(LoadLe32(info.GetHandData().data() + 4 * 14), 0u);
  // Auto play is off, so the start button appears and waits for the player.
  EXPECT_EQ(scene.start_presses, 0);
}

// The router enters the table after every result; the game's table keeps
// the hands laid open until the player confirms the result.
TEST_F(SceneEvents, EnteringTheTableAfterAResultLeavesTheHandsOpen) {
  ClockStopped();
  DeliverResult(Settle(1, -1, HandResultRecord::kSelfDrawn));
  scene.ClearHandRunning();
  const int open = VisibleHandRecords();
  // Without this check the comparison below could pass with 0 hands before and after.
  ASSERT_GT(open, 0);
  static_cast<CMJSceneLink&>(scene).EnterTable();
  EXPECT_EQ(VisibleHandRecords(), open);
  EXPECT_TRUE(scene.IsResultDialogOpen());
}

// Either sign of a new hand is enough to keep the table: the scene's running flag or the table
// view's clock. Each case sets one of them and leaves the other off.
TEST_F(SceneEvents, ConfirmWhileAHandRunsOnlyHidesTheDialog) {
  struct Case {
    const char* what;
    bool hand_running;
    UINT_PTR clock;
  };
  const Case cases[] = {{"hand running", true, 0}, {"game clock running", false, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second case would otherwise leave its clock value behind for any case added after it.
    app.frame.View().tick_id = 0;
    DeliverResult(Settle(1, -1, HandResultRecord::kSelfDrawn));
    const int shown = VisibleHandRecords();
    // Start is hidden beforehand, so StartShown() staying false means that the confirmation did
    // not bring it back.
    scene.ShowStartControl(0);
    if (c.hand_running) scene.SetHandRunning();
    app.frame.View().tick_id = c.clock;
    scene.GetResultDlg()->OnOK();
    EXPECT_FALSE(scene.IsResultDialogOpen());
    EXPECT_FALSE(scene.GetResultDlg()->IsWindowVisible());
    EXPECT_EQ(VisibleHandRecords(), shown);
    EXPECT_FALSE(StartShown());
    // The running flag outlives the case. Left set, it would hide a failure of the clock case.
    scene.ClearHandRunning();
  }
}

// Every result switches auto play off, so having it on before the hand does not start the next
// one. Switched on again between the result and the confirmation, it presses start exactly once.
TEST_F(SceneEvents, AutoPlaySwitchedOnAgainPressesStartAtTheRestart) {
  ClockStopped();
  scene.SetAutoPlay();
  ASSERT_TRUE(scene.IsAutoPlayOn());
  DeliverResult(Settle(1, -1, HandResultRecord::kSelfDrawn));
  EXPECT_FALSE(scene.IsAutoPlayOn());  // the result switches it off
  scene.GetResultDlg()->OnOK();
  EXPECT_EQ(scene.start_presses, 0);
  DeliverResult(Settle(2, -1, HandResultRecord::kSelfDrawn));
  scene.SetAutoPlay();
  scene.GetResultDlg()->OnOK();
  EXPECT_EQ(scene.start_presses, 1);
}

TEST_F(SceneEvents, NewHandClosesTheDialogAndHidesTheReadyIcons) {
  ClockStopped();
  DeliverResult(Settle(1, -1, HandResultRecord::kSelfDrawn));
  scene.ShowEntityById(scene.nWildTilePlane, 1);
  // Another player's seat gets its ready icon but leaves the wild tile alone.
  scene.RedrawSeat(2);
  EXPECT_TRUE(Shown(scene.nReadyIcon[2]));
  EXPECT_TRUE(Shown(scene.nWildTilePlane));
  scene.RedrawSeat(0);  // the own chair: the last hand's wild tile goes
  EXPECT_TRUE(Shown(scene.nReadyIcon[0]));
  EXPECT_FALSE(Shown(scene.nWildTilePlane));
  // Chair 7 does not exist: the call adds one log line and the test goes on.
  scene.RedrawSeat(7);
  EXPECT_EQ(scene.log.size(), 1u);

  HandDataRecord hand;
  // OnNewHandData takes no record, so the game info must hold the new hand before the call.
  ASSERT_TRUE(info.SetHandData(hand.bytes()));
  scene.OnNewHandData();
  EXPECT_FALSE(scene.IsResultDialogOpen());
  EXPECT_FALSE(scene.GetResultDlg()->IsWindowVisible());
  for (uint32_t icon : scene.nReadyIcon) EXPECT_FALSE(Shown(icon));
  EXPECT_EQ(scene.files, (std::vector<std::string>{"dice.wav"}));
  EXPECT_TRUE(scene.IsHandRunningHere());
  EXPECT_FALSE(StartShown());
}

TEST_F(SceneEvents, PlayersLeavingComingBackAndFollowingTheDealer) {
  // The chat markup carries colours as decimal numbers, so 0x4B967D appears as 4953725.
  const std::string name_colour = std::to_string(0x4B967D);
  struct Case {
    int32_t kind;
    std::vector<std::string> chat;
    long sound;
  };
  // Kind 1 is a return, 2 a departure and 6 the line about following the dealer; kind 3 does
  // nothing. The fake application logs a sound as its resource id times 100 plus its flags, so
  // 29012 starts from 2901200.
  const Case cases[] = {
      {1, {"<c=255>[系统]<c=" + name_colour + ">p2重新回到了游戏!\r\n"}, 0},
      {2, {"<c=255>[系统]<c=" + name_colour + ">p2离开了游戏!\r\n"}, 0},
      {6, {"<c=255>闲家跟庄成功!\r\n"}, 29012L * 100 + (0x11 | kResourceFlags)},
      {3, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    scene.chat.clear();
    app.log.calls.clear();
    scene.OnPlayerLeftOrBack(Words({{3, 2}, {4, c.kind}}, 5));
    EXPECT_EQ(scene.chat, c.chat);
    std::vector<long> sounds;
    for (const auto& call : app.log.calls)
      if (call.what == "Sound") sounds.push_back(call.value);
    // A 0 in the table stands for no sound at all, so it is compared with an empty list.
    EXPECT_EQ(sounds, c.sound ? std::vector<long>{c.sound} : std::vector<long>{});
  }
  // Coming back starts the idle check over.
  for (int i = 0; i < 5; ++i) scene.OnClockTick();
  ASSERT_EQ(scene.GetIdleTicks(), 5);
  scene.OnPlayerLeftOrBack(Words({{3, 1}, {4, 2}}, 5));
  // Leaving keeps the five idle ticks; the return two lines below sets them to 0.
  EXPECT_EQ(scene.GetIdleTicks(), 5);
  scene.OnPlayerLeftOrBack(Words({{3, 1}, {4, 1}}, 5));
  EXPECT_EQ(scene.GetIdleTicks(), 0);
  // Short bodies and chairs off the table are logged and dropped.
  scene.chat.clear();
  // Four words end just before word 4, the kind, so the body is too short to read.
  scene.OnPlayerLeftOrBack(Words({{3, 1}}, 4));
  scene.OnPlayerLeftOrBack(Words({{3, 9}, {4, 1}}, 5));
  EXPECT_TRUE(scene.chat.empty());
  // The log is not cleared in this test, so exactly 2 lines also means that none of the calls
  // above logged anything.
  EXPECT_EQ(scene.log.size(), 2u);
}

TEST_F(SceneEvents, EveryThrowStoresItsThrowLockFlag) {
  HandDataRecord hand;
  ASSERT_TRUE(info.SetHandData(hand.bytes()));
  // Word 16 holds the flag. The second throw carries 0 there, which must replace the stored 1
  // instead of being taken for "no change".
  scene.OnTileThrown(Words({{1, 1}, {16, 1}, {21, 40}}, 22));
  EXPECT_EQ(info.GetThrowLockFlag(), 1);
  scene.OnTileThrown(Words({{1, 2}, {16, 0}, {21, 41}}, 22));
  EXPECT_EQ(info.GetThrowLockFlag(), 0);
}

// Seven ticks from 7 seconds pass through 6, 5, 4, 3, 2, 1 and 0, and the sounds begin at 5, so
// there are six of them. Sound type 1 plays files and type 0 plays resources 29005 down to 29000.
TEST_F(SceneEvents, CountdownPlaysTheDialectFilesOnlyForThatSoundType) {
  for (int type : {1, 0}) {
    SCOPED_TRACE(type);
    scene.SetSoundType(type);
    scene.files.clear();
    app.log.calls.clear();
    scene.SetClockCounting(1);
    scene.SetClockSeconds(7);
    for (int i = 0; i < 7; ++i) scene.OnClockTick();
    std::vector<long> sounds;
    for (const auto& call : app.log.calls)
      if (call.what == "Sound") sounds.push_back(call.value);
    if (type == 1) {
      EXPECT_EQ(scene.files, (std::vector<std::string>{"5.wav", "4.wav", "3.wav", "2.wav", "1.wav", "0.wav"}));
      EXPECT_TRUE(sounds.empty());
    } else {
      EXPECT_TRUE(scene.files.empty());
      const long flags = 1 | kResourceFlags;
      // Each value is the resource id times 100 plus the flags: 29005 gives 2900500 + flags.
      EXPECT_EQ(sounds, (std::vector<long>{2900500 + flags, 2900400 + flags, 2900300 + flags, 2900200 + flags,
                                           2900100 + flags, 2900000 + flags}));
    }
  }
}

TEST_F(SceneEvents, SoundFilesComeFromTheSoundFolderUnlessSilent) {
  app.exe_dir = folder.path() + "/";
  const std::string dice = AsText(Tone(60, 500));
  folder.Write("sound/dice.wav", dice);
  scene.PlaySoundFile("dice.wav");
  ASSERT_EQ(backend->Starts().size(), 1u);
  EXPECT_EQ(AsText(backend->Starts().back().bytes), dice);
  // Ends the first sound, so that the missing second start can come from the silent setting and
  // not from a sound still playing.
  backend->FinishAll();
  app.silent = 1;
  scene.PlaySoundFile("dice.wav");
  EXPECT_EQ(backend->Starts().size(), 1u);
}

TEST_F(SceneEvents, FlowerTimerReplacesTheFirstFlowerOfTheOwnHand) {
  // Records 1 to 13 get the codes 11 to 23, so code 16 stands in record 6.
  for (int i = 1; i < 14; ++i) {
    MJTileRecord& r = *scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    r.nCode = 10 + i;
    r.bVisible = 1;
  }
  scene.OnTimer(CQorvTableScene::kFlowerTimer);
  // The fixture's flower code is still -2 and matches no tile, so this firing replaces nothing,
  // yet it stops the timer as well.
  EXPECT_TRUE(scene.flowers.empty());
  scene.flower_code = 16;  // record 6
  // A second flower further along shows that the search takes the first one and replaces one tile
  // per firing.
  scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 9)->nCode = 16;
  scene.OnTimer(CQorvTableScene::kFlowerTimer);
  EXPECT_EQ(scene.flowers, (std::vector<int>{6}));
  // Each firing stops the timer: it does not come back every second.
  EXPECT_EQ(scene.killed_timers, (std::vector<uint32_t>{CQorvTableScene::kFlowerTimer, CQorvTableScene::kFlowerTimer}));
}

TEST_F(SceneEvents, EngineEventsOfTheGameAreAllHandled) {
  // Gives the quit event a tile to clear; the check below expects kMJNoTile in its place.
  scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 0)->nCode = 33;
  EXPECT_EQ(scene.OnGameEvent(EngineEvent{CQorvTableScene::kEventQuitAtOnce, nullptr, 0, nullptr}), 1);
  EXPECT_EQ(scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, 0)->nCode, kMJNoTile);
  EXPECT_EQ(scene.OnGameEvent(EngineEvent{210099, nullptr, 0, nullptr}), 1);
  // A drag without its input state moves nothing.
  EXPECT_EQ(scene.OnGameEvent(EngineEvent{CQorvTableScene::kEventSettleDrag, nullptr, 0, nullptr}), 1);
}

// Runs at two screen sizes, because the panel's place is worked out from the screen and not fixed.
class SettlementPanel : public EventSceneTest, public ::testing::WithParamInterface<SIZE> {
 protected:
  void SetUp() override {
    EventSceneTest::SetUp();
    Open(GetParam());
  }
};

TEST_P(SettlementPanel, DrawnInTheMiddleDraggedAndConfirmed) {
  app.frame.View().tick_id = 0;
  DeliverResult(Settle(1, -1, HandResultRecord::kSelfDrawn));
  scene.DrawSettlement();
  Frame();
  // The width in the file name keeps the picture of one screen size from replacing the other's.
  Save("settlement_" + std::to_string(screen.cx) + ".png");
  const Entity* panel = scene.Entities().GetEntity(scene.nSettlePanel);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->IsVisible());
  const int32_t w = panel->GetWidth(), h = panel->GetHeight();
  // The expected place comes from integer halves. A panel of 457 x 383 on 1024 x 768 has its left
  // at 512 - 228 = 284 and its top at 384 - 191 = 193.
  const RECT rect{screen.cx / 2 - w / 2, screen.cy / 2 - h / 2, screen.cx / 2 + w / 2, screen.cy / 2 + h / 2};
  // The panel: darker than the cloth just outside it.
  const mj_test::Rgb inside = At(rect.left + 40, rect.bottom - 40);
  const mj_test::Rgb outside = At(rect.left - 6, rect.top - 6);
  EXPECT_LT(inside.r + inside.g + inside.b, outside.r + outside.g + outside.b);
  // The winner's line: yellow text below the panel's title band.
  int yellow = 0;
  for (int y = rect.top + 66; y < rect.top + 96; ++y)
    for (int x = rect.left + 20; x < rect.left + 220; ++x) {
      const mj_test::Rgb c = At(x, y);
      yellow += c.r > 180 && c.g > 180 && c.b < 90;
    }
  EXPECT_GT(yellow, 20);
  // The winner's tiles: a row of light faces below the players' lines.
  EXPECT_GT(LightShare(RECT{rect.left + 30, rect.top + 268, rect.left + 200, rect.top + 288}), 0.4);
  // The strip below the tiles must be dark, so the light counted above comes from the tile faces
  // and not from a light panel.
  EXPECT_LT(LightShare(RECT{rect.left + 30, rect.top + 320, rect.left + 150, rect.top + 340}), 0.05);

  // Allocated with new because the event owns it: ReleaseEventParam frees it through
  // InputState::Release.
  auto* input = new InputState;
  input->words[InputState::kMoveX] = 10;
  input->words[InputState::kMoveY] = -5;
  // The second drag needs the same movement, and input is gone once the first event is released,
  // so a copy is taken here.
  const auto input_copy = std::make_unique<InputState>(*input);
  const int32_t x = panel->GetX(), y = panel->GetY();
  EngineEvent drag{CQorvTableScene::kEventSettleDrag, input, 0, InputState::Release};
  EXPECT_EQ(scene.OnGameEvent(drag), 1);
  ReleaseEventParam(drag);
  EXPECT_EQ(panel->GetX(), x + 10);
  EXPECT_EQ(panel->GetY(), y - 5);
  // While a timed move runs on the panel a drag leaves it on its course.
  ASSERT_NE(scene.AddMoveToApply(scene.Entities().GetEntity(scene.nSettlePanel), 0, 0, 0, 1, 0, 0, nullptr, 0), 0u);
  host.Frame(clock);
  // The position is read after a frame of the timed move, so the comparison below shows the effect
  // of the drag alone.
  const int32_t moving_x = panel->GetX(), moving_y = panel->GetY();
  auto* again = new InputState(*input_copy);
  EngineEvent held{CQorvTableScene::kEventSettleDrag, again, 0, InputState::Release};
  scene.OnGameEvent(held);
  ReleaseEventParam(held);
  EXPECT_EQ(panel->GetX(), moving_x);
  EXPECT_EQ(panel->GetY(), moving_y);

  // The timer ends the settlement as a confirmation would: the panel is hidden and the open hands
  // are cleared.
  scene.OnTimer(CQorvTableScene::kSettleTimer);
  EXPECT_FALSE(panel->IsVisible());
  EXPECT_EQ(VisibleHandRecords(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, SettlementPanel, ::testing::Values(SIZE{1024, 768}, SIZE{800, 600}),
                         [](const auto& info) { return std::to_string(info.param.cx); });

class ResultTable : public EventSceneTest, public ::testing::WithParamInterface<SIZE> {
 protected:
  void SetUp() override {
    EventSceneTest::SetUp();
    Open(GetParam());
  }
};

// Every seat's tiles lie face up where its hand stood.
TEST_P(ResultTable, RevealedHandsShowFacesInEveryHandArea) {
  // The redraw changes the scene and Frame brings it to the host's screen. The pixel checks read
  // that screen, so both calls must come first.
  scene.RedrawPart(kRedrawAll);
  Frame();
  // The baseline: with no faces showing, under 3% of each hand area is light, so the later share
  // above 8% must come from the revealed tiles.
  for (int v = 0; v < 4; ++v) EXPECT_LT(LightShare(scene.GetHandAreaRect(v)), 0.03) << "before, view " << v;
  DeliverResult(Settle(1, 2, HandResultRecord::kWonOnDiscard));
  scene.RedrawPart(kRedrawAll);
  Frame();
  Save("result_table_" + std::to_string(screen.cx) + ".png");
  for (int v = 0; v < 4; ++v) {
    SCOPED_TRACE(v);
    const RECT area = scene.GetHandAreaRect(v);
    EXPECT_GT(LightShare(area), 0.08);
  }
}

// Test names within a suite must be unique, so a further size needs a width other than 1024 and
// 800, or a longer name.
INSTANTIATE_TEST_SUITE_P(Screens, ResultTable, ::testing::Values(SIZE{1024, 768}, SIZE{800, 600}),
                         [](const auto& info) { return std::to_string(info.param.cx); });

}  // namespace
}  // namespace events_test
