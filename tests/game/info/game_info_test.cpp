// The hand data, the table snapshot and the hand result readable by name
// from records built byte for byte, and the game's chat texts.
#include <gtest/gtest.h>

#include "messaging/ozl_log.h"

#include <functional>

#include "game/qorv_game_info.h"
#include "mjtable/msg_router.h"
#include "mjtable/support/fake_mj_app.h"

namespace {

using mj_test::FakeMJApp;

// Builds hand data, snapshots and results as arrays of 32-bit little-endian words, stores them in
// the info object and checks what its getters and text builders make of them. Word n lies at byte
// 4 * n, and the tests use both ways of counting. A stored hand is merged into the table snapshot,
// and the result texts combine the stored result with the hand number from that snapshot, so the
// hand data is set first. Records that are too short are refused and leave the earlier ones in
// force.
std::vector<uint8_t> Words(size_t bytes, const std::function<int32_t(size_t)>& word) {
  std::vector<uint8_t> body(bytes);
  for (size_t i = 0; i < bytes / 4; ++i) StoreLe32(body.data() + 4 * i, uint32_t(word(i)));
  return body;
}

// Takes a word index, not a byte offset, which is why byte offsets at the callers are divided by
// 4. There is no bounds check: the word must lie inside the body.
void Put(std::vector<uint8_t>& body, size_t word, int32_t value) { StoreLe32(body.data() + 4 * word, uint32_t(value)); }

class GameInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OzlLogInit(nullptr, OZL_LOG_CRLF);  // refusals log lines, not files
    // The two objects point at each other: the app leads a routed message to the info object, and
    // the info object asks the app for things such as the screen size. Both live in the fixture,
    // so the pointers hold for the whole test.
    app.info = &info;
    info.SetApp(&app);
  }
  FakeMJApp app;
  CQorvGameInfo info;
};

TEST_F(GameInfoTest, EveryStatusWordIsReadByItsGetter) {
  // Each word holds 5000 plus its own index, so a getter that reads a wrong word returns a number
  // that names that word. The dealer's chair, for example, is word 11 and must read 5011.
  ASSERT_TRUE(info.SetHandData(Words(HandDataRecord::kSize, [](size_t i) { return int32_t(5000 + i); })));
  const struct {
    const char* name;
    std::function<int()> get;
    size_t word;
  } getters[] = {
      {"GetHandNumber", [&] { return info.GetHandNumber(); }, 8},
      {"GetSilverStake", [&] { return info.GetSilverStake(); }, 9},
      {"GetPointStake", [&] { return info.GetPointStake(); }, 10},
      {"GetDealerChair", [&] { return info.GetDealerChair(); }, 11},
      {"GetDealerRun", [&] { return info.GetDealerRun(); }, 12},
      {"GetCurrentChair", [&] { return info.GetCurrentChair(); }, 13},
      {"GetStatusWord", [&] { return int(info.GetStatusWord()); }, 14},
      {"GetInfoField15", [&] { return info.GetInfoField15(); }, 15},
      {"GetThrowSeconds", [&] { return info.GetThrowSeconds(); }, 18},
      {"GetInfoField19", [&] { return info.GetInfoField19(); }, 19},
      {"GetScoreUnit", [&] { return info.GetScoreUnit(); }, 21},
      {"GetInfoField22", [&] { return info.GetInfoField22(); }, 22},
      {"GetInfoField27", [&] { return info.GetInfoField27(); }, 27},
      {"GetChowAllowed", [&] { return info.GetChowAllowed(); }, 28},
      {"GetInfoField29", [&] { return info.GetInfoField29(); }, 29},
      {"GetInfoField30", [&] { return info.GetInfoField30(); }, 30},
      {"GetInfoField31", [&] { return info.GetInfoField31(); }, 31},
      {"GetBreakPosition", [&] { return info.GetBreakPosition(); }, 32},
      {"GetIndicatorPosition", [&] { return info.GetIndicatorPosition(); }, 33},
      {"GetWildTile1", [&] { return info.GetWildTile1(); }, 34},
      {"GetWildTile2", [&] { return info.GetWildTile2(); }, 35},
      {"GetIndicatorTile", [&] { return info.GetIndicatorTile(); }, 36},
      {"GetBackDrawCount", [&] { return info.GetBackDrawCount(); }, 37},
      {"GetNextDrawPosition", [&] { return info.GetNextDrawPosition(); }, 38},
      {"GetClaimSeconds", [&] { return info.GetClaimSeconds(); }, 39},
      {"GetInfoField40", [&] { return info.GetInfoField40(); }, 40},
  };
  for (const auto& g : getters) EXPECT_EQ(g.get(), int(5000 + g.word)) << g.name;
  int32_t dice[4];
  // The dice fill words 23 to 26, so the first and last entries check both ends of the copy.
  info.GetDice(dice);
  EXPECT_EQ(dice[0], 5023);
  EXPECT_EQ(dice[3], 5026);
  // The status block as the rules library names it agrees.
  EXPECT_EQ(info.Snapshot().Status().Banker(), 5011);
  EXPECT_EQ(info.Snapshot().Status().ClaimSeconds(), 5039);
}

