/*
 * Checks how the scene keeps each seat's tiles in numbered records while they are sorted, drawn,
 * taken, dragged, revealed and refilled. Record 0 is the place of a freshly drawn tile and the
 * standing row starts at record 1; in the own hand higher numbers lie further left. Tests usually
 * deal codes into the row, call one scene operation and read the codes back in record order. The
 * fixture sets a wild tile and the joker rule first, and the sorting and drawing results depend on
 * both.
 */
#include <gtest/gtest.h>

#include "mjrules/rule_flags.h"
#include "tests/mjtable/support/record_scene.h"

namespace mj_test {
namespace {

using Codes_ = std::vector<int32_t>;

class HandRecords : public RecordSceneTest {
 protected:
  void SetUp() override {
    RecordSceneTest::SetUp();
    // The wild tile is given by one code but covers its copies as well: 115 and 122 are treated as
    // wild in the tests below.
    info.SetWord(34, 108);  // the east wind is wild
    scene.rule_flags = MJ_RULE_JOKERS;
  }
  // Sorts the own standing records from record 1.
  Codes_ Sorted(Codes_ codes) {
    // The range starts at record 1, so the drawn tile's place takes no part in the sort.
    Deal(kMJViewOwn, codes);
    scene.SortHandRange(kMJViewOwn, 1, int(codes.size()));
    return Codes(kMJViewOwn);
  }
};

// Copies of a tile have different codes but one index, as 2 and 11 both have index 3. Equal
// indexes keep the order they were dealt in, so 2 stays ahead of 11.
TEST_F(HandRecords, SortPutsHighIndexFirstWildTilesAfterAndUnknownLast) {
  // Indexes 11, 3, 25, a wild tile and 3 again.
  EXPECT_EQ(Sorted({36, 2, 76, 115, 11}), (Codes_{76, 36, 2, 11, 115}));
  // Two wild tiles keep the order they were met in; unknown faces go last.
  EXPECT_EQ(Sorted({122, 200, 5, 108}), (Codes_{5, 122, 108, 200}));
  // With field 30 set a wild tile sorts by its index like any other.
  info.SetWord(30, 1);
  // Tile 115 now comes first because its index is above the 25 of tile 76.
  EXPECT_EQ(Sorted({36, 2, 76, 115, 11}), (Codes_{115, 76, 36, 2, 11}));
}

// Places are measured inside the hand's own area. On the wide screen record 1 lies at 768 - 12 -
// 108 = 648 and record 0 at 714, which is one 54-pixel tile plus a 12-pixel gap to its right. The
// left hand runs downwards, so its places are checked in y.
TEST_F(HandRecords, RestingPlacesOfTheOwnAndLeftHands) {
  EXPECT_EQ(scene.GetHandAreaLength(kMJViewOwn), 768);
  EXPECT_EQ(scene.GetHandAreaLength(kMJViewLeft), 426);
  EXPECT_EQ(scene.H(kMJViewOwn, 1).nX, 768 - 12 - 2 * 54);
  EXPECT_EQ(scene.H(kMJViewOwn, 0).nX, 768 - 12 - 54 + 12);
  EXPECT_EQ(scene.H(kMJViewLeft, 1).nY, 426 - 12 - 2 * 26 - 23);
  EXPECT_EQ(scene.H(kMJViewOwn, 5).nLayer, 2795);
  EXPECT_EQ(scene.H(kMJViewTop, 5).nLayer, 2405);
  RECT own = scene.GetHandAreaRect(kMJViewOwn);
  EXPECT_EQ((std::vector<LONG>{own.left, own.top, own.right, own.bottom}), (std::vector<LONG>{128, 677, 896, 764}));
  // The area must be asked for again after a change of screen: it shrinks from 768 by 87 to 600 by
  // 70.
  UseScreen(800, 600);
  own = scene.GetHandAreaRect(kMJViewOwn);
  EXPECT_EQ((std::vector<LONG>{own.left, own.top, own.right, own.bottom}), (std::vector<LONG>{100, 520, 700, 590}));
}

TEST_F(HandRecords, DrawnTileJoinsAfterEqualIndexAndBeforeWildTiles) {
  Deal(kMJViewOwn, {76, 36, 11, 115});
  // Puts a visible standing tile into record 0, as a draw would, and lets the scene move it into
  // the row.
  auto draw = [&](int32_t code) {
    MJTileRecord& d = scene.H(kMJViewOwn, 0);
    d.nCode = code;
    d.bVisible = d.bStanding = 1;
    scene.InsertDrawnTile(kMJViewOwn);
  };
  // Its index is 1, so it goes behind the 11 but still ahead of the wild 115. Record 0 is then
  // hidden and its code reset, leaving the place free for the next draw.
  draw(0);  // lower than every standing tile
  EXPECT_EQ(Codes(kMJViewOwn, 0), (Codes_{76, 36, 11, 0, 115}));
  EXPECT_FALSE(scene.H(kMJViewOwn, 0).bVisible);
  EXPECT_EQ(scene.H(kMJViewOwn, 0).nCode, kMJUnknownTile);
  draw(20);  // index 3, after the 11 (index 3) already there
  EXPECT_EQ(Codes(kMJViewOwn), (Codes_{76, 36, 11, 20, 0, 115}));
  draw(122);  // a wild tile goes to the end with the new-tile mark
  EXPECT_EQ(Codes(kMJViewOwn), (Codes_{76, 36, 11, 20, 0, 115, 122}));
  EXPECT_TRUE(scene.H(kMJViewOwn, 7).bNewTile);
}

// Taking 36 out of record 2 moves the later records down by one with their flags, and the last
// record used, 4, is hidden.
TEST_F(HandRecords, TakingATileClosesTheRow) {
  Deal(kMJViewOwn, {76, 36, 11, 0});
  scene.H(kMJViewOwn, 2).bLocked = 0;
  scene.H(kMJViewOwn, 3).bLocked = 1;
  scene.TakeTileFromHand(kMJViewOwn, 36);
  EXPECT_EQ(Codes(kMJViewOwn), (Codes_{76, 11, 0}));
  EXPECT_TRUE(scene.H(kMJViewOwn, 2).bLocked);  // the lock moved with its tile
  EXPECT_FALSE(scene.H(kMJViewOwn, 4).bVisible);

  scene.TakeTileFromHand(kMJViewOwn, 99);  // held by no record
  EXPECT_EQ(Codes(kMJViewOwn), (Codes_{76, 11, 0}));

  // A code held only by a meld record loses its mark and stays.
  MJTileRecord& meld = scene.H(kMJViewOwn, 17);
  meld.nCode = 50;
  meld.bVisible = meld.bSelected = 1;
  meld.bStanding = 0;
  scene.TakeTileFromHand(kMJViewOwn, 50);
  EXPECT_FALSE(meld.bSelected);
  EXPECT_TRUE(meld.bVisible);
}

// Record i holds code 14 - i, so an expected row shows directly which tile moved and which ones
// shifted.
class DropCase : public HandRecords {
 protected:
  void SetUp() override {
    HandRecords::SetUp();
    Deal(kMJViewOwn, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
  }
  // The drag remembers the code as well as the record number, which lets the drop notice that the
  // record has changed since.
  void Drag(int index) {
    scene.DragState() = {1, index, scene.H(kMJViewOwn, index).nCode, 0};
  }
};

// Code 12 leaves record 2, records 3 to 13 move down by one, and it lands in record 13. A
// completed drop updates the own hand once and clears the drag.
TEST_F(DropCase, DropOntoNoTileMovesToTheLeftEnd) {
  ASSERT_EQ(scene.CountHandRecords(kMJViewOwn), 13);
  Drag(2);
  scene.DropHandTile(-1);
  EXPECT_EQ(Codes(kMJViewOwn), (Codes_{13, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 12}));
  EXPECT_EQ(scene.updates, (std::vector<int>{kMJViewOwn}));
  EXPECT_EQ(scene.DragState().bDragging, 0);
  EXPECT_EQ(scene.DragState().nIndex, -1);
}

// Code 9 goes from record 5 to record 1, and the four tiles before it move up by one. Record 0
// stays empty.
TEST_F(DropCase, DropOntoTheEmptyDrawnSlotLandsOnRecordOne) {
  Drag(5);
  scene.DropHandTile(0);
  EXPECT_EQ(Codes(kMJViewOwn), (Codes_{9, 13, 12, 11, 10, 8, 7, 6, 5, 4, 3, 2, 1}));
}

// Three refusals in turn: the same record, a code that no longer matches, and a locked tile. A
// refused drop keeps the drag, so the later steps reuse it.
TEST_F(DropCase, StaleOrSelfDropsSnapBackAndChangeNothing) {
  const Codes_ before = Codes(kMJViewOwn);
  Drag(4);
  scene.DropHandTile(4);  // onto itself: the drag stays as it was
  EXPECT_EQ(scene.DragState().nIndex, 4);
  scene.DragState().nCode = 99;  // the record changed under the drag
  scene.DropHandTile(7);
  scene.H(kMJViewOwn, 4).bLocked = 1;
  // Record 4 really holds 10, so with the code matching again the lock is the one reason left to
  // refuse.
  scene.DragState().nCode = 10;
  scene.DropHandTile(7);
  EXPECT_EQ(scene.snap_backs, 3);
  EXPECT_EQ(Codes(kMJViewOwn), before);
  EXPECT_TRUE(scene.updates.empty());
}

// A tile covers 54 columns and 87 rows, so x + 53 and y 86 still hit while y 87 misses. With three
// tiles the row ends at x 540, and a point at x 0 finds none.
TEST_F(HandRecords, DropSlotFindsTheColumnUnderThePoint) {
  Deal(kMJViewOwn, {1, 2, 3});
  const MJTileRecord& r2 = scene.H(kMJViewOwn, 2);
  EXPECT_EQ(scene.DropSlotAtPoint(r2.nX, 0), 2);
  EXPECT_EQ(scene.DropSlotAtPoint(r2.nX + 53, 86), 2);
  EXPECT_EQ(scene.DropSlotAtPoint(r2.nX, 87), -1);
  EXPECT_EQ(scene.DropSlotAtPoint(0, 10), -1);
}

// Codes 0, 9, 18 and 27 are the four copies of one tile. The two single tiles after them get
// locked.
TEST_F(HandRecords, KongChoiceUnlocksOnlyFourOfAKind) {
  Deal(kMJViewOwn, {0, 9, 18, 27, 1, 2});
  scene.LockForKongChoice();
  for (int i = 1; i <= 4; ++i) EXPECT_FALSE(scene.H(kMJViewOwn, i).bLocked) << i;
  EXPECT_TRUE(scene.H(kMJViewOwn, 5).bLocked);
  EXPECT_TRUE(scene.HasLockedOwnTile());
  scene.ResetHandSelection();
  EXPECT_FALSE(scene.HasLockedOwnTile());
}

TEST_F(HandRecords, RevealLaysTheHandSortedFaceUp) {
  MJTileList list;
  scene.ClearTileList(list);
  scene.RebuildHand(kMJViewTop, list);  // nothing to show: nothing changes
  EXPECT_FALSE(scene.H(kMJViewTop, 1).bVisible);
  list[0] = 5;
  list[3] = 40;
  // The gap in the list is skipped and the tiles are sorted, so 40, with the higher index, takes
  // record 0 and 5 follows. This variant fills record 0 too.
  scene.RebuildHandFrom0(kMJViewTop, list);
  EXPECT_EQ(scene.H(kMJViewTop, 0).nCode, 40);
  EXPECT_TRUE(scene.H(kMJViewTop, 0).bVisible);
  EXPECT_FALSE(scene.H(kMJViewTop, 0).bStanding);
  EXPECT_EQ(scene.H(kMJViewTop, 1).nCode, 5);
  EXPECT_EQ(scene.H(kMJViewTop, 1).nFace, kFaceUp);
  EXPECT_EQ(scene.H(kMJViewTop, 1).nDirection, kMJViewOwn);
}

// A count of 40 exceeds the 32 entries filled here, yet just the 13 real tiles appear and one line
// is logged. A negative count shows no tiles.
TEST_F(HandRecords, RefillClampsAHandCountFromTheInfo) {
  for (int i = 0; i < 32; ++i) info.own_tiles[size_t(i)] = i < 13 ? i : -1;
  info.chair_values[0] = 40;
  scene.RefillHandsFromInfo(0);
  EXPECT_EQ(Codes(kMJViewOwn).size(), 13u);
  EXPECT_FALSE(scene.H(kMJViewOwn, 14).bVisible);
  EXPECT_EQ(scene.log.size(), 1u);
  info.chair_values[0] = -3;
  scene.ResetHands();
  scene.RefillHandsFromInfo(0);
  EXPECT_TRUE(Codes(kMJViewOwn).empty());
}

TEST_F(HandRecords, SetHandCodesSkipsListHolesAsHiddenRecords) {
  MJTileList list;
  scene.ClearTileList(list);
  // Three records start visible so that hiding can be seen: the hole in the list uses up no
  // record, 8 moves to record 2, and the leftover record 3 is hidden.
  for (int i = 1; i <= 3; ++i) scene.H(kMJViewRight, i).bVisible = 1;
  list[0] = 7;
  list[2] = 8;
  scene.SetHandCodes(kMJViewRight, list);
  EXPECT_EQ(scene.H(kMJViewRight, 1).nCode, 7);
  EXPECT_EQ(scene.H(kMJViewRight, 2).nCode, 8);
  EXPECT_TRUE(scene.H(kMJViewRight, 2).bVisible);
  EXPECT_FALSE(scene.H(kMJViewRight, 3).bVisible);
}

}  // namespace
}  // namespace mj_test
