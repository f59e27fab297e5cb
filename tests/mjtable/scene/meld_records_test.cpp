/*
 * Checks where laid melds land in a seat's tile records: code, position, direction, kind, and what
 * the standing hand loses. Each test sets up a hand, passes meld fields straight to the scene,
 * with no server request between, and reads the records back. Melds are stored from record 17
 * downward, four records to a group, while the standing hand sits in records 1 to 13 and the drawn
 * tile in record 0. Refusals are seen through the scene's log.
 */
#include <gtest/gtest.h>

#include "tests/mjtable/support/record_scene.h"

namespace mj_test {
namespace {

// Own chair 0: chair 1 sits at view 0 (left), chair 2 at view 1 (top),
// chair 3 at view 2 (right).
constexpr int kChairOfView[4] = {1, 2, 3, 0};

class MeldRecords : public RecordSceneTest {
 protected:
  void SetUp() override {
    RecordSceneTest::SetUp();
    // Every seat holds 13 hidden tiles, as after the deal.
    for (int v = 0; v < 4; ++v)
      for (int i = 1; i < 14; ++i) scene.H(v, i).bVisible = 1;
  }
  // The seats are given as views and turned into chairs here, because the meld fields hold chairs.
  // The third hand tile stays -1 unless a kong passes one.
  static MJMeldFields Meld(int view, int source_view, int32_t claimed, int32_t a, int32_t b, int32_t c = -1) {
    MJMeldFields m;
    m.nMeldChair = kChairOfView[view];
    m.nSourceChair = kChairOfView[source_view];
    m.nClaimed = claimed;
    m.nHand[0] = a;
    m.nHand[1] = b;
    m.nHand[2] = c;
    m.nReplacement = 60;
    return m;
  }
  // Reads downward with both ends included, since a group's first tile has its highest index: 17
  // to 15 yields records 17, 16, 15.
  std::vector<int32_t> Field(int view, int from, int to, int32_t MJTileRecord::*field) {
    std::vector<int32_t> v;
    for (int i = from; i >= to; --i) v.push_back(scene.H(view, i).*field);
    return v;
  }
};

using V = std::vector<int32_t>;

TEST_F(MeldRecords, PengTurnsTheClaimedTileTowardItsGiver) {
  scene.AddPengMeld(kMJViewLeft, Meld(kMJViewLeft, kMJViewOwn, 3, 12, 21));
  EXPECT_EQ(Field(0, 17, 15, &MJTileRecord::nCode), (V{12, 21, 3}));
  EXPECT_EQ(Field(0, 17, 15, &MJTileRecord::nY), (V{0, 21, 42}));
  // The claimed tile's direction equals its giver's view, 3 here, while the two hand tiles keep 2.
  EXPECT_EQ(Field(0, 17, 15, &MJTileRecord::nDirection), (V{2, 2, 3}));
  EXPECT_EQ(Field(0, 17, 15, &MJTileRecord::nMeldKind), (V{1, 1, 1}));
  // The next group comes from the top seat: the claimed tile first.
  scene.AddPengMeld(kMJViewLeft, Meld(kMJViewLeft, kMJViewTop, 4, 13, 22));
  EXPECT_EQ(Field(0, 13, 11, &MJTileRecord::nCode), (V{4, 13, 22}));
  // Tiles 21 apart stand the same way; next to a turned tile the step is 25. The first group ends
  // at 42, so this one starts at 42 + 25 = 67.
  EXPECT_EQ(Field(0, 13, 11, &MJTileRecord::nY), (V{67, 67 + 25, 67 + 46}));
  EXPECT_EQ(Field(0, 13, 11, &MJTileRecord::nDirection), (V{1, 2, 2}));
  // A hidden hand loses three standing tiles and shows the drawn slot.
  EXPECT_EQ(scene.CountHandRecords(kMJViewLeft), 7);
  EXPECT_TRUE(scene.H(kMJViewLeft, 7).bVisible);
  EXPECT_FALSE(scene.H(kMJViewLeft, 8).bVisible);
}

TEST_F(MeldRecords, ChiFromThePreviousSeatLiesLastAndShiftedRight) {
  scene.AddChiMeld(kMJViewRight, Meld(kMJViewRight, kMJViewTop, 5, 3, 4));
  const MJTileRecord& claimed = scene.H(kMJViewRight, 15);
  EXPECT_EQ(claimed.nCode, 5);
  EXPECT_EQ(claimed.nDirection, kMJViewTop);
  EXPECT_EQ(claimed.nX, scene.GetLaidRowLeft(kMJViewRight) + 7);
  EXPECT_EQ(claimed.nMeldKind, kMeldChi);
  // The right seat's row runs upward, so y falls: 394, 373, then 348, where the last step is 25
  // for the turned tile.
  EXPECT_EQ(Field(2, 17, 15, &MJTileRecord::nY), (V{426 - 32, 426 - 21 - 32, 426 - 42 - 36}));
}

TEST_F(MeldRecords, OwnGroupsFollowEachOtherAlongTheRow) {
  Deal(kMJViewOwn, {0, 9, 1, 10, 2, 11, 30, 31, 32, 33, 40, 41, 42});
  scene.AddPengMeld(kMJViewOwn, Meld(kMJViewOwn, kMJViewRight, 18, 0, 9));
  EXPECT_TRUE(scene.H(kMJViewOwn, 15).bClaimed);
  EXPECT_EQ(scene.H(kMJViewOwn, 15).nY, scene.GetLaidRowTop(kMJViewOwn) + 4);
  scene.AddPengMeld(kMJViewOwn, Meld(kMJViewOwn, kMJViewTop, 19, 1, 10));
  // The second group starts at record 13, although the first left record 14 unused: that place is
  // kept for a kong's fourth tile.
  EXPECT_EQ(scene.H(kMJViewOwn, 13).nX, 85);
  // The hand lost four tiles and moved one into the drawn slot.
  EXPECT_EQ(Codes(kMJViewOwn, 0), (V{2, 11, 30, 31, 32, 33, 40, 41, 42}));
}

TEST_F(MeldRecords, AFifthGroupIsRefusedAndTouchesNoRecordBelowTheMelds) {
  // The groups start at records 17, 13, 9 and 5. A fifth would start at 1, overwriting the hand
  // and running below record 0.
  for (int g = 0; g < 4; ++g) scene.AddPengMeld(kMJViewTop, Meld(kMJViewTop, kMJViewOwn, g, 10, 20));
  scene.log.clear();
  // These are copies, not references, so the later checks compare against the values from before
  // the refused kong.
  const MJTileRecord drawn = scene.H(kMJViewTop, 0);
  const MJTileRecord first = scene.H(kMJViewTop, 1);
  EXPECT_EQ(scene.FindFreeMeldGroup(kMJViewTop), -1);
  scene.AddGangMeld(kMJViewTop, Meld(kMJViewTop, kMJViewOwn, 9, 10, 20, 30));
  EXPECT_FALSE(scene.log.empty());
  EXPECT_EQ(scene.H(kMJViewTop, 1).nMeldKind, first.nMeldKind);
  EXPECT_EQ(scene.H(kMJViewTop, 1).nCode, first.nCode);
  EXPECT_EQ(scene.H(kMJViewTop, 0).nCode, drawn.nCode);
}

TEST_F(MeldRecords, AShortHiddenHandIsNeverIndexedBelowZero) {
  // One standing tile is left, while the kong takes three from the hand.
  for (int i = 2; i < 14; ++i) scene.H(kMJViewTop, i).bVisible = 0;
  scene.AddGangMeld(kMJViewTop, Meld(kMJViewTop, kMJViewOwn, 9, 10, 20, 30));
  EXPECT_FALSE(scene.log.empty());
  EXPECT_TRUE(scene.H(kMJViewTop, 0).bVisible);
  EXPECT_FALSE(scene.H(kMJViewTop, 1).bVisible);
}

TEST_F(MeldRecords, KongsLayThreeAndPutTheFourthOnTheMiddle) {
  Deal(kMJViewOwn, {5, 14, 23, 40, 41});
  scene.H(kMJViewOwn, 0) = scene.H(kMJViewOwn, 1);
  // A reference, so the check for 60 below reads the slot after the kong has refilled it.
  MJTileRecord& drawn = scene.H(kMJViewOwn, 0);
  drawn.nCode = 32;  // the tile drawn before a concealed kong
  MJMeldFields meld = Meld(kMJViewOwn, kMJViewOwn, 32, 5, 14, 23);
  scene.AddConcealedGang(kMJViewOwn, meld);
  EXPECT_EQ(Field(3, 17, 14, &MJTileRecord::nFace), (V{0, 0, 0, 1}));
  EXPECT_EQ(Field(3, 17, 14, &MJTileRecord::nMeldKind), (V{2, 2, 2, 2}));
  // The fourth tile shares its x with record 16, the middle of the three, and lies 11 higher.
  EXPECT_EQ(scene.H(kMJViewOwn, 14).nX, scene.H(kMJViewOwn, 16).nX);
  EXPECT_EQ(scene.H(kMJViewOwn, 14).nY, scene.H(kMJViewOwn, 16).nY - 11);
  EXPECT_EQ(drawn.nCode, 60);  // the replacement
  EXPECT_EQ(Codes(kMJViewOwn, 1), (V{40, 41}));

  // Another seat's concealed kong shows its top as the game info says,
  // with the top record first on the top seat.
  info.SetWord(29, 0);
  scene.AddConcealedGang(kMJViewTop, Meld(kMJViewTop, kMJViewTop, 7, 7, 7, 7));
  EXPECT_EQ(scene.H(kMJViewTop, 17).nFace, kFaceDown);
  // Here record 17 is the raised one, so the middle of the laid three is record 15.
  EXPECT_EQ(scene.H(kMJViewTop, 17).nY, scene.H(kMJViewTop, 15).nY - 11);
}

TEST_F(MeldRecords, AddedKongGrowsTheMatchingGroupOnly) {
  scene.AddPengMeld(kMJViewTop, Meld(kMJViewTop, kMJViewOwn, 3, 12, 21));
  scene.AddTileToMeld(kMJViewTop, Meld(kMJViewTop, kMJViewTop, 40, -1, -1));
  EXPECT_FALSE(scene.H(kMJViewTop, 14).bVisible);
  // Codes 9 apart within a suit share a face: 30 matches the pong 3, 12, 21, but 40 above does
  // not.
  scene.AddTileToMeld(kMJViewTop, Meld(kMJViewTop, kMJViewTop, 30, -1, -1));
  const MJTileRecord& added = scene.H(kMJViewTop, 14);
  EXPECT_TRUE(added.bVisible);
  EXPECT_EQ(added.nCode, 30);
  EXPECT_EQ(added.nX, scene.H(kMJViewTop, 16).nX);
  EXPECT_EQ(added.nLayer, scene.H(kMJViewTop, 16).nLayer + 1);
  EXPECT_EQ(Field(1, 17, 14, &MJTileRecord::nMeldKind), (V{2, 2, 2, 2}));
}

TEST_F(MeldRecords, MeldsFromASelfSourceOrABadChairAreRefused) {
  scene.AddPengMeld(kMJViewLeft, Meld(kMJViewLeft, kMJViewLeft, 3, 12, 21));
  MJMeldFields bad = Meld(kMJViewLeft, kMJViewOwn, 3, 12, 21);
  bad.nSourceChair = 7;
  scene.AddChiMeld(kMJViewLeft, bad);
  // One log entry for each refusal: the seat naming itself as giver, then chair 7.
  EXPECT_EQ(scene.log.size(), 2u);
  EXPECT_FALSE(scene.H(kMJViewLeft, 17).bVisible);
}

TEST_F(MeldRecords, ParsingNeedsTheWholeRecord) {
  std::vector<uint8_t> body(44, 0);
  StoreLe32(body.data() + 16, 2);
  StoreLe32(body.data() + 20, 77);
  StoreLe32(body.data() + 40, 99);
  MJMeldFields m;
  ASSERT_TRUE(MJMeldFields::Parse(body, m));
  EXPECT_EQ(m.nSourceChair, 2);
  EXPECT_EQ(m.nClaimed, 77);
  EXPECT_EQ(m.nReplacement, 99);
  // One byte short of 44 would cut the replacement, which fills bytes 40 to 43.
  EXPECT_FALSE(MJMeldFields::Parse(std::span(body).first(43), m));
}

TEST_F(MeldRecords, RebuildFromInfoClampsCountsAndSkipsBadEntries) {
  app.chair = 0;
  // Chair 2 (top) has one pong from chair 0 and a count far past the list.
  info.SetEx(168 * 2 + 0, 3);
  info.SetEx(168 * 2 + 4, 12);
  info.SetEx(168 * 2 + 8, 21);
  info.SetEx(168 * 2 + 16, 0);
  info.SetEx(672 + 4 * 2, 1);
  // Each chair has 168 bytes of entries, so the four counts follow at 672, and chair 2's is at
  // 680. The next block lies 688 further on, which puts this count at 1364.
  info.SetEx(688 + 672 + 4 * 1, 99);  // chows of chair 1: nonsense count
  scene.RebuildMeldsFromInfo();
  EXPECT_EQ(scene.H(kMJViewTop, 17).nMeldKind, kMeldPeng);
  // From the seat opposite the top seat: the claimed tile in the middle.
  EXPECT_EQ(Field(1, 17, 15, &MJTileRecord::nCode), (V{3, 21, 12}));
  EXPECT_FALSE(scene.log.empty());
}

}  // namespace
}  // namespace mj_test