TEST_F(GameInfoTest, StatusBitsAndIndicator) {
  std::vector<uint8_t> body(HandDataRecord::kSize);
  // Bit 0x1 means a running hand and bit 0x100 an open own turn. The four cases combine them
  // freely, so neither getter may depend on the other's bit.
  const struct { uint32_t status; int running, open; } cases[] = {{0x101, 1, 1}, {0x100, 0, 1}, {0x1, 1, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    Put(body, 14, int32_t(c.status));
    info.SetHandData(body);
    EXPECT_EQ(info.IsHandRunning(), c.running) << std::hex << c.status;
    EXPECT_EQ(info.IsOwnTurnOpen(), c.open) << std::hex << c.status;
  }
  // Tile 0 is a real tile; -1 stands for no indicator. A plain test for non-zero would get the
  // second case wrong.
  Put(body, 36, -1);
  info.SetHandData(body);
  EXPECT_EQ(info.HasIndicatorTile(), 0);
  Put(body, 36, 0);
  info.SetHandData(body);
  EXPECT_EQ(info.HasIndicatorTile(), 1);
  info.SetStatusWord(0x100);
  EXPECT_EQ(info.GetStatusWord(), 0x100u);
}

// The new-hand message's discards go where the snapshot keeps discards, so
// a table rebuilt from it shows them in their rows; the flower lists stay.
TEST_F(GameInfoTest, NewHandStoresDiscardsWhereTheSnapshotKeepsThemAndLeavesTheFlowers) {
  std::vector<uint8_t> snapshot(TableSnapshotRecord::kSize);
  Put(snapshot, 4228 / 4, 137);  // chair 0's first flower
  Put(snapshot, 4804 / 4, 1);    // its flower count
  Put(snapshot, 300 / 4, 77);    // a meld word
  // Written straight into the storage, so that the flowers and the meld word are there before the
  // new hand arrives and can be seen to survive it.
  std::copy(snapshot.begin(), snapshot.end(), info.SnapshotStorage().begin());
  // These three get values other than their resting ones, so the checks at the end show that a new
  // hand resets them to -1, -1 and 0.
  info.SetChowLockTile(40);
  info.SetArrivedTile(41);
  info.SetThrowLockFlag(1);

  std::vector<uint8_t> body(HandDataRecord::kSize);
  for (int c = 0; c < 4; ++c) {
    Put(body, 49 + size_t(c), 13 - c);                   // tiles held
    // Each chair has 36 discard slots from word 85 on. Chair 3's last slot is 85 + 108 + 35 = 228,
    // directly before the four counts at word 229; filling the first and last slots catches a
    // wrong row width.
    Put(body, 85 + 36 * size_t(c), 10 * c + 1);          // first discard
    Put(body, 85 + 36 * size_t(c) + 35, 10 * c + 9);     // last discard slot
    Put(body, 229 + size_t(c), c + 2);                   // discard count
  }
  // The own hand has 32 slots in words 53 to 84. Thirteen hold tiles 0, 4, 8 and so on up to 48,
  // and the rest hold -1.
  for (size_t i = 0; i < 32; ++i) Put(body, 53 + i, i < 13 ? int32_t(i * 4) : -1);
  ASSERT_TRUE(info.SetHandData(body));

  const TableSnapshotRecord& s = info.Snapshot();
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(s.Discard(c, 0), 10 * c + 1) << c;
    EXPECT_EQ(s.Discard(c, 35), 10 * c + 9) << c;
    EXPECT_EQ(s.DiscardCount(c), c + 2) << c;
    EXPECT_EQ(s.HandCount(c), 13 - c) << c;
    EXPECT_EQ(info.GetChairValue(c), 13 - c) << c;
  }
  EXPECT_EQ(s.HandTile(12), 48);
  EXPECT_EQ(s.HandTile(13), -1);
  // This view shares the snapshot's byte offsets, so the flower is found where it was put.
  EXPECT_EQ(LoadLe32(info.GetHandData().data() + 4228), 137u);
  EXPECT_EQ(LoadLe32(info.GetHandData().data() + 4804), 1u);
  // This view starts at byte 196 of the snapshot, which is word 49, so the meld word at byte 300
  // is at 104 here.
  EXPECT_EQ(LoadLe32(info.GetHandDataEx().data() + 300 - 196), 77u);
  EXPECT_EQ(info.GetChowLockTile(), -1);
  EXPECT_EQ(info.GetArrivedTile(), -1);
  EXPECT_EQ(info.GetThrowLockFlag(), 0);
  int32_t list[32];
  EXPECT_EQ(info.GetTileList(list), 13);
}

