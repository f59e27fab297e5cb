// Chairs to view positions and back, for every own chair, with three and
// four players; the step and neighbour arithmetic around them.
#include <gtest/gtest.h>

#include "mjtable/seat_map.h"
#include "mjtable/support/fake_mj_app.h"

namespace {

// Checks the seat map against hand-written tables. Each test picks the player count and own chair
// through the fixture's Use, then queries the one shared map, so an expectation holds for the
// latest Use call. The case rows are read both ways, chair to view and view back to chair.
struct SeatCase {
  int players;
  int own;
  int view_of_chair[4];  // -1: the chair has no seat on the screen
};

// 3 bottom (own), 0 left (next chair), 1 top (opposite), 2 right (previous).
const SeatCase kSeatCases[] = {
    {4, 0, {3, 0, 1, 2}},  {4, 1, {2, 3, 0, 1}},  {4, 2, {1, 2, 3, 0}},  {4, 3, {0, 1, 2, 3}},
    {3, 0, {3, 0, 2, -1}}, {3, 1, {2, 3, 0, -1}}, {3, 2, {0, 2, 3, -1}},
};

class SeatMapTest : public ::testing::Test {
 protected:
  void Use(int players, int own) {
    app.chair = own;
    map.SetApp(&app);
    map.SetPlayerCount(players);
  }
  // Declared before the map, so it is destroyed after the map that was given its address.
  mj_test::FakeMJApp app;
  CMJSeatMap map;
};

TEST_F(SeatMapTest, ChairsMapToViewPositionsAndBack) {
  for (const SeatCase& c : kSeatCases) {
    Use(c.players, c.own);
    SCOPED_TRACE(testing::Message() << c.players << " players, own chair " << c.own);
    for (int chair = 0; chair < 4; ++chair) {
      const int view = c.view_of_chair[chair];
      EXPECT_EQ(map.ChairToViewPos(chair), view) << "chair " << chair;
      if (view >= 0) {
        EXPECT_EQ(map.ViewPosToChair(view), chair) << "view " << view;
      }
    }
    // The loop never asks for the top view with three players, as no chair maps there; this line
    // covers that empty seat.
    EXPECT_EQ(map.ViewPosToChair(kMJViewTop), c.players == 3 ? -1 : (c.own + 2) % 4);
  }
}

TEST_F(SeatMapTest, OutOfRangeChairsAndViewsHaveNoSeat) {
  Use(4, 2);
  // Wrapping alone would seat chair 4 at view (4 + 3 - 2) % 4 = 1, so the range must be checked
  // too.
  for (int chair : {-1, 4, 5, 1000}) EXPECT_EQ(map.ChairToViewPos(chair), -1) << chair;
  for (int view : {-1, 4, 7}) EXPECT_EQ(map.ViewPosToChair(view), -1) << view;
}

TEST_F(SeatMapTest, PlayMovesFromChairToTheNextLowerAndOnScreenClockwiseFromTheOwnSeat) {
  for (int own = 0; own < 4; ++own) {
    Use(4, own);
    // Adding 3 modulo 4 steps back one without going negative: for own chair 0, chair 3 is at view
    // 2, and (3 + 3) % 4 = 2.
    for (int chair = 0; chair < 4; ++chair)
      EXPECT_EQ(map.ChairToViewPos((chair + 3) % 4), (map.ChairToViewPos(chair) + 3) % 4);
  }
}

TEST_F(SeatMapTest, StepsAroundViewPositionsSkipTheEmptyTopSeatWithThreePlayers) {
  // The results are view positions, despite the methods' names: view 3 is own chair 0, and the
  // step after it gives 0, not chair 1.
  struct Step { int players, view, after, before; };
  const Step steps[] = {
      {4, 3, 0, 2}, {4, 0, 1, 3}, {4, 1, 2, 0}, {4, 2, 3, 1},
      {3, 3, 0, 2}, {3, 0, 2, 3}, {3, 2, 3, 0},
  };
  for (const Step& s : steps) {
    Use(s.players, 0);
    EXPECT_EQ(map.ChairAfter(s.view), s.after) << s.players << " players, view " << s.view;
    EXPECT_EQ(map.ChairBefore(s.view), s.before) << s.players << " players, view " << s.view;
  }
}

TEST_F(SeatMapTest, NeighbourChairsFollowThePlayerCount) {
  const int four[4][2] = {{1, 3}, {0, 2}, {1, 3}, {0, 2}};
  // Also views: 3 appears although three players' chairs end at 2. Row 1, the empty top, still
  // yields 0 and 2.
  const int three[4][2] = {{2, 3}, {0, 2}, {0, 3}, {0, 2}};
  int a = 9, b = 9;
  for (int chair = 0; chair < 4; ++chair) {
    Use(4, 0);
    map.GetNeighbourChairs(chair, a, b);
    EXPECT_EQ(a, four[chair][0]);
    EXPECT_EQ(b, four[chair][1]);
    Use(3, 0);
    map.GetNeighbourChairs(chair, a, b);
    EXPECT_EQ(a, three[chair][0]);
    EXPECT_EQ(b, three[chair][1]);
  }
  Use(2, 0);
  map.GetNeighbourChairs(0, a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);

  // Resetting to 9, which is no seat, shows whether the call left the output untouched.
  a = b = 9;
  map.GetNeighbourChairsEx(kMJViewOwn, a, b);  // the own seat is nobody's opponent pair
  EXPECT_EQ(a, 9);
  map.GetNeighbourChairsEx(kMJViewTop, a, b);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 2);
}

TEST_F(SeatMapTest, NextAndPreviousChairWrapAtThePlayerCount) {
  Use(3, 0);
  EXPECT_EQ(map.NextChair(2), 0);
  EXPECT_EQ(map.PrevChair(0), 2);
  // Opposite wraps at four even with three players: (3 + 2) % 4 = 1.
  EXPECT_EQ(map.OppositeChair(3), 1);
  Use(4, 0);
  EXPECT_EQ(map.NextChair(3), 0);
  EXPECT_EQ(map.PrevChair(0), 3);
}

}  // namespace
