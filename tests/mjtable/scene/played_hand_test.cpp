// A hand played through the scene's record operations at every seat, drawn
// after each step: draws from the front and the back of the wall, throws,
// pong, chow and the three kinds of kong. The records stay consistent and
// the pool of bindings and controls is never exhausted.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/mjtable/support/art_scene.h"
#include "tests/mjtable/support/hand_counts.h"

namespace mj_test {
namespace {

// Own chair 0: the chair of each view position.
constexpr int kChairOfView[4] = {1, 2, 3, 0};

class PlayedHand : public ArtSceneTest {
 protected:
  void SetUp() override {
    Open({1024, 768});
    info.SetWord(34, -1);
    info.SetWord(11, 0);   // the own seat deals
    info.SetWord(32, 40);  // the break
    info.SetWord(33, 30);  // the wild-tile indicator
    info.SetWord(36, 77);
    info.SetWord(38, 40 + 53);  // 13 x 4 + 1 tiles dealt from the front
    scene.AnimateDeal();
    for (int i = 0; i < 50; ++i) host.Frame(clock, 50);
    // The own hand is known: a pair for the pong, two for the chow, three of
    // a kind for the exposed kong.
    const int32_t own[14] = {62, 1, 10, 2, 3, 5, 14, 23, 32, 15, 24, 6, 60, 61};
    for (int i = 0; i < 14; ++i) scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i)->nCode = own[i];
    Draw();
  }
  void Draw() {
    scene.RedrawPart(kRedrawAll);
    host.Frame(clock, 30);
    for (const std::string& line : scene.log) ADD_FAILURE() << line;
    scene.log.clear();
    ASSERT_LE(scene.CountControlsInUse(), CMJScene::kTileControlCount);
    // Every visible record holds a binding of its own area.
    for (int v = 0; v < 4; ++v)
      for (int i = 0; i < scene.GetHandCapacity(); ++i) {
        const MJTileRecord& r = *scene.GetTileRecord(kAreaHandStanding, v, i);
        if (!r.bVisible) continue;
        ASSERT_GT(r.nObject, 0) << "view " << v << " record " << i;
        const int kind = scene.Binding(r.nObject).nKind;
        EXPECT_TRUE(kind == kAreaHandStanding || kind == kAreaHandLaid);
        EXPECT_EQ(scene.Binding(r.nObject).nCode, r.nCode);
      }
  }
  // A throw: the tile leaves the hand for the discards, and a drawn tile
  // still apart joins the hand.
  void Throw(int view, int32_t code) {
    scene.TakeTileFromHand(view, code);
    scene.AddDiscard(view, code);
    scene.InsertDrawnTile(view);
  }
  // A draw from the front of the wall into the drawn-tile slot.
  void DrawTile(int view, int32_t code, int position) {
    scene.HideWallPosition(position);
    MJTileRecord& slot = *scene.GetTileRecord(kAreaHandStanding, view, 0);
    slot.bVisible = slot.bStanding = 1;
    slot.nCode = view == kMJViewOwn ? code : kMJUnknownTile;
    if (view != kMJViewOwn) slot.nFace = kFaceSide;
  }
  MJMeldFields Meld(int view, int source_view, int32_t claimed, std::vector<int32_t> hand) {
    MJMeldFields m;
    m.nMeldChair = kChairOfView[view];
    m.nSourceChair = kChairOfView[source_view];
    m.nClaimed = claimed;
    for (size_t i = 0; i < hand.size(); ++i) m.nHand[i] = hand[i];
    m.nReplacement = 100;
    return m;
  }
  int Standing(int view) { return mj_test::StandingTiles(scene, view); }
  int Laid(int view) { return mj_test::LaidTiles(scene, view); }
};

TEST_F(PlayedHand, EverySeatMeldsAndTheWallShrinksFromBothEnds) {
  EXPECT_EQ(Standing(kMJViewOwn), 14);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(Standing(v), 13) << v;
  auto own_or_hidden = [](int v, int32_t code) { return v == kMJViewOwn ? code : kMJUnknownTile; };
  Throw(kMJViewOwn, 62);  // the dealer's first throw
  Draw();
  int front = 40 + 53;
  // Every seat: a pong (meld tiles are shown to all, so their codes are
  // known at every seat), then a throw.
  for (int v = 0; v < 4; ++v) {
    scene.AddPengMeld(v, Meld(v, (v + 3) % 4, 19, {1, 10}));
    Draw();
    EXPECT_EQ(Laid(v), 3) << v;
    Throw(v, own_or_hidden(v, 2));
    Draw();
    EXPECT_EQ(Standing(v), 10) << v;
  }
  // A draw from the front, thrown again; a chow on it; a throw.
  for (int v = 0; v < 4; ++v) {
    DrawTile(v, 70, front++ % 136);
    Draw();
    Throw(v, own_or_hidden(v, 70));
    scene.AddChiMeld(v, Meld(v, (v + 3) % 4, 4, {3, 5}));
    Draw();
    Throw(v, own_or_hidden(v, 61));
    Draw();
    EXPECT_EQ(Laid(v), 6) << v;
    EXPECT_EQ(Standing(v), 7) << v;
  }
  // Kongs draw their replacements from the back of the wall: the own seat
  // an exposed one, the others concealed ones.
  int back = 38;
  for (int v = 0; v < 4; ++v) {
    scene.HideWallPosition(back);
    back = back % 2 ? back - 3 : back + 1;
    if (v == kMJViewOwn) scene.AddGangMeld(v, Meld(v, kMJViewRight, 33, {15, 24, 6}));
    else scene.AddConcealedGang(v, Meld(v, v, 7, {16, 25, 34}));
    Draw();
    EXPECT_EQ(Laid(v), 10) << v;
    Throw(v, own_or_hidden(v, 100));
    Draw();
    EXPECT_EQ(Standing(v), 4) << v;
  }
  // An added kong grows every seat's pong with a drawn tile.
  for (int v = 0; v < 4; ++v) {
    DrawTile(v, 28, front++ % 136);
    scene.AddTileToMeld(v, Meld(v, v, 28, {}));
    Draw();
    EXPECT_EQ(Laid(v), 11) << v;
    EXPECT_EQ(scene.GetTileRecord(kAreaHandStanding, v, 17)->nMeldKind, kMeldGang) << v;
  }
  std::vector<int32_t> own;
  for (int i = 0; i < scene.GetHandCapacity(); ++i) {
    const MJTileRecord& r = *scene.GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (r.bVisible && r.bStanding) own.push_back(r.nCode);
  }
  std::sort(own.begin(), own.end());
  EXPECT_EQ(own, (std::vector<int32_t>{14, 23, 32, 60, 100}));
  // The wall lost the dealt tiles, eight draws and four back draws.
  int in_wall = 0;
  for (int p = 0; p < 136; ++p) in_wall += scene.GetTileRecord(kAreaWall, 0, p)->bVisible;
  EXPECT_EQ(in_wall, 136 - 53 - 8 - 4);
  EXPECT_LE(scene.CountBindingsInUse(), CMJScene::kBindingCount - 1);
  Save("played.png");
}

}  // namespace
}  // namespace mj_test
