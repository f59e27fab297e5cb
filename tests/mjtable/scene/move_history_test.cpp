// The hand's move history: the successful throws, laid melds and wins, in
// order and numbered from 1, each with the first 64 bytes of its request;
// draws and flowers leave no entry.
#include <gtest/gtest.h>

#include "mjtable/game_requests.h"
#include "tests/mjtable/support/record_scene.h"

namespace mj_test {
namespace {

using namespace mj_request;

std::vector<uint8_t> Record(size_t size, uint8_t fill) { return std::vector<uint8_t>(size, fill); }

TEST_F(RecordSceneTest, TheHistoryKeepsTheHandsMovesInOrder) {
  scene.RecordMove(kMoveThrown, Record(108, 1));
  scene.RecordMove(kMoveDrawn, Record(96, 2));
  scene.RecordMove(kMovePengLaid, Record(64, 3));
  scene.RecordMove(kMoveFlower, Record(44, 4));
  scene.RecordMove(kHu, Record(48, 5));
  const std::vector<MJMoveRecord>& moves = scene.MoveHistory();
  ASSERT_EQ(moves.size(), 3u);
  const DWORD ids[] = {kMoveThrown, kMovePengLaid, kHu};
  for (size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(moves[i].nSequence, i + 1);
    EXPECT_EQ(moves[i].nMoveId, ids[i]);
  }
  // A long record keeps its first 64 bytes, a short one is zero-filled.
  EXPECT_EQ(moves[0].record[63], 1);
  EXPECT_EQ(moves[2].record[47], 5);
  EXPECT_EQ(moves[2].record[48], 0);

  scene.ClearMoveHistory();
  EXPECT_TRUE(scene.MoveHistory().empty());
  scene.RecordMove(kMoveChiLaid, Record(64, 6));
  ASSERT_EQ(scene.MoveHistory().size(), 1u);
  EXPECT_EQ(scene.MoveHistory()[0].nSequence, 1u);
}

}  // namespace
}  // namespace mj_test
