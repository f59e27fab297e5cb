// The game requests as the server reads them off the wire: sound bodies
// give their fields; short bodies, chairs and tiles out of range and throw
// counts past the record are refused.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "peers/gameserver/table/game_requests.h"
#include "platform/core/le_bytes.h"

using gameserver::GameRequest;
using gameserver::ParseGameRequest;
namespace code = gameserver::game_code;

namespace {

// A body of `size` bytes: the head {user 7001, room 3, table 12, chair 2},
// then words at the given offsets.
std::vector<uint8_t> Body(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words) {
  // Words a test doesn't name stay zero, so a case lists only the fields it cares about. The size
  // must be at least 16, since the head is always written.
  std::vector<uint8_t> b(size, 0);
  for (auto [at, v] : std::initializer_list<std::pair<size_t, int32_t>>{{0, 7001}, {4, 3}, {8, 12}, {12, 2}})
    StoreLe32(b.data() + at, uint32_t(v));
  // Written after the head, so a case can overwrite a head field: {12, 4} turns chair 2 into chair
  // 4.
  for (auto [at, v] : words) StoreLe32(b.data() + at, uint32_t(v));
  return b;
}

TEST(GameRequests, SoundBodiesGiveTheirFields) {
  auto pong = ParseGameRequest(code::kPengClaim, Body(64, {{16, 1}, {20, 49}, {24, 40}, {28, 58}, {32, -1}}));
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->head.userId, 7001u);
  EXPECT_EQ(pong->head.table, 12);
  EXPECT_EQ(pong->head.chair, 2);
  EXPECT_EQ(pong->source, 1);
  EXPECT_EQ(pong->tile, 49);
  // The three own tiles stand at offsets 24, 28 and 32. A -1 is accepted in the third, while a
  // pong with -1 in the first two is refused below.
  EXPECT_EQ(pong->own, (std::array<int32_t, 3>{40, 58, -1}));

  auto kong = ParseGameRequest(code::kGangClaim, Body(64, {{16, 0}, {20, 117}, {24, 110}, {28, 124}, {32, 131}, {36, 2}}));
  ASSERT_TRUE(kong);
  EXPECT_EQ(kong->kind, 2);

  // The count stands at offset 100 and the tiles follow from 104, four bytes each: two tiles end
  // at 104 + 8 = 112, exactly the body's size. Tile 135 is the highest id accepted, as 136 is
  // refused below.
  auto throw_two = ParseGameRequest(code::kThrow, Body(112, {{20, 12}, {24, 2}, {28, 7001}, {80, 1}, {100, 2}, {104, 5}, {108, 135}}));
  ASSERT_TRUE(throw_two);
  EXPECT_EQ(throw_two->tiles, (std::vector<int32_t>{5, 135}));
  EXPECT_FALSE(throw_two->onBehalf);
  EXPECT_EQ(throw_two->senderChair, 2);

  auto robbing = ParseGameRequest(code::kHu, Body(48, {{16, 3}, {20, 77}, {24, 4}, {28, 1}}));
  ASSERT_TRUE(robbing);
  EXPECT_EQ(robbing->kind, 4);
  EXPECT_EQ(robbing->robbedKind, 1);

  auto draw = ParseGameRequest(code::kDraw, Body(96, {{20, 12}, {24, 1}, {28, 7002}}));
  ASSERT_TRUE(draw);
  // The head says chair 2, so a 1 here shows that the sender's chair is read from offset 24 and
  // not copied from the head.
  EXPECT_EQ(draw->senderChair, 1);
  EXPECT_EQ(draw->senderUserId, 7002u);
}

TEST(GameRequests, UnsoundBodiesAreRefused) {
  struct Case {
    const char* what;
    uint32_t code;
    std::vector<uint8_t> body;
  };
  // The two count limits are tested apart. A body of 104 + 4 * 65 bytes has room for all 65 tiles,
  // so only the record's own limit can refuse it; a body of 108 bytes holds one tile, so a count
  // of 2 would read past its end.
  const Case cases[] = {
      {"not a game request", 201001, Body(96, {})},
      {"pass one byte short", code::kPass, Body(39, {})},
      {"chair 4 in the head", code::kPass, Body(40, {{12, 4}})},
      {"negative source chair", code::kPass, Body(40, {{16, -1}})},
      {"tile 136", code::kPengClaim, Body(64, {{20, 136}, {24, 1}, {28, 2}})},
      {"pong without its own tiles", code::kPeng, Body(64, {{20, 9}, {24, -1}, {28, -1}})},
      {"kong claim of kind 3", code::kGangClaim, Body(64, {{20, 9}, {24, 0}, {28, 18}, {32, 27}, {36, 3}})},
      {"win of kind 3", code::kHu, Body(48, {{20, 9}, {24, 3}})},
      {"robbing a kong of kind 0", code::kHu, Body(48, {{20, 9}, {24, 4}, {28, 0}})},
      {"throw count past the record", code::kThrow, Body(104 + 4 * 65, {{24, 2}, {100, 65}})},
      {"throw count past the body", code::kThrow, Body(108, {{24, 2}, {100, 2}, {104, 5}})},
      {"negative throw count", code::kThrow, Body(108, {{24, 2}, {100, -1}})},
      {"thrown tile -1", code::kThrow, Body(108, {{24, 2}, {100, 1}, {104, -1}})},
      {"draw for chair 9", code::kDraw, Body(96, {{24, 9}})},
  };
  for (const Case& c : cases) EXPECT_FALSE(ParseGameRequest(c.code, c.body)) << c.what;
}

}  // namespace
