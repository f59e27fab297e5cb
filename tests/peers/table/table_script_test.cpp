// Scripts for the seat table: the directives give their fields, bad lines
// are refused with their line number, and a planned wall deals the named
// tiles to the named chairs and draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "peers/gameserver/table/seeded_random.h"
#include "peers/gameserver/table/table_moves.h"
#include "peers/gameserver/table/table_script.h"

using gameserver::ParseTableScript;

namespace {

// Fills one hand with each directive and adds a second, nearly empty one, to show that directives
// belong to the latest "hand" line. Comments are skipped both on a line of their own and after a
// directive.
TEST(TableScript, DirectivesGiveTheirFields) {
  std::string error;
  auto script = ParseTableScript(
      "# two hands\n"
      "hand\n"
      "dice 3 4   # a comment after a line\n"
      "banker 2\n"
      "chair 1 5 6 7\n"
      "draws 8 9\n"
      "replacements 10\n"
      "wild 114\n"
      "notify 201210 0aff\n"
      "hand\n"
      "chair 0 5\n",
      error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->hands.size(), 2u);
  const auto& first = script->hands[0];
  EXPECT_EQ(first.die1, 3);
  EXPECT_EQ(first.die2, 4);
  EXPECT_EQ(first.banker, 2);
  EXPECT_EQ(first.hands[1], (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(first.draws, (std::vector<int32_t>{8, 9}));
  EXPECT_EQ(first.replacements, (std::vector<int32_t>{10}));
  EXPECT_EQ(first.wild, 114);
  ASSERT_EQ(first.notices.size(), 1u);
  EXPECT_EQ(first.notices[0].code, 201210u);
  // Each pair of hex digits makes one byte, so "0aff" gives two; an odd number of digits is
  // refused in the next test.
  EXPECT_EQ(first.notices[0].body, (std::vector<uint8_t>{0x0a, 0xff}));
  // Tile 5 is also in the first hand. The rule against naming a tile twice holds within one hand
  // only.
  EXPECT_EQ(script->hands[1].hands[0], (std::vector<int32_t>{5})) << "a tile may come back in another hand";
}

TEST(TableScript, BadLinesAreRefusedByNumber) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"dice 1 2\n", "line 1"},                 // before any hand
      {"hand\ndice 0 7\n", "line 2"},           // dice out of 1-6
      {"hand\nchair 4 1\n", "line 2"},          // no such chair
      {"hand\nchair 0 136\n", "line 2"},        // no such tile
      {"hand\nchair 0 1\ndraws 1\n", "line 3"}, // a tile named twice
      {"hand\nwild 1 2\n", "line 2"},
      {"hand\nnotify 5 abc\n", "line 2"},       // odd hex
      {"hand\nnotify 5 zz\n", "line 2"},
      {"hand\nbanker -1\n", "line 2"},
      {"hand\nfly away\n", "line 2"},
      {"hand extra\n", "line 1"},
      {"hand\nchair 0 1x\n", "line 2"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseTableScript(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.line), std::string::npos) << c.text << " gave: " << error;
  }
}

// A table dealt from the planned wall holds what the script names.
TEST(TableScript, PlannedWallDealsTheNamedTiles) {
  std::string error;
  auto script = ParseTableScript("hand\ndice 6 6\nchair 0 0 9 18 27\nchair 3 100 101\ndraws 50 51 52\nwild 114\n",
                                 error);
  ASSERT_TRUE(script) << error;
  std::vector<int32_t> base(136);
  // Filling from the back gives 135 down to 0: each tile id once, with the low ids that chair 0
  // asks for at the far end.
  std::iota(base.rbegin(), base.rend(), 0);
  // The script names no banker, so the same plan is tried with each chair as banker; the named
  // tiles must reach their chairs every time.
  for (int32_t banker = 0; banker < 4; ++banker) {
    auto wall = gameserver::PlanScriptedWall(script->hands[0], banker, base, error);
    ASSERT_TRUE(wall) << error;
    // Sorted as a copy, since the wall's own order is what gets dealt. If position i holds i for
    // all 136, no tile was lost or doubled while the named ones were placed.
    std::vector<int32_t> sorted = *wall;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < 136; ++i) ASSERT_EQ(sorted[size_t(i)], i) << "the wall is no permutation";

    CQorvTableRule table;
    auto random = std::make_unique<gameserver::SeededTableRandom>(1);
    // The dice match the script's "dice 6 6" and the value armed next is the banker the wall was
    // planned for. With other values the deal could start elsewhere and the named tiles miss their
    // chairs. Arming comes before SetRandom, because the move leaves this pointer null.
    random->Arm(*wall, 6, 6);
    random->ArmValue(banker);
    table.SetRandom(std::move(random));
    table.SetClock(std::make_unique<ManualTableClock>());
    table.SetLogSink([](const std::string&) {});
    gameserver::SeatStandIns(table);
    ASSERT_TRUE(gameserver::DealHand(table, {}));
    ASSERT_EQ(table.GetBanker(), banker);
    for (int32_t id : {0, 9, 18, 27}) EXPECT_TRUE(table.IsHeldBy(0, id)) << "banker " << banker << ", tile " << id;
    for (int32_t id : {100, 101}) EXPECT_TRUE(table.IsHeldBy(3, id)) << "banker " << banker << ", tile " << id;
    EXPECT_EQ(table.GetJokerId(), 114);
    const int32_t drawer = table.GetCurrentChair();
    // DrawTile gives a place in the wall, which GetWallTileId turns into a tile id. The three
    // draws must come in the script's order, right after the deal.
    for (int32_t id : {50, 51, 52}) EXPECT_EQ(table.GetWallTileId(table.DrawTile(drawer)), id);
  }
}

// The parser takes a chair line of fifteen tiles, as each is valid and named once; it is the
// planner that knows how many a chair is dealt and refuses.
TEST(TableScript, AHandAskingMoreThanTheDealIsRefused) {
  std::string error;
  std::string line = "hand\nchair 1";
  for (int32_t id = 0; id < 15; ++id) line += " " + std::to_string(id);
  auto script = ParseTableScript(line, error);
  ASSERT_TRUE(script) << error;
  std::vector<int32_t> base(136);
  std::iota(base.begin(), base.end(), 0);
  EXPECT_FALSE(gameserver::PlanScriptedWall(script->hands[0], 0, base, error));
  // The message must name the chair that asked for too much, so that a script's writer can find
  // the line.
  EXPECT_NE(error.find("chair 1"), std::string::npos) << error;
}

}  // namespace
