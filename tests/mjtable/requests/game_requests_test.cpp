// Every game request's record byte for byte as the stand-in server receives
// it through the game channel, the answers read, the reply-code conventions,
// and what a failed waited request leads to.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "mjtable/request_builders.h"
#include "mjtable/support/loopback_table.h"

namespace {

using namespace mj_request;
using mj_test::CannedGame;
using mj_test::Le32;

// The scene's side of the builders: offers, the throw-with-hand flag and
// the own standing hand.
class TestScene : public CMJRequestBuilders {
 public:
  // Indexed by the kOffer constants. Tests change entries in place, and the builders read them
  // through GetOperationOffer at the time of the call.
  MJOperationOffer offers[9];
  BOOL throw_with_hand = FALSE;
  std::vector<int32_t> standing_hand;

 protected:
  const MJOperationOffer& GetOperationOffer(int index) override { return offers[index]; }
  BOOL IsThrowWithHand() override { return throw_with_hand; }
  // Appends to the tiles already in the list, starting at index count, and returns the new total.
  // Only the first tile equal to except is left out: a hand of 5, 33, 7, 33 without 33 adds 5, 7,
  // 33, because a second equal entry is still in the hand.
  int CollectOwnTilesExcept(std::span<int32_t> list, int count, int32_t except) override {
    bool skipped = false;
    for (int32_t tile : standing_hand) {
      if (tile == except && !skipped) {
        skipped = true;
        continue;
      }
      list[size_t(count++)] = tile;
    }
    return count;
  }
  // Chairs form a ring of four: the chair after 2 is 3, and after 3 comes 0. The own chair here is
  // 2, so requests made for the next chair carry chair 3 in their head.
  int NextChair(int chair) override { return (chair + 1) % 4; }
};

// Sets nCount from the length of the list, so the two cannot disagree. List entries beyond the
// count keep what MJOperationOffer starts with; the expected chow and pong records have -1 where a
// third tile would stand.
MJOperationOffer Offer(int32_t chair, int32_t tile, std::initializer_list<int32_t> list) {
  MJOperationOffer o;
  o.nChair = chair;
  o.nTile = tile;
  int i = 0;
  for (int32_t t : list) o.nList[i++] = t;
  o.nCount = i;
  return o;
}

using Fields = std::vector<std::pair<size_t, int32_t>>;

class GameRequests : public mj_test::LoopbackTable {
 protected:
  void SetUp() override {
    LoopbackTable::SetUp();
    scene.SetBuilderApp(&app);
    // Each offer has its own tile range, so a builder that reads the wrong offer shows up in the
    // record. The offers all name chair 1, which differs from the own chair 2; a 1 at byte 16
    // therefore comes from the offer and a 2 from the player himself.
    scene.offers[kOfferPeng] = Offer(1, 40, {41, 42});
    scene.offers[kOfferGang] = Offer(1, 50, {51, 52, 53});
    scene.offers[kOfferChi] = Offer(1, 10, {11, 12});
    scene.offers[kOfferHu] = Offer(1, 60, {});
    scene.offers[kOfferPass] = Offer(1, 70, {});
    CannedGame::Reply ok;
    ok.body.resize(48);
    // Word i of the default answer holds 900 + i, so a value read back tells where it came from:
    // 904 is the word at byte 16.
    for (size_t i = 0; i < 12; ++i) StoreLe32(ok.body.data() + 4 * i, uint32_t(900 + i));
    game->SetFallback(ok);
  }
  // The record the server must see: zeros of `size`, the head (own or the
  // next chair's), the fields.
  std::vector<uint8_t> Expected(size_t size, const Fields& fields, bool next_chair_head = false,
                                bool machine_id = false) {
    // Starting from zeros means that a byte the builder sets but the case does not list fails the
    // comparison, padding included.
    std::vector<uint8_t> b(size);
    const int chair = next_chair_head ? 3 : 2;
    // The head's first word follows the chair: 1002 for the own chair 2, 1003 for the next chair
    // 3.
    StoreLe32(b.data(), 1000 + uint32_t(chair));
    StoreLe32(b.data() + 4, 7);
    StoreLe32(b.data() + 8, 12);
    StoreLe32(b.data() + 12, uint32_t(chair));
    // The terminator is not copied; the zeroed buffer supplies it.
    if (machine_id) memcpy(b.data() + kThrowMachineId, app.machine, strlen(app.machine));
    // Fields are written last, so a case can override a word of the head or of the machine id.
    for (const auto& [at, v] : fields) StoreLe32(b.data() + at, uint32_t(v));
    return b;
  }
  TestScene scene;
  MJTileAnswer tile_answer{};
  MJGangClaimAnswer claim_answer{};
  MJMeldRecord meld{};
};

TEST_F(GameRequests, EveryRequestReachesTheServerByteForByte) {
  // These words always name the own seat. The requests made for the next chair keep them while
  // their head changes to chair 3, so such a record names both chairs.
  const Fields sender = {{20, 12}, {24, 2}, {28, 1002}};
  // The first list is taken by value, so adding a case's fields leaves the shared sender list as
  // it was.
  auto with = [](Fields a, const Fields& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // The cases run in order on one scene, and what a case changes stays changed for those after it.
  // In the concealed kongs the asked tile comes first and its three fellows follow in rising
  // order: suit copies lie 9 apart (40, 49, 58, 67), honour copies 7 apart (110, 117, 124, 131).
  const struct {
    const char* name;
    std::function<void()> send;
    DWORD id;
    bool waits;
    std::vector<uint8_t> record;
  } cases[] = {
      {"flower", [&] { scene.SendFlowerRequest(137, tile_answer); }, kFlower, true, Expected(44, {{16, 137}})},
      {"throw", [&] { scene.SendThrowRequest(33); }, kThrowTile, true,
       Expected(108, with(sender, {{80, 1}, {100, 1}, {104, 33}}), false, true)},
      {"chow claim", [&] { scene.SendChiClaim(); }, kChiClaim, false,
       Expected(64, {{16, 1}, {20, 10}, {24, 11}, {28, 12}, {32, -1}})},
      {"kong claim", [&] { scene.SendGangClaim(claim_answer); }, kGangClaim, true,
       Expected(64, {{16, 1}, {20, 50}, {24, 51}, {28, 52}, {32, 53}, {36, 1}})},
      {"added kong claim", [&] { scene.SendGangClaimEx(61, 62, 63, claim_answer); }, kGangClaim, true,
       Expected(64, {{16, 1}, {20, 50}, {24, 61}, {28, 62}, {32, 63}, {36, 2}})},
      {"self-drawn win", [&] { scene.SendHuRequest(); }, kHu, true, Expected(48, {{16, 2}, {20, 60}, {24, 2}})},
      {"win on a discard", [&] { scene.SendHuRequestEx(); }, kHu, true, Expected(48, {{16, 1}, {20, 60}, {24, 1}})},
      {"win robbing a kong",
       [&] {
         // A kind other than zero turns the word at byte 24 from 1 into 4 and is itself sent at
         // byte 28. It stays set, so the plain win on a discard has to run earlier.
         scene.offers[kOfferHu].nGangKind = 2;
         scene.SendHuRequestEx();
       },
       kHu, true, Expected(48, {{16, 1}, {20, 60}, {24, 4}, {28, 2}})},
      {"pass", [&] { scene.SendPassRequest(); }, kPass, false, Expected(40, {{16, 1}, {20, 70}})},
      {"pong", [&] { scene.SendPengRequest(meld); }, kPeng, true,
       Expected(64, {{16, 1}, {20, 40}, {24, 41}, {28, 42}, {32, -1}})},
      {"concealed kong of a suit tile", [&] { scene.SendConcealedGangQuery(49, meld, tile_answer); }, kConcealedGang,
       true, Expected(64, {{16, 2}, {20, 49}, {24, 40}, {28, 58}, {32, 67}})},
      {"concealed kong of an honour", [&] { scene.SendConcealedGangQuery(117, meld, tile_answer); },
       kConcealedGang, true, Expected(64, {{16, 2}, {20, 117}, {24, 110}, {28, 124}, {32, 131}})},
      {"pong claim", [&] { scene.SendPengClaim(); }, kPengClaim, false,
       Expected(64, {{16, 1}, {20, 40}, {24, 41}, {28, 42}, {32, -1}})},
      {"draw", [&] { scene.SendDrawRequest(tile_answer); }, kDrawTile, true, Expected(96, sender)},
      {"draw for the next chair", [&] { scene.SendAutoDrawRequest(); }, kDrawTile, false, Expected(96, sender, true)},
      {"throw for the next chair", [&] { scene.SendAutoThrowRequest(); }, kThrowTile, false,
       Expected(104, with(sender, {{16, 1}}), true, true)},
      {"discard", [&] { scene.SendThrowRequestNoRecord(33); }, kThrowTile, true,
       Expected(108, with(sender, {{80, 1}, {100, 1}, {104, 33}}), false, true)},
      {"discard with the hand",
       [&] {
         scene.throw_with_hand = TRUE;
         // The thrown tile leads and the rest of the hand follows, less one 33: 33, 5, 7, 33,
         // count 4. Three tiles more than a plain discard lengthen the record from 108 to 120
         // bytes.
         scene.standing_hand = {5, 33, 7, 33};
         scene.SendThrowRequestNoRecord(33);
       },
       kThrowTile, true,
       Expected(120, with(sender, {{80, 1}, {100, 4}, {104, 33}, {108, 5}, {112, 7}, {116, 33}}), false, true)},
      {"kong on a discard", [&] { scene.SendGangOnDiscardQueryEx(meld, tile_answer); }, kGangOnDiscard, true,
       Expected(64, {{16, 1}, {20, 50}, {24, 51}, {28, 52}, {32, 53}})},
      {"added kong", [&] { scene.SendAddedGangQueryEx(41, 42, 43, meld, tile_answer); }, kAddedGang, true,
       Expected(64, {{16, 2}, {20, 50}, {24, 41}, {28, 42}, {32, 43}})},
      {"chow", [&] { scene.SendChiRequestEx(11, 12, meld); }, kChi, true,
       Expected(64, {{16, 1}, {20, 10}, {24, 11}, {28, 12}, {32, -1}})},
      // The GDI table's forms send the same records.
      {"kong on a discard (GDI)", [&] { scene.SendGangOnDiscardQuery(meld, tile_answer); }, kGangOnDiscard, true,
       Expected(64, {{16, 1}, {20, 50}, {24, 51}, {28, 52}, {32, 53}})},
      {"added kong (GDI)", [&] { scene.SendAddedGangQuery(41, 42, 43, meld, tile_answer); }, kAddedGang, true,
       Expected(64, {{16, 2}, {20, 50}, {24, 41}, {28, 42}, {32, 43}})},
      {"chow (GDI)", [&] { scene.SendChiRequest(11, 12, meld); }, kChi, true,
       Expected(64, {{16, 1}, {20, 10}, {24, 11}, {28, 12}, {32, -1}})},
      {"see-hand ask", [&] { connection.SendSeeHandAsk(); }, kSeeHandAsk, false, Expected(32, {})},
      {"see-hand reply", [&] { connection.SendSeeHandReply(777, 1); }, kSeeHandReply, false,
       Expected(40, {{16, 777}, {20, 1}})},
      {"idle check", [&] { connection.SendIdleCheck(); }, kIdleCheck, false, Expected(32, {})},
      {"return", [&] { connection.SendReturnNotice(1); }, kReturn, false, Expected(32, {{16, 1}})},
      {"state notice", [&] { connection.SendStateNotice(); }, kStateNotice, false, Expected(32, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.send();
    const gameserver::Request got = Received(c.id);
    EXPECT_EQ(got.needsReply, c.waits);
    // The sizes must agree before the bytes are compared, since the loop indexes both buffers by
    // the received length. A failed ASSERT ends the whole test, so later cases do not run.
    ASSERT_EQ(got.body.size(), c.record.size());
    for (size_t i = 0; i < got.body.size(); ++i) ASSERT_EQ(got.body[i], c.record[i]) << "byte " << i;
  }
  const std::vector<std::string> calls = app.log.Names();
  // Pause is the first call logged when a failed request cannot be recovered, so none may appear
  // here.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Pause"), 0);
}

TEST_F(GameRequests, RecordOutArgumentsCarryTheRecordAsSent) {
  scene.SendChiRequestEx(11, 12, meld);
  EXPECT_EQ(Le32(meld, 16), 1);
  EXPECT_EQ(Le32(meld, 28), 12);
  EXPECT_EQ(Le32(meld, 32), -1);
  // The head is in the out argument too, so the caller gets the whole record and not just the
  // tiles.
  EXPECT_EQ(Le32(meld, 0), 1002);
}

TEST_F(GameRequests, AnswersAreReadAndSuccessfulMovesGoToTheHistory) {
  EXPECT_TRUE(scene.SendDrawRequest(tile_answer));
  // 901 and 903 are the second and fourth words of the default answer.
  EXPECT_EQ(Le32(tile_answer, kAnswerTile), 901);
  EXPECT_EQ(Le32(tile_answer, kAnswerOptions), 903);
  EXPECT_TRUE(scene.SendGangClaim(claim_answer));
  EXPECT_EQ(Le32(claim_answer, 16), 904);
  EXPECT_EQ(scene.SendPengRequest(meld), kReplyOk);
  EXPECT_EQ(scene.SendHuRequest(), kReplyOk);

  std::vector<long> moves;
  // Four requests succeed but only three moves are recorded: the kong claim adds none.
  for (const mj_test::Call& call : app.log.calls)
    if (call.what == "RecordMove") moves.push_back(call.value);
  // The draw's hook, the laid pong (not the pong request's id), the win.
  EXPECT_EQ(moves, (std::vector<long>{long(kMoveDrawn), long(kMovePengLaid), long(kHu)}));
  // The win is the last call logged, and its body is the request record, with the offered tile 60
  // at byte 20.
  EXPECT_EQ(Le32(app.log.calls.back().body, 20), 60);
}

TEST_F(GameRequests, ReplyCodesFollowTheConventions) {
  const std::vector<uint8_t> answer(32, 0x11);
  game->Set(kDrawTile, {kReplyDrawRefused, answer});
  // The 77 is a marker: afterwards -1 means the builder reset the tile, 77 that it left the answer
  // alone, and anything else that it copied the server's bytes.
  StoreLe32(tile_answer.data() + kAnswerTile, 77);
  EXPECT_FALSE(scene.SendDrawRequest(tile_answer));
  EXPECT_EQ(Le32(tile_answer, kAnswerTile), -1);

  // A held draw also returns false but leaves the answer untouched, unlike a refused one, which
  // sets the tile to -1.
  game->Set(kDrawTile, {kReplyHeld, answer});
  StoreLe32(tile_answer.data() + kAnswerTile, 77);
  EXPECT_FALSE(scene.SendDrawRequest(tile_answer));
  EXPECT_EQ(Le32(tile_answer, kAnswerTile), 77);

  game->Set(kFlower, {kReplyDrawRefused, answer});
  EXPECT_FALSE(scene.SendFlowerRequest(137, tile_answer));
  EXPECT_EQ(Le32(tile_answer, kAnswerTile), -1);

  game->Set(kHu, {kReplyHeld, {}});
  EXPECT_EQ(scene.SendHuRequest(), kReplyHeld);
  game->Set(kThrowTile, {kReplyDiscardRefused, {}});
  EXPECT_EQ(scene.SendThrowRequestNoRecord(33), kReplyDiscardRefused);
  game->Set(kPeng, {kReplyHeld, {}});
  EXPECT_EQ(scene.SendPengRequest(meld), kReplyHeld);
  // The Ex form hands the server's code back unchanged, so the caller can tell one refusal from
  // another.
  game->Set(kChi, {229200, {}});
  EXPECT_EQ(scene.SendChiRequestEx(11, 12, meld), 229200u);
  // The GDI forms answer yes or no: a held move is not taken.
  game->Set(kChi, {kReplyHeld, {}});
  EXPECT_FALSE(scene.SendChiRequest(11, 12, meld));
  game->Set(kGangOnDiscard, {kReplyHeld, answer});
  EXPECT_FALSE(scene.SendGangOnDiscardQuery(meld, tile_answer));
  game->Set(kAddedGang, {kReplyOk, answer});
  EXPECT_TRUE(scene.SendAddedGangQuery(41, 42, 43, meld, tile_answer));
  game->Set(kGangClaim, {kReplyHeld, std::vector<uint8_t>(48, 0x22)});
  // Cleared first, so that a zero afterwards proves the 0x22 bytes of a held reply were not
  // copied.
  claim_answer.fill(0);
  EXPECT_FALSE(scene.SendGangClaim(claim_answer));
  EXPECT_EQ(claim_answer[16], 0);
  // Refusals are no network failure.
  for (const mj_test::Call& call : app.log.calls) EXPECT_NE(call.what, "Pause");
}

TEST_F(GameRequests, AnAnswerShorterThanItsLayoutIsRefused) {
  // The code says success but eight bytes are too few for the answer, so the draw counts as failed
  // and nothing is copied.
  game->Set(kDrawTile, {kReplyOk, std::vector<uint8_t>(8, 0x33)});
  StoreLe32(tile_answer.data() + kAnswerTile, 77);
  EXPECT_FALSE(scene.SendDrawRequest(tile_answer));
  EXPECT_EQ(Le32(tile_answer, kAnswerTile), 77);
  game->Set(kGangOnDiscard, {kReplyOk, {}});
  // This form returns the server's code even when the answer is too short to read. A success code
  // alone does not mean that tile_answer was filled.
  EXPECT_EQ(scene.SendGangOnDiscardQueryEx(meld, tile_answer), kReplyOk);
  EXPECT_EQ(Le32(tile_answer, kAnswerTile), 77);
}

TEST_F(GameRequests, AThrowWhoseCountDoesNotFitItsRecordIsNotSent) {
  std::vector<uint8_t> record(108);
  StoreLe32(record.data() + kThrowCount, 2);  // two tiles named, room for one
  CString error;
  EXPECT_EQ(connection.SendThrowNoRecord(error, record), kReplyNotThrough);
  // A negative count must be refused as well, and not pass as a small number in the size check.
  StoreLe32(record.data() + kThrowCount, uint32_t(-1));
  EXPECT_FALSE(connection.SendThrowNoWait(error, record));
  StoreLe32(record.data() + kThrowCount, 1);
  // Only the count has changed, which shows that it was the reason for both refusals.
  EXPECT_TRUE(connection.SendThrowNoWait(error, record));
  EXPECT_EQ(Received(kThrowTile).body.size(), 108u);
}

// A waited request that times out: the state is fetched again over the
// same connection and the table rebuilt; nothing else is shown.
TEST_F(GameRequests, AFailedWaitedRequestFetchesTheGameStateAndRebuildsTheTable) {
  app.SetTableViewType(kTableViewEngine);
  // A short wait keeps the test from sitting through the full request timeout.
  connection.wait_ms = 300;
  game->Set(kDrawTile, {kReplyOk, {}, true});
  EXPECT_FALSE(scene.SendDrawRequest(tile_answer));
  // The order matters: the game is ended and the table reset before it is rebuilt from the fetched
  // state, and the redraw comes last.
  EXPECT_EQ(app.log.Names(),
            (std::vector<std::string>{"OnGameOver", "ResetTable", "RebuildTable", "RedrawPart"}));
  EXPECT_EQ(app.log.calls.back().value, kRedrawAll);
  EXPECT_TRUE(app.box_texts.empty());
}

TEST_F(GameRequests, WhenTheStateCannotBeFetchedTheMainWindowIsClosed) {
  connection.wait_ms = 200;
  game->Set(kHu, {kReplyOk, {}, true});
  // With the state request left unanswered too, recovery itself fails and the closing path is
  // taken.
  server.platform().Update([](gameserver::PlatformBehaviour& b) { b.silent.insert(201140); });
  // The result is 0 and not a reply code, because no reply ever came.
  EXPECT_EQ(scene.SendHuRequest(), 0u);
  EXPECT_EQ(app.log.Names(), (std::vector<std::string>{"Pause", "Pause", "Pause", "Countdown",
                                                       "CloseConnection", "PostClose"}));
  EXPECT_EQ(app.box_texts.at(0), "您的网络出现了异常，请重新登录大厅。|确定|取消");
}

TEST_F(GameRequests, OnlyWaitedGameRequestsRecoverFromAFailure) {
  connection.Close();
  CString error;
  std::vector<uint8_t> record(40);
  EXPECT_TRUE(connection.SendPass(error, record));  // not waited: counts as sent
  // The length is passed separately from the buffer and stays within its 40 bytes.
  LONG length = 32;
  DWORD code = 0;
  std::unique_ptr<BYTE[]> reply;
  EXPECT_FALSE(connection.Request(error, 201140, length, record.data(), code, reply, TRUE));
  EXPECT_EQ(code, REPLY_NOT_CONNECTED);
  EXPECT_TRUE(app.log.calls.empty());  // a platform request's failure is its caller's
}

TEST_F(GameRequests, GameRequestsWaitTenSeconds) {
  EXPECT_EQ(connection.GetRequestTimeout(kThrowTile), 10u);
  EXPECT_EQ(connection.GetRequestTimeout(kDrawTile), 10u);
  // An id that is not a game request keeps the longer limit of 30.
  EXPECT_EQ(connection.GetRequestTimeout(200110), 30u);
}

}  // namespace
