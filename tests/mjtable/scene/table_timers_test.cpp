// The table view's timers on the scene: the automatic draw and throw ask
// the server to move for the seat before the own one only while that seat
// still has not moved and its time is up, and only once per start; the
// flower reveal after the deal shows each seat's flowers in turn from the
// dealer and then starts the turn; a tool button's tip comes and goes.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/control.h"
#include "engine/core/entity_manager.h"
#include "mjtable/scene/tool_button.h"
#include "tests/mjtable/support/action_table.h"
#include "tests/mjtable/support/event_scene.h"

namespace mj_test {
namespace {

using namespace mj_request;

class AutomaticRequests : public ActionTable {
 protected:
  // The automatic requests the server received and nobody looked at yet,
  // once a waited request made sure every earlier one has arrived.
  std::vector<uint32_t> TakeAutomaticRequests() {
    MJMeldRecord record{};
    EXPECT_EQ(scene.Requests().SendPengRequest(record), kReplyOk);
    std::vector<uint32_t> codes;
    for (uint32_t code : {kDrawTile, kThrowTile})
      while (server.WaitForRequest(code, 0)) codes.push_back(code);
    while (server.WaitForRequest(kPeng, 0)) {
    }
    return codes;
  }
  void SetLeftDrawn(bool drawn) {
    MJTileRecord& left = *scene.GetTileRecord(kAreaHandStanding, kMJViewLeft, 0);
    left.bVisible = left.bStanding = drawn;
  }
};

TEST_F(AutomaticRequests, GoOutOnlyWhileTheSeatBeforeHasNotMovedAndItsTimeIsUp) {
  struct Case {
    const char* what;
    bool drawn_at_timeout;  // the seat before holds a drawn tile when the clock runs out
    bool drawn_at_firing;   // ... and when the timer fires
    int seconds;            // on the clock when the timer fires
    std::vector<uint32_t> sent;
  };
  const Case cases[] = {
      {"draw due", false, false, 0, {kDrawTile}},
      {"throw due", true, true, 0, {kThrowTile}},
      {"the seat drew meanwhile", false, true, 0, {}},
      {"the seat threw meanwhile", true, false, 0, {}},
      {"a new turn set the clock", false, false, 5, {}},
  };
  for (const Case& c : cases) {
    Deal({0, 9, 40});
    SetLeftDrawn(c.drawn_at_timeout);
    scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), 0);
    scene.SetClockSeconds(0);
    scene.timers.clear();
    scene.OnClockTimeout();
    ASSERT_EQ(scene.timers.size(), 1u) << c.what;
    const uint32_t started = scene.timers[0].first;
    EXPECT_EQ(started, c.drawn_at_timeout ? CMJScene::kAutoThrowTimer : CMJScene::kAutoDrawTimer) << c.what;
    SetLeftDrawn(c.drawn_at_firing);
    scene.SetClockSeconds(c.seconds);
    scene.OnTimer(started);
    // A second firing, or the other timer, asks nothing more.
    scene.SetClockSeconds(0);
    scene.OnTimer(CMJScene::kAutoDrawTimer);
    scene.OnTimer(CMJScene::kAutoThrowTimer);
    EXPECT_EQ(TakeAutomaticRequests(), c.sent) << c.what;
    EXPECT_EQ(scene.GetAutoDrawTimerId(), 0u) << c.what;
    EXPECT_EQ(scene.GetAutoThrowTimerId(), 0u) << c.what;
  }
}

TEST_F(AutomaticRequests, TheAutomaticThrowNamesTheSeatBeforeAsTheThrower) {
  Deal({0, 9, 40});
  MJTileRecord& left = *scene.GetTileRecord(kAreaHandStanding, kMJViewLeft, 0);
  left.bVisible = left.bStanding = 1;
  scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), 0);
  scene.SetClockSeconds(0);
  scene.OnClockTimeout();
  scene.OnTimer(CMJScene::kAutoThrowTimer);
  const gameserver::Request throw_request = Received(kThrowTile);
  ASSERT_GE(throw_request.body.size(), 16u);
  // The head names the chair the throw is made for: the one before the own (chair 1).
  EXPECT_EQ(Le32(throw_request.body, 12), 1);
}

// The flower reveal on the recording sound backend.
class FlowerReveal : public EventSceneTest {
 protected:
  void SetUp() override {
    EventSceneTest::SetUp();
    scene.flower_capacity = 12;
  }
  void ShowFlower(int view) {
    MJTileRecord& r = *scene.GetTileRecord(kAreaFlowers, view, 0);
    r.nCode = 136;
    r.nFace = kFaceUp;
    r.bVisible = 1;
  }
};

