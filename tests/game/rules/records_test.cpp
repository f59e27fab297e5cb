// The model's construction and the records it sends, read back byte by
// byte at their wire offsets.
#include <gtest/gtest.h>

#include <cstring>

#include "rule_fixture.h"

namespace {

// Reads one little-endian word at a byte offset from the start of the record, not from a block
// inside it. The cast to signed turns 0xFFFFFFFF into the -1 that marks an empty slot. The offset
// is not checked.
int32_t At(const auto& record, size_t offset) {
  return int32_t(game_wire::LoadLe32(record.bytes().data() + offset));
}

TEST(RuleConstruction, InstallsTheGameTileCallbacksAndParameters) {
  // The callbacks are global, so the defaults go in first; otherwise a rule built by an earlier
  // test could have left the expected ones in place.
  MJ_InstallTileCallbacks(MJ_DefaultTileCallbacks());
  CQorvTableRule rule;
  EXPECT_EQ(MJTileCallbacks.pfnGetShape, &CQorvTableRule::TileShapeCallback);
  EXPECT_EQ(MJTileCallbacks.pfnGetValue, &CQorvTableRule::TileValueCallback);
  EXPECT_EQ(MJTileCallbacks.pfnIsJokerIndex, &MJ_IsJoker);
  // Id 107 is the last of the 3 * 36 suit tiles and 135 the last of all 136, so both ends of the
  // id ranges are covered.
  EXPECT_EQ(rule.GetTileShape(107), 2);
  EXPECT_EQ(rule.GetTileValue(107), 9);
  EXPECT_EQ(rule.GetTileShape(135), 3);
  EXPECT_EQ(rule.GetTileValue(135), 7);
  EXPECT_EQ(rule.GetChairInfoSize(), 948);
  EXPECT_EQ(rule.GetStartInfoSize(), 5072);
  EXPECT_EQ(rule.GetEndInfoSize(), 3224);
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(rule.GetChairCounter(c), 100);
  EXPECT_EQ(rule.GetDiceHistory(), (std::array<int32_t, 4>{-1, -1, -1, -1}));
  EXPECT_EQ(rule.GetPiaoChair(), -1);
}

// The distance is (to - from) mod 4. Play runs 0, 3, 2, 1, so it counts the turns after which from
// follows to: chair 3 comes one turn after chair 0. A chair outside 0 to 3 gives -1.
TEST(RuleConstruction, ChairDistanceAndChairCounters) {
  const struct { int32_t from, to, want; } cases[] = {
      {3, 0, 1}, {0, 3, 3}, {2, 2, 0}, {0, 5, -1}, {-1, 0, -1}, {1, 3, 2}};
  for (const auto& c : cases) EXPECT_EQ(CQorvTableRule::ChairDistance(c.from, c.to), c.want);

  CQorvTableRule rule;
  EXPECT_EQ(rule.TickChairCounter(0), -1);  // 101 100 100 100
  EXPECT_EQ(rule.TickChairCounter(0), -1);  // 102 100 100 100
  // The top was 102: chair 0 steps to 103 and chair 1, two below, restarts.
  EXPECT_EQ(rule.TickChairCounter(0), 1);
  // Chair 2 also stood at 100, two below the old top, yet only chair 1 restarts: a tick resets one
  // chair and returns its number, or -1 when none restarts.
  EXPECT_EQ(rule.GetChairCounter(0), 103);
  EXPECT_EQ(rule.GetChairCounter(1), 0);
  EXPECT_EQ(rule.GetChairCounter(2), 100);
  EXPECT_EQ(rule.TickChairCounter(4), -1);
  EXPECT_EQ(rule.TickChairCounter(-1), -1);
}

TEST(RuleDeal, BreakAndIndicatorFollowTheDiceAndTheBanker) {
  const struct {
    std::pair<int32_t, int32_t> dice;
    int32_t banker, breakAt, indicator;
  } cases[] = {
      {{2, 3}, 2, 44, 24},   // s 5: the banker's side 34, + 10
      {{6, 6}, 3, 126, 78},  // s 12: side of chair 0 at 102, + 24
      {{3, 4}, 0, 48, 20},   // s 7: side (0 + 2) at 34, + 14
      {{1, 1}, 1, 106, 98},  // s 2: side (1 + 3) mod 4 = 0 at 102, + 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.breakAt);
    // Each case needs its own table, because DealRule starts the round.
    RuleUnderTest t = MakeRule();
    DealRule(t, c.dice, c.banker, {});
    const int32_t s = c.dice.first + c.dice.second;
    EXPECT_EQ(t->GetBreakPosition(), c.breakAt);
    // This is the same as 4 * s places before the break: for s 7, 48 + 27 * 4 = 156, which wraps
    // to 20, and 48 - 28 is 20 too.
    EXPECT_EQ(t->GetJokerPosition(), (c.breakAt + (34 - s) * 4) % 136);
    EXPECT_EQ(t->GetJokerId(), t->GetWall()[size_t(t->GetJokerPosition())].nId);
    // The deal uses 4 * 13 + 1 = 53 tiles from the break onwards. The indicator lies at least 88
    // places after the break, even for s 12, so the deal never reaches it.
    EXPECT_EQ(t->GetDrawPosition(), (c.breakAt + 53) % 136);
    EXPECT_EQ(t->CountHandTiles(c.banker), 14);
    EXPECT_EQ(t->CheckWall(), 1);
  }
}

}  // namespace

