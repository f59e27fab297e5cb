/*
 * Pins the arithmetic on tile codes with tables of known results, then the scene functions that
 * look up tile records and place the seat label and dice boxes. The code tests call mj_tiles
 * directly and need no scene. The lookup and box tests run on RecordSceneTest, whose expected
 * numbers depend on the screen size in force.
 */
#include <gtest/gtest.h>

#include "mjtable/scene/tile_codes.h"
#include "tests/mjtable/support/record_scene.h"

namespace mj_test {
namespace {

TEST(TileCodes, ShapeValueIndexAndCellOfEveryRange) {
  struct Case {
    int32_t code, shape, value, index, cell;
  };
  // The rows sit at both ends of each range. Copies of a suit's faces repeat every 9 codes, so 107
  // is 72 + 35, and 35 % 9 = 8 gives value 9. The index is shape * 10 + value, here 29. Codes 148
  // and 151 differ in value but share cell 46.
  const Case cases[] = {
      {0, 0, 1, 1, 0},       {35, 0, 9, 9, 8},      {36, 1, 1, 11, 9},    {107, 2, 9, 29, 26},
      {108, 3, 1, 31, 27},   {135, 3, 7, 37, 33},   {136, 4, 1, 41, 34},  {143, 4, 8, 48, 41},
      {144, 5, 1, 51, 42},   {147, 5, 4, 54, 45},   {148, 5, 5, 55, 46},  {151, 5, 8, 58, 46},
      {200, -1, 0, -10, 46}, {152, -1, 0, -10, 0},  {-1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mj_tiles::Shape(c.code), c.shape) << c.code;
    EXPECT_EQ(mj_tiles::Value(c.code), c.value) << c.code;
    EXPECT_EQ(mj_tiles::Index(c.code), c.index) << c.code;
    EXPECT_EQ(mj_tiles::ImageCell(c.code), c.cell) << c.code;
  }
}

TEST(TileCodes, FourCodesOfAFaceAndTheOtherCopies) {
  // The step between copies depends on the range: 7 from 108 on, 9 in the suits. Whichever copy is
  // passed in, the result starts at the lowest code.
  int32_t same[4];
  mj_tiles::SameFaceCodes(122, same);
  EXPECT_EQ((std::vector<int32_t>(same, same + 4)), (std::vector<int32_t>{108, 115, 122, 129}));
  mj_tiles::SameFaceCodes(18, same);
  EXPECT_EQ((std::vector<int32_t>(same, same + 4)), (std::vector<int32_t>{0, 9, 18, 27}));
  // A flower has one copy: the others stay empty rather than undefined.
  mj_tiles::SameFaceCodes(140, same);
  EXPECT_EQ((std::vector<int32_t>(same, same + 4)), (std::vector<int32_t>{140, -1, -1, -1}));

  MJTileList list;
  mj_tiles::ClearList(list);
  list[0] = 5;
  // Code 14 has the copies 5, 23 and 32. The 5 is appended although slot 0 already holds one, so
  // the list may contain duplicates.
  EXPECT_EQ(mj_tiles::AppendOtherCopies(14, list), 3);
  EXPECT_EQ((std::vector<int32_t>(list, list + 4)), (std::vector<int32_t>{5, 5, 23, 32}));
  EXPECT_EQ(mj_tiles::AppendOtherCopies(140, list), 0);
}

// Empty slots may lie between used ones, so counting has to look at the whole list. Removal leaves
// the 7 in slot 5 instead of closing the gap.
TEST(TileCodes, ListsCountPastHolesAndRemoveEveryCopy) {
  MJTileList list;
  mj_tiles::ClearList(list);
  list[0] = 3;
  list[5] = 7;
  list[31] = 3;
  EXPECT_EQ(mj_tiles::CountList(list), 3);
  mj_tiles::RemoveFromList(list, 3);
  EXPECT_EQ(mj_tiles::CountList(list), 1);
  EXPECT_EQ(list[5], 7);
}

TEST_F(RecordSceneTest, RecordLookupRefusesUnknownKindsAndOutOfRangeIndexes) {
  EXPECT_NE(scene.GetTileRecord(kAreaWall, 99, 167), nullptr);  // the wall ignores the seat
  EXPECT_EQ(scene.GetTileRecord(kAreaWall, 0, 168), nullptr);
  EXPECT_EQ(scene.GetTileRecord(kAreaHandStanding, 4, 0), nullptr);
  EXPECT_EQ(scene.GetTileRecord(kAreaHandLaid, 3, 32), nullptr);
  EXPECT_EQ(scene.GetTileRecord(kAreaDiscards, 0, 36), nullptr);
  EXPECT_EQ(scene.GetTileRecord(kAreaThrownMark, 2, 1), nullptr);
  EXPECT_EQ(scene.GetTileRecord(7, 0, 0), nullptr);
  EXPECT_EQ(scene.GetTileRecord(kAreaFlowers, -1, 0), nullptr);
}

// At 1024 x 768 the box is 212 x 120 around (512, 354), 30 above the middle. At 800 x 600 it keeps
// its size but is lifted by 10.
TEST_F(RecordSceneTest, SeatLabelBoxIsCentredAndLifted) {
  RECT r = scene.GetSeatLabelRect();
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{406, 294, 618, 414}));
  UseScreen(800, 600);
  r = scene.GetSeatLabelRect();
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{294, 230, 506, 350}));
  const RECT dice = scene.GetDiceRect();
  EXPECT_EQ((std::vector<LONG>{dice.left, dice.top, dice.right, dice.bottom}),
            (std::vector<LONG>{294, 241, 506, 340}));
}

}  // namespace
}  // namespace mj_test