// The frame (30 ms each) at which each sound was first heard and at which
// the clock came up.
struct Timeline {
  std::vector<std::pair<int, std::string>> heard;
  int clock_at = -1;
};

TEST_F(FlowerReveal, SeatsWithFlowersFromTheDealerThreeHundredMillisecondsApartThenTheTurn) {
  DealAll(std::vector<int32_t>(13, 0));
  info.SetWord(13, 2);  // the dealer's chair (view 1) is to throw
  info.SetWord(11, 2);  // the dealer
  ShowFlower(kMJViewTop);
  ShowFlower(kMJViewLeft);
  scene.CMJScene::ScheduleFlowerReveal();
  Timeline t;
  for (int frame = 0; frame < 40; ++frame) {
    host.Frame(clock, 30);
    for (const std::string& h : Heard()) t.heard.push_back({frame, h});
    if (t.clock_at < 0 && scene.Clock().bVisible) t.clock_at = frame;
  }
  // Two flower seats: the tile sound for each, 300 ms apart; the turn,
  // with the sort's sound, comes 300 ms times the seats plus one after
  // the first (900 ms).
  ASSERT_EQ(t.heard.size(), 3u);
  EXPECT_EQ(t.heard[0].second, "s29103");
  EXPECT_EQ(t.heard[1].second, "s29103");
  EXPECT_EQ(t.heard[2].second, "s29108");
  EXPECT_NEAR(t.heard[1].first - t.heard[0].first, 10, 1);
  EXPECT_NEAR(t.heard[2].first - t.heard[0].first, 30, 1);
  EXPECT_EQ(t.clock_at, t.heard[2].first);
  EXPECT_EQ(scene.Clock().nPointTo, 2 * kMJViewTop);
  // Each flower seat's row was drawn when its sound came.
  for (int v : {kMJViewTop, kMJViewLeft}) EXPECT_NE(scene.GetTileRecord(kAreaFlowers, v, 0)->nObject, 0) << v;
}

TEST_F(FlowerReveal, WithoutFlowersTheTurnBeginsAfterOneStepOfThreeHundredMilliseconds) {
  DealAll(std::vector<int32_t>(13, 0));
  info.SetWord(13, 0);
  scene.CMJScene::ScheduleFlowerReveal();
  Timeline t;
  for (int frame = 0; frame < 20; ++frame) {
    host.Frame(clock, 30);
    for (const std::string& h : Heard()) t.heard.push_back({frame, h});
    if (t.clock_at < 0 && scene.Clock().bVisible) t.clock_at = frame;
  }
  ASSERT_EQ(t.heard.size(), 1u);
  EXPECT_EQ(t.heard[0].second, "s29108");
  EXPECT_NEAR(t.clock_at, 10, 1);
  EXPECT_EQ(scene.Clock().nPointTo, 2 * kMJViewOwn);
}

class ToolTips : public EventSceneTest {};

TEST_F(ToolTips, AToolButtonAtRestShowsItsTipAndTheEndOfTheRestHidesIt) {
  Control* music = scene.Entities().GetControl(scene.ToolControlId(0));
  ASSERT_NE(music, nullptr);
  auto* button = dynamic_cast<CMJToolButton*>(music->GetHandler());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->TipText(), "音乐");
  Entity* tip = scene.Entities().GetEntity(scene.TooltipEntity());
  ASSERT_NE(tip, nullptr);
  // The rest of the mouse reaches the button, which asks for its tip.
  const ControlEventAction* rest = music->GetEventAction(control_event::kHover);
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->target, music->GetId());
  EngineEvent hover{control_event::kHover, nullptr, music->GetId(), nullptr};
  EXPECT_EQ(button->HandleEvent(&hover), 1);
  host.Frame(clock, 30);
  EXPECT_TRUE(tip->IsVisible());
  for (int i = 0; i < 10; ++i) host.Frame(clock, 30);
  EXPECT_NEAR(tip->GetDisplayFactor(), 0.8, 1e-9);
  EngineEvent rest_end{control_event::kHoverEnd, nullptr, music->GetId(), nullptr};
  EXPECT_EQ(button->HandleEvent(&rest_end), 1);
  host.Frame(clock, 30);
  EXPECT_FALSE(tip->IsVisible());
  // The buttons' clicks are the toolbar's events.
  EXPECT_EQ(dynamic_cast<CMJToolButton*>(scene.Entities().GetControl(scene.ToolControlId(4))->GetHandler())->TipText(),
            "截屏");
}

}  // namespace
}  // namespace mj_test