namespace {

// Banker 0, dice 3 + 4: break 48, indicator at 20, draws from 101.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t_ = MakeRule();
    hands_ = {Ids({1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 31}), Ids({21, 22, 23, 24, 25, 26, 27, 28, 29, 32, 32, 33, 34}),
              Ids({11, 11, 12, 13, 14, 15, 16, 17, 18, 19, 35, 35, 36}, 1), Ids({21, 22, 23, 24, 25, 26, 27, 28, 29, 36, 37, 37, 37}, 1)};
    // The indicator is a 5, so the 5 in chair 0's hand is wild. Position 101 is break 48 plus the
    // 53 dealt tiles, which makes its tile the first one drawn.
    DealRule(t_, {3, 4}, 0, hands_, {{20, IdOf(5, 3)}, {101, IdOf(33, 1)}});
  }
  RuleUnderTest t_;
  std::array<std::vector<int32_t>, 4> hands_;
};

TEST_F(RecordsTest, StatusBlockWords) {
  // Nothing has been thrown yet, so these words describe the table right after the deal.
  const HandDataRecord data = t_->MakeHandData(1, 0);
  const struct { size_t offset; int32_t want; } words[] = {
      {40, 10},         // points per score unit
      {44, 0},          // banker
      {48, 1},          // banker run
      {52, 0},          // current chair
      {56, 0x101},      // playing, own turn open
      {72, 20},         // throw seconds
      {76, 5},  {80, 2},
      {92, 3},  {96, 4}, {100, 0}, {104, 0},  // dice
      {112, 1},         // chi allowed
      {116, 0}, {120, 0}, {124, 1},  // rule bits 0x20000000, 0x40000000, 0x80000000
      {128, 48},        // break
      {132, 20},        // indicator position
      {136, IdOf(5, 3)},  // wild tile 1: the indicator's own kind
      {140, -1},        // wild tile 2
      {144, IdOf(5, 3)},  // the tile at the indicator
      {148, 0},         // replacements
      {152, 101},       // next draw
      {156, 10},        // claim seconds
      {160, 2},
      {164, 0}, {192, 0},  // reserved
  };
  for (const auto& w : words) {
    SCOPED_TRACE(w.offset);
    EXPECT_EQ(At(data, w.offset), w.want);
  }
  EXPECT_EQ(data.Status().JokerTile(), IdOf(5, 3));
  // The two records are made for different chairs, which shows that the status block does not
  // depend on who receives it.
  EXPECT_EQ(t_->MakeSnapshot(0, 0).Status().bytes(), data.Status().bytes());
}

TEST_F(RecordsTest, HandDataCarriesCountsOwnHandAndDiscards) {
  std::array<int32_t, 64> ids{};
  ASSERT_EQ(t_->ValidateThrow(0, ThrowList(IdOf(31)), 0, 0, ids), 1);
  ASSERT_EQ(t_->ThrowCards(0, ids), 1);
  const HandDataRecord data = t_->MakeHandData(2, 0);
  const int32_t counts[4] = {13, 13, 13, 13};
  // Four hand counts begin at 196 and end at 212, where 32 hand slots follow up to 340. The
  // banker's throw has brought its 14 tiles down to 13.
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(At(data, 196 + 4 * c), counts[c]);
  std::vector<int32_t> hand(hands_[2]);
  std::array<int32_t, 64> held{};
  const int32_t n = t_->CollectHandIds(2, held);
  ASSERT_EQ(n, 13);
  for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(At(data, 212 + 4 * i), i < n ? held[i] : -1) << i;
  EXPECT_EQ(At(data, 340), IdOf(31));
  EXPECT_EQ(At(data, 344), -1);
  // Each chair has 36 discard slots of 4 bytes, so chair 1 begins 144 bytes after chair 0. Four
  // such lists end at 340 + 576 = 916, where the discard counts start.
  EXPECT_EQ(At(data, 340 + 144), -1);
  EXPECT_EQ(At(data, 916), 1);
  EXPECT_EQ(At(data, 920), 0);
  EXPECT_EQ(At(data, 944), 0);

  // With the last argument set, the hand slots are all -1, but the tile counts are still sent.
  const HandDataRecord hidden = t_->MakeHandData(2, 1);
  for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(At(hidden, 212 + 4 * i), -1);
  EXPECT_EQ(At(hidden, 196), 13);
  // A chair out of range sees no hand at all.
  EXPECT_EQ(At(t_->MakeHandData(7, 0), 212), -1);
}