TEST_F(GameInfoTest, ShortRecordsAreRefusedAndTheStoredOnesKept) {
  std::vector<uint8_t> body(HandDataRecord::kSize);
  Put(body, 8, 3);
  ASSERT_TRUE(info.SetHandData(body));
  Put(body, 8, 4);
  // The cut body still contains word 8 with the new value 4. Reading 3 afterwards shows that
  // nothing was taken over from it, not even the part that did arrive.
  EXPECT_FALSE(info.SetHandData(std::span(body).first(HandDataRecord::kSize - 4)));
  EXPECT_EQ(info.GetHandNumber(), 3);
  std::vector<uint8_t> result(HandResultRecord::kSize);
  Put(result, 170, 2);
  ASSERT_TRUE(info.SetHandResult(result));
  Put(result, 170, 1);
  // Word 170 ends at byte 684, inside the 700 bytes handed over, so a partial copy would show up
  // as 1.
  EXPECT_FALSE(info.SetHandResult(std::span(result).first(700)));
  EXPECT_EQ(info.GetResultField170(), 2);
}

TEST_F(GameInfoTest, TileListCopiesAllEntriesAndCountsToTheFirstGap) {
  std::vector<uint8_t> body(HandDataRecord::kSize);
  // A gap in the first slot gives a count of 0, yet the later entries are still copied. Callers
  // must go by the count, not by what the list holds.
  for (size_t i = 0; i < 32; ++i) Put(body, 53 + i, i == 0 ? -1 : int32_t(i));
  info.SetHandData(body);
  int32_t list[32] = {};
  EXPECT_EQ(info.GetTileList(list), 0);
  EXPECT_EQ(list[31], 31);
  for (size_t i = 0; i < 32; ++i) Put(body, 53 + i, int32_t(i));
  info.SetHandData(body);
  // With no gap at all the count stops at the 32 slots.
  EXPECT_EQ(info.GetTileList(list), 32);
}

