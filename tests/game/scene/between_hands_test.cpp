// The table between two hands and at the next deal, as the player sees it:
// nothing the last hand left (a tile entity's tint, the seats' winds) shows
// on the cleared table, checked at computed rectangles on both screen sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "tests/game/support/qorv_scene_fixture.h"

namespace qorv_test {
namespace {

constexpr int32_t kWild = 108;  // the east wind, the fixture's wild tile

class BetweenHands : public QorvSceneTest, public ::testing::WithParamInterface<SIZE> {
 protected:
  void SetUp() override {
    Open(GetParam());
    Frames(100);
  }

  // The colours of the rectangle's pixels, row by row.
  std::vector<int> Block(const RECT& r) const {
    std::vector<int> colours;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const mj_test::Rgb c = At(x, y);
        colours.push_back(c.r << 16 | c.g << 8 | c.b);
      }
    return colours;
  }
  static int Differing(const std::vector<int>& a, const std::vector<int>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
  }
  // The hand ends and its result is confirmed: the table is cleared.
  void ClearTable() {
    scene.ClearHandRunning();
    app.frame.View().tick_id = 0;  // no game clock runs between hands
    ASSERT_EQ(scene.RestartTable(), 1);
    Frames(100);
  }
  // Where a wall place's entity is drawn.
  RECT WallEntityBox(int p) {
    const MJTileRecord& r = *scene.GetTileRecord(kAreaWall, 0, p);
    const Entity* e = r.bVisible ? scene.Entities().GetEntity(scene.TileEntityId(r.nObject)) : nullptr;
    if (!e || !e->IsVisible()) return {};
    const int32_t w = e->GetWidth(), h = e->GetHeight();
    return {e->GetX() - w / 2 - 1, e->GetY() - h / 2 - 1, e->GetX() + w / 2 + 1, e->GetY() + h / 2 + 1};
  }
  // Every face-down top tile the wall shows looks like the others of its
  // side, where no tile of another side lies over it (at the corners).
  void ExpectWallAlike(const char* when) {
    std::map<int, std::vector<std::vector<int>>> blocks;
    std::map<int, std::vector<int>> places;
    for (int p = 0; p < 136; p += 2) {
      const MJTileRecord& r = *scene.GetTileRecord(kAreaWall, 0, p);
      if (!r.bVisible || r.nFace != kFaceDown) continue;
      const RECT at = scene.GetWallTileRect(p);
      bool corner = false;
      for (int q = 0; q < 136 && !corner; ++q) {
        RECT box = WallEntityBox(q), overlap;
        corner = scene.GetTileRecord(kAreaWall, 0, q)->nView != r.nView && ::IntersectRect(&overlap, &box, &at);
      }
      if (corner) continue;
      blocks[r.nView].push_back(Block(at));
      places[r.nView].push_back(p);
    }
    ASSERT_EQ(blocks.size(), 4u) << when;
    for (const auto& [side, side_blocks] : blocks) {
      // The side's usual look: the block most others match. The cloth's
      // dots show at a tile's rounded corners, so a few pixels may differ.
      const auto matches = [&](const std::vector<int>& block) {
        return std::count_if(side_blocks.begin(), side_blocks.end(), [&](const std::vector<int>& other) {
          return Differing(block, other) * 10 < int(block.size());
        });
      };
      const auto usual = std::max_element(side_blocks.begin(), side_blocks.end(),
                                          [&](const auto& a, const auto& b) { return matches(a) < matches(b); });
      for (size_t i = 0; i < side_blocks.size(); ++i)
        EXPECT_LT(Differing(side_blocks[i], *usual) * 10, int(side_blocks[i].size()))
            << when << ": the wall tile at " << places[side][i] << " (side " << side << ") is drawn unlike the others";
    }
  }
};

// A wild tile the own seat drew takes the freed entity of its wall place
// and tints it; the next hand's wall gets that entity back and must draw it
// plain, between hands and after the next deal.
TEST_P(BetweenHands, AWildTileOfTheLastHandLeavesNoFadedTileInTheNextWall) {
  StartHand(QorvHand{});
  int drawn_from = -1;
  for (int p = 0; p < 136 && drawn_from < 0; ++p)
    if (scene.GetTileRecord(kAreaWall, 0, p)->nObject == 1) drawn_from = p;
  ASSERT_GE(drawn_from, 0) << "the wall holds the first tile entity";
  scene.HideWallPosition(drawn_from);
  scene.UpdateWall();
  scene.UnbindRecord(&Own(0));
  Own(0).nCode = kWild;
  scene.UpdateHand(kMJViewOwn);
  ASSERT_EQ(Own(0).nObject, 1) << "the drawn tile takes the freed entity";

  ClearTable();
  Save("between_hands_" + std::to_string(screen.cx) + ".png");
  ExpectWallAlike("between hands");
  QorvHand next;
  next.own = {1, 11, 21, 31, 41, 51, 61, 71, 81, 91, 101, 111, 121, 5};
  StartHand(next);
  ExpectWallAlike("at the next deal");
}

// 开始 stands where the table puts it; the winds of the hand that ended
// are gone from the cleared table, so none stands under it, and the next
// deal sets them again.
TEST_P(BetweenHands, TheStartButtonStandsAloneWhereTheWindsWere) {
  // The own wind's badge, 59 x 61 about its anchor, above the button.
  const POINT own_wind = scene.GetSeatAnchor(kMJViewOwn);
  const int32_t button_top = 6 * screen.cy / 7 - 15;
  const RECT badge{own_wind.x - 29, own_wind.y - 30, own_wind.x + 30, std::min<LONG>(own_wind.y + 31, button_top)};
  // Before the first hand no wind is shown: the place as the player first sees it.
  const std::vector<int> bare = Block(badge);
  StartHand(QorvHand{});
  EXPECT_GT(Differing(Block(badge), bare), 100) << "the deal shows the own wind";

  ClearTable();
  Save("start_alone_" + std::to_string(screen.cx) + ".png");
  const Control* start = scene.Entities().GetControl(scene.StartControlId());
  const Entity* button = start ? scene.Entities().GetEntity(start->GetEntityId()) : nullptr;
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->IsVisible());
  EXPECT_EQ(button->GetX(), screen.cx / 2);
  // Six sevenths down; on a small screen, where the own name stands right
  // above the own hand, above the name.
  if (scene.IsSmallScreen()) {
    const int32_t name_top =
        scene.GetHandAreaRect(kMJViewOwn).top - CMJScene::kSmallPlateGap - scene.GetFontHeight() / 2;
    EXPECT_LE(button->GetY() + 15, name_top) << "the start lies over the own name";
  } else {
    EXPECT_EQ(button->GetY() - 15, button_top);
  }
  // The badge's rows above the button (the rows of both blocks start alike).
  const RECT above_button{badge.left, badge.top, badge.right, std::min<LONG>(badge.bottom, button->GetY() - 15)};
  EXPECT_EQ(Differing(Block(above_button), bare), 0) << "a wind badge stands on the cleared table";