TEST_F(RecordsTest, SnapshotCarriesMeldsHandAndTheGameFields) {
  std::array<int32_t, 64> ids{};
  // Chair 0 throws a 1 of the first suit, which nobody can claim; chair 3
  // draws the tile at 101.
  ASSERT_EQ(t_->ValidateThrow(0, ThrowList(IdOf(1)), 0, 0, ids), 1);
  ASSERT_EQ(t_->ThrowCards(0, ids), 1);
  t_->AfterThrowStatus();
  t_->PassTurn();
  // Chair 3 follows chair 0 in play, and its draw brings it to the 14 tiles expected further down.
  EXPECT_EQ(t_->DrawTile(3), 101);
  t_->CloseClaims();
  const TableSnapshotRecord snap = t_->MakeSnapshot(3, 0);
  // Discards of chair 0 at 196 + 4 * 860.
  EXPECT_EQ(At(snap, 196 + 4 * 860), IdOf(1));
  // The four discard lists take 4 * 36 = 144 words, so the counts begin at word 860 + 144 = 1004
  // after the status block.
  EXPECT_EQ(At(snap, 196 + 4 * 1004), 1);
  EXPECT_EQ(snap.Discard(0, 0), IdOf(1));
  EXPECT_EQ(snap.DiscardCount(0), 1);
  EXPECT_EQ(snap.MeldCount(TableSnapshotRecord::kPengs, 2), 0);
  const int32_t counts[4] = {13, 13, 13, 14};
  for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(At(snap, 4852 + 4 * c), counts[c]);
  std::array<int32_t, 64> held{};
  const int32_t n = t_->CollectHandIds(3, held);
  // The hand starts right after the four counts, at 4852 + 16, and its 32 slots end at 4996.
  for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(At(snap, 4868 + 4 * i), i < n ? held[i] : -1) << i;
  for (size_t off = 4996; off < 5012; off += 4) EXPECT_EQ(At(snap, off), 0);
  EXPECT_EQ(At(snap, 5012), -1);          // last chowed tile
  EXPECT_EQ(At(snap, 5016), 0);           // piao lock
  EXPECT_EQ(At(snap, 5020), IdOf(33, 1)); // last drawn tile
  // These twelve words run to 5072, the size that GetStartInfoSize reports, so the record is
  // checked up to its last byte.
  for (size_t off = 5024; off < 5072; off += 4) EXPECT_EQ(At(snap, off), 0);
  const TableSnapshotRecord hidden = t_->MakeSnapshot(3, 1);
  EXPECT_EQ(At(hidden, 4868), -1);
}

TEST(HuTypeTable, RowsAreIdNameAndMultiplier) {
  const HuTypeTable table;
  // Twelve rows of 40 bytes: a 4-byte id, 32 bytes of name and a 4-byte multiplier.
  ASSERT_EQ(HuTypeTable::kSize, 480u);
  const uint8_t* row2 = table.bytes().data() + 2 * 40;
  EXPECT_EQ(game_wire::LoadLe32(row2), 2u);
  const uint8_t gbk[] = {0xBF, 0xBF, 0xCF, 0xEC, 0};  // 靠响
  EXPECT_EQ(std::memcmp(row2 + 4, gbk, sizeof gbk), 0);
  // The two characters take four bytes and a zero ends them, so the padding runs from byte 9 to
  // byte 35 and must be zero as well.
  for (size_t i = 4 + sizeof gbk; i < 36; ++i) EXPECT_EQ(row2[i], 0) << i;
  EXPECT_EQ(game_wire::LoadLe32(row2 + 36), 2u);
  EXPECT_EQ(table.Multiplier(0), 1u);
  // Row 0 alone keeps the multiplier 1; rows 1 to 11 each double.
  for (int32_t k = 1; k < 12; ++k) EXPECT_EQ(table.Multiplier(k), 2u);
  EXPECT_EQ(table.Id(11), 11u);
  EXPECT_EQ(table.Name(12), "");
}

}  // namespace
