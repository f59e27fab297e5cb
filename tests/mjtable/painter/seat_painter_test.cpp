// Who sits at each view position, the started and dealer marks, the voice
// folders and the name boxes.
#include <gtest/gtest.h>

#include <algorithm>

#include "mjtable/game_info.h"
#include "mjtable/seat_painter.h"
#include "mjtable/support/fake_mj_app.h"
#include "platform/core/le_bytes.h"

namespace {

using Names = std::vector<std::string>;

// Lets a test choose the dealer's chair by setting a field.
class DealerInfo : public CMJGameInfo {
 public:
  int GetDealerChair() override { return dealer; }
  int dealer = 0;
};

class SeatPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.painter = &painter;
    app.info = &info;
    painter.SetApp(&app);
    info.SetApp(&app);
    painter.SetTableViewType(kTableViewEngine);
  }
  // Writes the kind as a little-endian 32-bit word straight into the player's record. The painter
  // copies it when it loads the seats, so call this before LoadSeatData.
  void SetVoiceKind(int chair, uint32_t kind) {
    StoreLe32(app.state.Player(chair).bytes().data() + CMJSeatPainter::kVoiceKindOffset, kind);
  }
  // Lists the view positions the painter asked the app to repaint, in call order and with repeats
  // kept, so a comparison also catches a seat painted twice.
  std::vector<long> Repainted() const {
    std::vector<long> views;
    for (const mj_test::Call& c : app.log.calls)
      if (c.what == "UpdatePlayerTexts") views.push_back(c.value);
    return views;
  }
  mj_test::FakeMJApp app;
  CMJSeatPainter painter;
  DealerInfo info;
};

TEST_F(SeatPainterTest, SeatsAreLoadedFromTheOwnChairOutward) {
  app.chair = 1;
  SetVoiceKind(3, 1);
  painter.LoadSeatData();
  // The view is (chair - own + 3) % 4: with own chair 1, chair 3 gives 5 % 4 = 1, the top, and the
  // own chair gives 3.
  const int chair_at_view[4] = {2, 3, 0, 1};
  for (int view = 0; view < 4; ++view) {
    const SeatNameBlock& b = painter.Block(view);
    EXPECT_EQ(b.nChair, chair_at_view[view]) << view;
    EXPECT_EQ(b.nUserId, 1000u + uint32_t(chair_at_view[view])) << view;
    EXPECT_EQ(b.strName, "p" + std::to_string(chair_at_view[view])) << view;
  }
  EXPECT_EQ(painter.Block(1).nVoiceKind, 1);
}

TEST_F(SeatPainterTest, ThreePlayersLeaveTheTopSeatAlone) {
  app.chair = 0;
  // Loaded once with four seats so that the top block holds chair 2's name; the later load for
  // three players must leave it there.
  painter.LoadSeatData();
  painter.SetPlayerCount(3);
  app.state.Player(3).SetName("changed");
  painter.LoadSeatData();
  EXPECT_EQ(painter.Block(1).strName, "p2");  // what four players left there
  info.dealer = 0;
  painter.RefreshAllSeats();
  EXPECT_EQ(Repainted(), (std::vector<long>{0, 2, 3}));
}

TEST_F(SeatPainterTest, NewHandMarksEveryoneStartedAndOnlyTheDealer) {
  app.chair = 2;
  info.dealer = 0;  // view 1 with own chair 2
  painter.RefreshAllSeats();
  for (int view = 0; view < 4; ++view) {
    EXPECT_EQ(painter.Block(view).bStarted, 1);
    EXPECT_EQ(painter.Block(view).bDealer, view == 1 ? 1 : 0) << view;
  }
  EXPECT_EQ(Repainted(), (std::vector<long>{0, 1, 2, 3}));
}

TEST_F(SeatPainterTest, MarkStartedRepaintsOnlyASeatedChair) {
  app.chair = 2;
  painter.SetAllStarted(0);
  // With own chair 2, chair 3 sits at view (3 - 2 + 3) % 4 = 0.
  painter.MarkStarted(3);
  EXPECT_EQ(painter.Block(0).bStarted, 1);
  EXPECT_EQ(Repainted(), std::vector<long>{0});
  // Emptied so that the last check sees only what the two chairs outside 0 to 3 cause.
  app.log.calls.clear();
  painter.MarkStarted(-1);
  painter.MarkStarted(7);
  EXPECT_TRUE(app.log.calls.empty());
}