  StartHand(QorvHand{});
  EXPECT_GT(Differing(Block(badge), bare), 100) << "the next deal shows the own wind again";
}

// A player whose mouse rests where 开始 comes back between hands starts
// the next hand with his first click, without moving the mouse first: the
// pointer came there in play, while the table hid the button.
TEST_P(BetweenHands, TheStartButtonAnswersTheFirstClickOfAPointerRestingWhereItComesBack) {
  ConnectServer();
  Reply(platform_request::kStart, 0);
  StartHand(QorvHand{});
  const Control* start = scene.Entities().GetControl(scene.StartControlId());
  const Entity* button = start ? scene.Entities().GetEntity(start->GetEntityId()) : nullptr;
  ASSERT_NE(button, nullptr);
  ASSERT_FALSE(button->IsVisible());
  const POINT rest{button->GetX(), button->GetY()};
  scene.OnMouseMove(0, rest.x, rest.y);
  Frames(100);
  ClearTable();
  ASSERT_TRUE(button->IsVisible());
  scene.OnLButtonDown(MK_LBUTTON, rest.x, rest.y);
  Frames(100);
  scene.OnLButtonUp(0, rest.x, rest.y);
  Frames(100);
  Received(platform_request::kStart);
}

// Pressing start shows the own ready icon on the cleared table where the own
// wind stood in play: both stand at the seat's anchor beside its hand, which
// keeps clear of the toolbar the table made first. The cloth shows through
// the icon's rounded corners.
TEST_P(BetweenHands, TheReadyIconStandsWhereTheOwnWindStood) {
  StartHand(QorvHand{});
  const Entity* wind = nullptr;
  for (int k = 0; k < 4 && !wind; ++k) {
    const Entity* e = scene.Entities().GetEntity(scene.WindMarkEntity(k));
    if (e && e->GetY() == scene.GetSeatAnchor(kMJViewOwn).y && e->GetX() == scene.GetSeatAnchor(kMJViewOwn).x) wind = e;
  }
  ASSERT_NE(wind, nullptr) << "no wind at the own seat";
  const POINT stood{wind->GetX(), wind->GetY()};
  ClearTable();
  // The icon's 76 x 32 about the place the wind stood.
  const RECT icon{stood.x - 38, stood.y - 16, stood.x + 38, stood.y + 16};
  const std::vector<int> cleared = Block(icon);
  const RECT corner{icon.left, icon.top, icon.left + 2, icon.top + 2};
  const std::vector<int> cloth_at_corner = Block(corner);
  // Pressing start hides it, and the ready icon shows.
  scene.ShowStartControl(0);
  scene.RedrawSeat(app.chair);
  Frames(100);
  Save("ready_" + std::to_string(screen.cx) + ".png");
  const Entity* ready = scene.Entities().GetEntity(scene.nReadyIcon[app.chair]);
  ASSERT_NE(ready, nullptr);
  EXPECT_TRUE(ready->IsVisible());
  EXPECT_EQ(ready->GetX(), stood.x);
  EXPECT_EQ(ready->GetY(), stood.y);
  EXPECT_GT(Differing(Block(icon), cleared) * 2, int(cleared.size())) << "no ready icon drawn there";
  EXPECT_EQ(Block(corner), cloth_at_corner) << "the icon's rounded corner hides the cloth";
}

INSTANTIATE_TEST_SUITE_P(Screens, BetweenHands, ::testing::Values(SIZE{1024, 768}, SIZE{800, 600}),
                         [](const auto& info) { return std::to_string(info.param.cx); });

}  // namespace
}  // namespace qorv_test