TEST_F(GameInfoTest, HandResultFieldsAndTexts) {
  std::vector<uint8_t> hand(HandDataRecord::kSize);
  Put(hand, 8, 5);
  info.SetHandData(hand);
  std::vector<uint8_t> result(HandResultRecord::kSize);
  Put(result, 0, int32_t(CMJGameInfo::kResultSelfDrawn));
  // Words 165 to 168 hold one value per chair, here 0, 12, -16 and 4. The text names chairs 1 and
  // 3, the ones above zero.
  Put(result, 165 + 1, 12);
  Put(result, 165 + 3, 4);
  Put(result, 165 + 2, -16);
  Put(result, 170, 1);
  // The hands start at byte 848, word 212, with 32 slots per chair, so chair 3's begin at word
  // 308. Its fifth tile is 104.
  for (size_t i = 0; i < 32; ++i) Put(result, 848 / 4 + 32 * 3 + i, i < 5 ? int32_t(100 + i) : -1);
  ASSERT_TRUE(info.SetHandResult(result));

  EXPECT_EQ(info.IsResultFlag2000000(), 1);
  EXPECT_EQ(info.IsResultFlag1000000(), 0);
  EXPECT_EQ(info.IsResultFlag4000000(), 0);
  EXPECT_EQ(info.IsResultFlag2(), 0);
  EXPECT_EQ(info.GetResultField170(), 1);
  EXPECT_EQ(info.Result().HandTile(3, 4), 104);
  int32_t list[32];
  EXPECT_EQ(info.GetChairTileList(3, list), 5);
  EXPECT_EQ(list[0], 100);
  // A chair outside the table gives a count of 0 and puts -1 into the list, so the previous
  // chair's tiles are not mistaken for its own.
  EXPECT_EQ(info.GetChairTileList(7, list), 0);
  EXPECT_EQ(list[0], -1);
  EXPECT_EQ(info.GetHandResultText().str(), std::string("【第5局】胡：<c=255>p1,p3 <>\r\n"));

  // The chairs' values stay in the record, but a drawn hand names no winners.
  Put(result, 0, int32_t(CMJGameInfo::kResultDrawn));
  info.SetHandResult(result);
  EXPECT_EQ(info.GetHandResultText().str(), std::string("【第5局】流局。<>\r\n"));
}

TEST_F(GameInfoTest, RoundHeaderShowsTheStakeOfTheScoreUnitAndTheDice) {
  std::vector<uint8_t> hand(HandDataRecord::kSize);
  Put(hand, 8, 2);
  // The header picks one of these two stakes by word 21: at 0 it shows word 10, 7 分, and at 1 it
  // shows word 9, 50 两.
  Put(hand, 9, 50);
  Put(hand, 10, 7);
  Put(hand, 11, 3);
  // Two of the four dice words are set; the other two stay 0 and do not appear in the text.
  Put(hand, 23, 4);
  Put(hand, 24, 6);
  info.SetHandData(hand);
  EXPECT_EQ(info.FormatRoundHeader().str(),
            std::string("\r\n【第2局】庄：<c=255>p3 <>\r\n         底：<c=255>7<> 分\r\n"
                        "         <c=0>骰子<>: <e=b,c=255>4 6 \r\n\r\n"));
  Put(hand, 21, 1);
  info.SetHandData(hand);
  EXPECT_NE(info.FormatRoundHeader().str().find("底：<c=255>50<> 两\r\n"), std::string::npos);
}

TEST_F(GameInfoTest, BannerAndLayoutMetrics) {
  const std::string banner = info.GetStateText().str();
  EXPECT_EQ(banner.rfind("<e=b,c=10715996>", 0), 0u);
  size_t lines = 0;
  // Each search resumes two characters on, past the line break just found; without that step the
  // loop would find the same one forever.
  for (size_t at = banner.find("\r\n"); at != std::string::npos; at = banner.find("\r\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 4u);
  EXPECT_EQ(info.GetPaneWidth(), 796);
  EXPECT_EQ(info.GetListHeight(), 200);
  EXPECT_EQ(info.GetPaneHeight(), 128);
  // The metrics follow the app's current screen, so the same getters give smaller sizes without
  // any new setup.
  app.screen = {800, 600};
  EXPECT_EQ(info.GetPaneWidth(), 650);
  EXPECT_EQ(info.GetListHeight(), 120);
  info.SetTableMode(2);
  EXPECT_EQ(info.GetRowHeight(), 72);
}

// The router hands the holder the message; the holder keeps its own copy.
TEST_F(GameInfoTest, RoutedNewHandOutlivesTheMessageBody) {
  CMJMsgRouter router;
  router.SetMJApp(&app);
  std::vector<uint8_t> body(HandDataRecord::kSize);
  Put(body, 8, 9);
  router.Dispatch(mj_message::kHandData, body);
  // Overwriting the body exposes a holder that kept only a view of it: the hand number would then
  // no longer be 9.
  std::fill(body.begin(), body.end(), 0xEE);
  EXPECT_EQ(info.GetHandNumber(), 9);
}

}  // namespace