TEST_F(SeatPainterTest, VoiceSetsGoToOneSeatEachUntilTheyRunOut) {
  app.chair = 0;
  // Two sets for the three seats of kind 0, so one must be used twice; the expected list has
  // folder 00 repeated. Chair 3 is of kind 1 and draws from the other list.
  app.sound_sets0 = {"00", "01"};
  app.sound_sets1 = {"10"};
  SetVoiceKind(3, 1);
  painter.LoadSeatData();
  std::vector<std::string> kind0;
  for (int chair = 0; chair < 3; ++chair) kind0.push_back(painter.Block(painter.ChairToViewPos(chair)).strVoiceFolder);
  // Sorted because the test leaves open which of the three seats gets which folder.
  std::sort(kind0.begin(), kind0.end());
  EXPECT_EQ(kind0, (std::vector<std::string>{"C:\\game\\sound\\00\\", "C:\\game\\sound\\00\\",
                                             "C:\\game\\sound\\01\\"}));
  EXPECT_EQ(painter.Block(painter.ChairToViewPos(3)).strVoiceFolder, "C:\\game\\sound\\10\\");

  app.sound_sets0.clear();
  app.sound_sets1.clear();
  painter.BuildVoiceFolders();  // nothing on disk: the folders stay
  EXPECT_EQ(painter.Block(painter.ChairToViewPos(3)).strVoiceFolder, "C:\\game\\sound\\10\\");
}

TEST_F(SeatPainterTest, NameBoxesSitOnTheTableSideOfEachHandArea) {
  app.log.hand_areas = {RECT{10, 100, 50, 600}, RECT{200, 5, 700, 45}, RECT{900, 100, 940, 600},
                        RECT{100, 700, 800, 760}};
  // Each box is 250 long and 24 deep, centred along its hand area and touching the inner edge. The
  // left area spans y 100 to 600, middle 350, so its box runs from 225 to 475 and starts at x 50.
  const RECT expected[4] = {{50, 225, 74, 475}, {325, 45, 575, 69}, {876, 225, 900, 475}, {325, 676, 575, 700}};
  for (int view = 0; view < 4; ++view) {
    RECT r{};
    painter.GetSeatNameRect(view, r);
    EXPECT_EQ(r.left, expected[view].left) << view;
    EXPECT_EQ(r.top, expected[view].top) << view;
    EXPECT_EQ(r.right, expected[view].right) << view;
    EXPECT_EQ(r.bottom, expected[view].bottom) << view;
  }
  RECT untouched{1, 2, 3, 4};
  // View 4 is past the last position, and the caller's rectangle must come back unchanged.
  painter.GetSeatNameRect(4, untouched);
  EXPECT_EQ(untouched.left, 1);
}

TEST_F(SeatPainterTest, GdiNameAndDealerMarkPlacement) {
  const RECT box{300, 200, 550, 224};
  // Without a mark the 60 by 16 text is centred: 300 + (250 - 60) / 2 = 395 and 200 + (24 - 16) /
  // 2 = 204.
  SeatTextPlacement p = CMJSeatPainter::PlaceSeatText(kMJViewTop, box, 250, 24, 60, 16, false);
  EXPECT_EQ(p.text_x, 395);
  EXPECT_EQ(p.text_y, 204);
  // With a mark the text moves right by 12, half the mark's width, to 407. The mark covers x 377
  // to 401, which leaves 6 pixels before the text, and it starts at the box's top.
  p = CMJSeatPainter::PlaceSeatText(kMJViewTop, box, 250, 24, 60, 16, true);
  EXPECT_EQ(p.text_x, 407);
  EXPECT_EQ(p.text_y, 204);
  EXPECT_EQ(p.mark_x, 377);
  EXPECT_EQ(p.mark_y, 200);
}

}  // namespace
