// The own seat's actions against canned server answers: the record each
// request carries, what the table shows after the answer, and the order of
// voice, request and redraw.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/control.h"
#include "tests/mjtable/support/action_table.h"

namespace mj_test {
namespace {

using namespace mj_request;

// Option bits as the server sends them with a discard or a drawn tile; several can be set at once,
// and each lights its own button.
constexpr uint32_t kPengBit = 0x1, kGangBit = 0x2, kChiBit = 0x4, kHuBit = 0x8, kPassBit = 0x20;

// Fixture for the own seat, which is chair 0. A test deals a hand, sets the server's answer,
// triggers a button, a clock event or an Execute call, then checks the sent bytes, the tile
// records and the trace. The trace holds voices, requests and redraws in one list, so their order
// can be compared by index.
class OwnActions : public ActionTable {
 protected:
  // An answer stays in place for later requests with the same id until another replaces it, so one
  // call can serve several rounds of throws.
  void Reply(DWORD id, uint32_t code, std::vector<uint8_t> body = {}) { game->Set(id, {code, std::move(body), false}); }
  // Another seat's tile shown as thrown at its view position.
  void Thrown(int view, int32_t tile) {
    MJTileRecord& mark = *scene.GetTileRecord(kAreaThrownMark, view, 0);
    mark.nCode = tile;
    mark.bVisible = 1;
    mark.nFace = kFaceUp;
  }
  // Checks the first 16 bytes of a meld request. The fields that differ from meld to meld start at
  // 16: giver's chair, claimed tile, then the hand tiles from 24.
  void ExpectHead(const SentRequest& r) {
    EXPECT_EQ(r.At(0), 1000);
    EXPECT_EQ(r.At(4), 7);
    EXPECT_EQ(r.At(8), 12);
    EXPECT_EQ(r.At(12), 0);
  }
  // The voice came first, then the requests in order, then the redraw.
  void ExpectOrder(const std::string& voice, std::vector<DWORD> requests) {
    int at = TraceAt(voice);
    // A failed ASSERT leaves only this helper, not the calling test, so the checks after the call
    // still run.
    ASSERT_GE(at, 0) << voice;
    for (DWORD id : requests) {
      // Each request must come after the one before it, so the index moves along and ends at the
      // last request. Both redraw checks below are measured from there.
      const int next = TraceAt("request " + std::to_string(id));
      ASSERT_GT(next, at) << id;
      at = next;
    }
    const auto hand = std::find(trace.begin() + at, trace.end(), "hand");
    EXPECT_NE(hand, trace.end()) << "the hand was not redrawn after the requests";
    // Nothing was redrawn before the answer came.
    EXPECT_EQ(std::find(trace.begin(), trace.begin() + at, "hand"), trace.begin() + at);
  }
  // Used where the choice of hand tiles matters but their order does not. The list is taken by
  // value, so the caller's copy keeps its order.
  std::vector<int32_t> Sorted(std::vector<int32_t> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(OwnActions, DiscardOffersLightOnlyTheOfferedButtons) {
  Deal({0, 9, 40, 41, 50});
  // Tiles 0 and 9 are copies of 18, which makes the pong possible.
  Discard(1, 18, kPengBit | kPassBit);
  for (int i = 1; i <= 5; ++i) {
    const bool on = i == kOfferPeng || i == kOfferPass;
    EXPECT_EQ(scene.IsOperationButtonOn(i), on) << i;
    Control* c = scene.Entities().GetControl(scene.OperationControlId(i));
    ASSERT_NE(c, nullptr);
    const ControlEventAction* click = c->GetEventAction(control_event::kLeftClick);
    // Two states count as dead to the mouse: no click action at all, or one whose action id is 0.
    EXPECT_EQ(click != nullptr && click->actionId != 0, on) << "a dimmed button must ignore the mouse: " << i;
    Entity* e = scene.Entities().GetEntity(c->GetEntityId());
    EXPECT_DOUBLE_EQ(e->GetDisplayFactor(), on ? 0.8 : 0.3) << i;
  }
  const MJOperationOffer& peng = scene.Offer(kOfferPeng);
  EXPECT_EQ(peng.nChair, 1);
  EXPECT_EQ(peng.nTile, 18);
  // The count covers only the tiles taken from the hand, so a pong offer lists two and leaves out
  // the claimed 18.
  EXPECT_EQ(peng.nCount, 2);
  EXPECT_EQ(Sorted({peng.nList[0], peng.nList[1]}), (std::vector<int32_t>{0, 9}));
}

TEST_F(OwnActions, UnknownOptionBitsAndBadDiscardsOfferNothing) {
  Deal({0, 9, 40});
  // The unknown bit is logged and ignored; the known pass bit beside it must still work.
  Discard(1, 18, 0x40 | kPassBit);
  EXPECT_TRUE(scene.IsOperationButtonOn(kOfferPass));
  EXPECT_FALSE(scene.log.empty());
  // Switches off the pass button lit above, which would otherwise fail the first round of the
  // loop.
  scene.ClearOperationButtons(0);
  for (auto [chair, tile] : {std::pair{7, 18}, {-1, 18}, {1, 500}, {1, -3}}) {
    // Emptied in each round, so every bad chair or tile has to produce its own log entry.
    scene.log.clear();
    Discard(chair, tile, kPengBit | kPassBit | kHuBit);
    // A bad discard drops the whole offer, including pass and win.
    for (int i = 1; i <= 5; ++i) EXPECT_FALSE(scene.IsOperationButtonOn(i)) << chair << " " << tile;
    EXPECT_FALSE(scene.log.empty());
  }
  // Indexes outside 1-5 change nothing and read an empty offer.
  scene.SetOperationButton(0, 1);
  scene.SetOperationButton(6, 1);
  EXPECT_EQ(scene.Offer(6).bEnabled, 0);
  EXPECT_EQ(scene.Offer(-1).nTile, -1);
}

TEST_F(OwnActions, WithoutChowsTheChowButtonNeverShows) {
  // With this word at 0 the chow button is hidden altogether, not just dimmed like a button that
  // is not offered.
  info.SetWord(28, 0);
  scene.UpdateOperationButtons();
  Control* chow = scene.Entities().GetControl(scene.OperationControlId(kOfferChi));
  Control* pass = scene.Entities().GetControl(scene.OperationControlId(kOfferPass));
  EXPECT_FALSE(scene.Entities().GetEntity(chow->GetEntityId())->IsVisible());
  EXPECT_TRUE(scene.Entities().GetEntity(pass->GetEntityId())->IsVisible());
}

TEST_F(OwnActions, PengClaimsThenLaysTheMeldFromItsRecord) {
  Deal({0, 9, 40, 41, 50, 60, 70});
  Discard(1, 18, kPengBit | kPassBit);
  Reply(kPeng, kReplyOk);
  scene.OnPengButton();
  ExpectOrder("voice 3 peng0", {kPengClaim, kPeng});
  const SentRequest* claim = Last(kPengClaim);
  ASSERT_NE(claim, nullptr);
  // The claim has the full size of a meld record, although the meld is laid only after the second
  // request.
  EXPECT_EQ(claim->bytes.size(), kMeldBytes);
  const SentRequest* peng = Last(kPeng);
  ASSERT_NE(peng, nullptr);
  ExpectHead(*peng);
  EXPECT_EQ(peng->At(16), 1);
  EXPECT_EQ(peng->At(20), 18);
  EXPECT_EQ(Sorted({peng->At(24), peng->At(28)}), (std::vector<int32_t>{0, 9}));
  // The third hand tile is used by kongs; a pong sends -1 there.
  EXPECT_EQ(peng->At(32), -1);
  EXPECT_EQ(Sorted(Laid()), (std::vector<int32_t>{0, 9, 18}));
  // Counted from slot 0, since the hand fills the drawn slot after a pong and the seat can throw
  // next. Seven tiles less two leave five.
  EXPECT_EQ(Sorted(Standing(0)), (std::vector<int32_t>{40, 41, 50, 60, 70}));
  EXPECT_FALSE(scene.IsThrownMarkVisible(kMJViewLeft));
  // 6 is where the clock hand points during the own turn; an accepted throw moves it on to 4.
  EXPECT_EQ(scene.ZQ_GetPointTo(), 6);
  EXPECT_EQ(scene.GetClockSeconds(), 15);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(scene.IsOperationButtonOn(i));
}

TEST_F(OwnActions, HeldPengIsSentAgainOnlyWhenTheClockRunsOut) {
  Deal({0, 9, 40, 41});
  Discard(1, 18, kPengBit);
  Reply(kPeng, kReplyHeld);
  scene.OnPengButton();
  // A held answer is neither yes nor no: the action stays pending, no meld is laid and the thrown
  // tile stays on the table.
  EXPECT_TRUE(scene.IsActionPending());
  EXPECT_EQ(scene.GetOperationState(), 1);
  EXPECT_TRUE(Laid().empty());
  EXPECT_TRUE(scene.IsThrownMarkVisible(kMJViewLeft));
  const size_t sent = trace_connection.sent.size();
  scene.OnClockTick();  // seconds left: nothing is resent
  EXPECT_EQ(trace_connection.sent.size(), sent);
  Reply(kPeng, kReplyOk);
  // The next tick takes the last second, and running out is what triggers the resend.
  scene.SetClockSeconds(1);
  scene.OnClockTick();
  // Exactly one more request: the pong itself goes out again, without a second claim.
  ASSERT_EQ(trace_connection.sent.size(), sent + 1);
  EXPECT_EQ(trace_connection.sent.back().id, kPeng);
  EXPECT_FALSE(scene.IsActionPending());
  EXPECT_EQ(Sorted(Laid()), (std::vector<int32_t>{0, 9, 18}));
}

TEST_F(OwnActions, ChowChoosesTwoTilesThenLaysTheMeld) {
  Deal({0, 1, 40, 41, 50});
  Discard(1, 2, kChiBit | kPassBit);
  OwnTurn();
  Reply(kChi, kReplyOk);
  scene.OnChiButton();
  EXPECT_EQ(TraceAt("voice 3 chi0") + 1, TraceAt("request 229020"));
  EXPECT_EQ(scene.GetOperationState(), 3);
  // While the two tiles are being chosen, the chow button serves as cancel and pass is switched
  // off.
  EXPECT_EQ(scene.GetOperationButtonFrame(kOfferChi), CMJScene::kFrameCancel);
  EXPECT_FALSE(scene.IsOperationButtonOn(kOfferPass));
  MJTileList raised;
  // Clears the list first, so that only the two tiles set below count as raised.
  scene.ClearTileList(raised);
  raised[0] = 0;
  raised[1] = 1;
  // Drops the entries of the button press, so the order check below sees only what ExecuteChi
  // does.
  trace.clear();
  EXPECT_NE(scene.ExecuteChi(raised), 0);
  const SentRequest* chi = Last(kChi);
  ASSERT_NE(chi, nullptr);
  EXPECT_EQ(chi->At(16), 1);
  EXPECT_EQ(chi->At(20), 2);
  // The two tiles are sent in the order in which they were raised.
  EXPECT_EQ(chi->At(24), 0);
  EXPECT_EQ(chi->At(28), 1);
  EXPECT_EQ(chi->At(32), -1);
  EXPECT_LT(TraceAt("request 229030"), TraceAt("hand"));
  EXPECT_EQ(Sorted(Laid()), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(scene.GetOperationState(), 0);
  EXPECT_FALSE(scene.IsThrownMarkVisible(kMJViewLeft));
}

TEST_F(OwnActions, ChowThatDoesNotFitIsNotSent) {
  // 0, 5 and 2 form no run, so the chow must stop before a request is sent.
  Deal({0, 5, 40});
  Discard(1, 2, kChiBit);
  MJTileList raised;
  scene.ClearTileList(raised);
  raised[0] = 0;
  raised[1] = 5;
  EXPECT_EQ(scene.ExecuteChi(raised), 0);
  EXPECT_EQ(Last(kChi), nullptr);
}

TEST_F(OwnActions, KongOnADiscardTakesItsReplacementFromTheAnswer) {
  Deal({0, 9, 18, 40, 41});
  Discard(2, 27, kGangBit | kPassBit);
  Reply(kGangClaim, kReplyOk, std::vector<uint8_t>(kGangClaimAnswerBytes, 0));
  // The answer names replacement tile 50, wall place 100 and no further options.
  Reply(kGangOnDiscard, kReplyOk, TileAnswer(50, 100, 0));
  scene.OnGangButton();
  ExpectOrder("voice 3 gang0", {kGangClaim, kGangOnDiscard});
  const SentRequest* kong = Last(kGangOnDiscard);
  ASSERT_NE(kong, nullptr);
  EXPECT_EQ(kong->At(16), 2);
  EXPECT_EQ(kong->At(20), 27);
  EXPECT_EQ(Sorted({kong->At(24), kong->At(28), kong->At(32)}), (std::vector<int32_t>{0, 9, 18}));
  EXPECT_EQ(Sorted(Laid()), (std::vector<int32_t>{0, 9, 18, 27}));
  // The kong used three hand tiles and the discard, so the replacement goes to the drawn slot and
  // its wall place is emptied.
  EXPECT_EQ(Own(0).nCode, 50);
  EXPECT_TRUE(Own(0).bVisible && Own(0).bStanding);
  EXPECT_FALSE(scene.GetTileRecord(kAreaWall, 0, 100)->bVisible);
  EXPECT_FALSE(scene.IsThrownMarkVisible(kMJViewTop));
}

TEST_F(OwnActions, HeldKongCannotBeCancelled) {
  // The three standing copies and the drawn 27 make up the concealed kong that lights the button.
  Deal({0, 9, 18, 40}, 27);
  OwnTurn();
  scene.CheckConcealedGang();
  ASSERT_TRUE(scene.IsOperationButtonOn(kOfferGang));
  scene.OnGangButton();
  EXPECT_EQ(scene.GetOperationState(), 2);
  EXPECT_EQ(scene.GetOperationButtonFrame(kOfferGang), CMJScene::kFrameCancel);
  Reply(kGangClaim, kReplyOk, std::vector<uint8_t>(kGangClaimAnswerBytes, 0));
  // Deals anew while the kong choice stays open: 18, 0 and 9 now lie as a pong, and the drawn 27
  // can be added to it.
  Deal({0, 9, 40}, 27);
  scene.AddPengMeld(kMJViewOwn, [] {
    MJMeldFields m;
    m.nMeldChair = 0;
    m.nSourceChair = 2;
    m.nClaimed = 18;
    m.nHand[0] = 0;
    m.nHand[1] = 9;
    return m;
  }());
  Reply(kAddedGang, kReplyHeld);
  // Returns 0 for a held answer as well as for a refusal; only the pending flag tells them apart.
  EXPECT_EQ(scene.ExecuteAddedGang(27), 0);
  EXPECT_TRUE(scene.IsActionPending());
  // Cancelling now would drop a request that the server still holds, so the state must remain 2.
  scene.OnGangButton();  // the cancel caption while held: nothing changes
  EXPECT_EQ(scene.GetOperationState(), 2);
  EXPECT_TRUE(scene.IsActionPending());
}

TEST_F(OwnActions, ConcealedKongRevealsTheReplacementFromTheAnswer) {
  Deal({0, 9, 18, 40, 41}, 27);
  OwnTurn();
  scene.CheckConcealedGang();
  EXPECT_TRUE(scene.IsOperationButtonOn(kOfferGang));
  scene.OnGangButton();
  EXPECT_EQ(TraceAt("voice 3 gang0"), 0);
  Reply(kConcealedGang, kReplyOk, TileAnswer(60, 101, 0));
  // Leaves only the entries that follow the choice of the tile.
  trace.clear();
  EXPECT_EQ(scene.ExecuteConcealedGang(27), 1);
  const SentRequest* kong = Last(kConcealedGang);
  ASSERT_NE(kong, nullptr);
  // No other seat gave a tile, so the giver is the own chair and the drawn 27 takes the claimed
  // tile's place.
  EXPECT_EQ(kong->At(16), 0);
  EXPECT_EQ(kong->At(20), 27);
  EXPECT_EQ(kong->At(24), 0);
  EXPECT_EQ(kong->At(28), 9);
  EXPECT_EQ(kong->At(32), 18);
  EXPECT_EQ(Own(0).nCode, 60);
  EXPECT_TRUE(Own(0).bVisible);
  // The four kong tiles are gone, and the replacement 60 counts as standing in slot 0.
  EXPECT_EQ(Sorted(Standing(0)), (std::vector<int32_t>{40, 41, 60}));
  EXPECT_FALSE(scene.GetTileRecord(kAreaWall, 0, 101)->bVisible);
  EXPECT_EQ(scene.GetOperationState(), 0);
}

TEST_F(OwnActions, RefusedConcealedKongLeavesTheChoice) {
  Deal({0, 9, 18, 40}, 27);
  OwnTurn();
  scene.CheckConcealedGang();
  scene.OnGangButton();
  // The code stands for any answer other than accepted or held.
  Reply(kConcealedGang, 229999);
  EXPECT_EQ(scene.ExecuteConcealedGang(27), 0);
  EXPECT_EQ(scene.GetOperationState(), 0);
  // The choice is closed, so the button must show its kong caption again instead of cancel.
  EXPECT_EQ(scene.GetOperationButtonFrame(kOfferGang), CMJScene::kFrameGang);
  EXPECT_EQ(Own(0).nCode, 27);
  EXPECT_TRUE(Laid().empty());
}

TEST_F(OwnActions, AddedKongClaimsThenAddsTheTile) {
  Deal({0, 9, 40, 41}, 27);
  // Lays the pong that the kong will grow: 18 claimed from chair 2, with 0 and 9 from the hand.
  scene.AddPengMeld(kMJViewOwn, [] {
    MJMeldFields m;
    m.nMeldChair = 0;
    m.nSourceChair = 2;
    m.nClaimed = 18;
    m.nHand[0] = 0;
    m.nHand[1] = 9;
    return m;
  }());
  OwnTurn();
  Reply(kGangClaim, kReplyOk, std::vector<uint8_t>(kGangClaimAnswerBytes, 0));
  Reply(kAddedGang, kReplyOk, TileAnswer(61, 102, 0));
  EXPECT_EQ(scene.ExecuteAddedGang(27), 1);
  const SentRequest* claim = Last(kGangClaim);
  ASSERT_NE(claim, nullptr);
  // As with a concealed kong, the own chair stands as giver, although the pong itself came from
  // chair 2.
  EXPECT_EQ(claim->At(16), 0);
  EXPECT_EQ(claim->At(20), 27);
  EXPECT_EQ(claim->At(36), 2);
  const SentRequest* added = Last(kAddedGang);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->At(20), 27);
  // These three come from the pong on the table, not from the hand.
  EXPECT_EQ(Sorted({added->At(24), added->At(28), added->At(32)}), (std::vector<int32_t>{0, 9, 18}));
  EXPECT_EQ(Sorted(Laid()), (std::vector<int32_t>{0, 9, 18, 27}));
  EXPECT_EQ(Own(0).nCode, 61);
  EXPECT_TRUE(Own(0).bVisible);
}

TEST_F(OwnActions, DrawMovesTheLeftThrowToItsDiscardsAndOffersTheWin) {
  Deal({0, 9, 40});
  // The left seat plays just before the own one, so its throw is the tile still lying open when
  // the own draw comes.
  Thrown(kMJViewLeft, 5);
  OwnTurn();
  Reply(kDrawTile, kReplyOk, TileAnswer(33, 60, kHuBit));
  EXPECT_EQ(scene.ExecuteDraw(), 1);
  const SentRequest* draw = Last(kDrawTile);
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->bytes.size(), kDrawBytes);
  EXPECT_EQ(draw->At(20), 12);
  EXPECT_EQ(draw->At(24), 0);
  EXPECT_EQ(draw->At(28), 1000);
  EXPECT_EQ(Own(0).nCode, 33);
  EXPECT_TRUE(Own(0).bVisible && Own(0).bStanding);
  EXPECT_FALSE(scene.IsThrownMarkVisible(kMJViewLeft));
  // Nobody claimed the throw, so drawing moves it into the first place of the left seat's
  // discards.
  EXPECT_EQ(scene.GetTileRecord(kAreaDiscards, kMJViewLeft, 0)->nCode, 5);
  EXPECT_FALSE(scene.GetTileRecord(kAreaWall, 0, 60)->bVisible);
  EXPECT_TRUE(scene.IsOperationButtonOn(kOfferHu));
  // The win is offered on the tile just drawn, taken from the answer and not from the left seat's
  // throw.
  EXPECT_EQ(scene.Offer(kOfferHu).nTile, 33);
}

TEST_F(OwnActions, ADrawnWildTileFlashesWithItsNewTileMark) {
  info.SetWord(34, 33);  // the wild tile
  Deal({0, 9, 40});
  Thrown(kMJViewLeft, 5);
  OwnTurn();
  Reply(kDrawTile, kReplyOk, TileAnswer(33, 60, 0));
  ASSERT_EQ(scene.ExecuteDraw(), 1);
  Frames(20);  // the tile flies in, then flashes
  EXPECT_EQ(Own(0).nCode, 33);
  // The flash must not clear the new-tile mark.
  EXPECT_EQ(Own(0).bNewTile, 1);
}

TEST_F(OwnActions, DrawAnswersThatNameNoTileChangeNothing) {
  // An accepted answer can still name no usable tile: -1, 999 and -7 must be handled like a
  // refused draw.
  for (auto [code, body] : std::vector<std::pair<uint32_t, std::vector<uint8_t>>>{
           {kReplyDrawRefused, {}},
           {kReplyOk, TileAnswer(-1, 60, 0)},
           {kReplyOk, TileAnswer(999, 60, 0)},
           {kReplyOk, TileAnswer(-7, 60, 0)}}) {
    // Deals without a drawn tile in every round, so slot 0 starts out empty each time.
    Deal({0, 9, 40});
    Thrown(kMJViewLeft, 5);
    Reply(kDrawTile, code, body);
    EXPECT_EQ(scene.ExecuteDraw(), 0) << code;
    EXPECT_FALSE(Own(0).bVisible) << code;
    EXPECT_TRUE(scene.IsThrownMarkVisible(kMJViewLeft));
    EXPECT_TRUE(scene.GetTileRecord(kAreaWall, 0, 60)->bVisible);
  }
}

TEST_F(OwnActions, ThrowChangesTheHandOnlyWhenAccepted) {
  // Only kReplyOk may move the tile. Zero, an unknown code and even a held answer leave the hand,
  // the mark and the clock hand as they were.
  for (uint32_t code : {kReplyDiscardRefused, uint32_t(229999), uint32_t(0), kReplyHeld}) {
    Deal({0, 9, 40}, 33);
    OwnTurn();
    Reply(kThrowTile, code);
    EXPECT_EQ(scene.ExecuteThrow(0), 0) << code;
    EXPECT_EQ(Own(0).nCode, 33) << code;
    EXPECT_TRUE(Own(0).bVisible) << code;
    EXPECT_FALSE(scene.IsThrownMarkVisible(kMJViewOwn)) << code;
    EXPECT_EQ(scene.ZQ_GetPointTo(), 6) << code;
  }
}

TEST_F(OwnActions, AcceptedThrowFliesAndSpeaksTheTile) {
  Deal({0, 9, 40}, 33);
  OwnTurn();
  Reply(kThrowTile, kReplyOk);
  // The argument is a slot, not a tile code: the deal fills slots from 1, so slot 2 holds tile 9.
  EXPECT_EQ(scene.ExecuteThrow(2), 1);  // a standing tile: the drawn one joins the row
  const SentRequest* thrown = Last(kThrowTile);
  ASSERT_NE(thrown, nullptr);
  // The head is followed by four bytes for each thrown tile, and one tile is thrown here.
  EXPECT_EQ(thrown->bytes.size(), kThrowHeadBytes + 4);
  EXPECT_EQ(thrown->At(kThrowCount), 1);
  EXPECT_EQ(thrown->At(kThrowTiles), 9);
  EXPECT_EQ(thrown->At(kThrowOwnMark), 1);
  EXPECT_TRUE(scene.IsThrownMarkVisible(kMJViewOwn));
  EXPECT_EQ(scene.GetTileRecord(kAreaThrownMark, kMJViewOwn, 0)->nCode, 9);
  // The drawn 33 moves into the row, which leaves slot 0 empty.
  EXPECT_EQ(Sorted(Standing(0)), (std::vector<int32_t>{0, 33, 40}));
  EXPECT_FALSE(Own(0).bVisible);
  EXPECT_EQ(scene.ZQ_GetPointTo(), 4);
  EXPECT_EQ(scene.GetClockSeconds(), 8);
  // The throw is accepted, but the tile is spoken only once the flight has run for some frames.
  EXPECT_EQ(TraceAt("tile voice 3 9"), -1);
  Frames(3);
  EXPECT_GT(TraceAt("tile voice 3 9"), TraceAt("request 221080"));
}

TEST_F(OwnActions, SelfDrawnAndDiscardWinsNameTheirKinds) {
  Deal({0, 9, 40}, 33);
  OwnTurn();
  scene.ShowHuButton(kHuBit);
  Reply(kHu, kReplyOk);
  scene.OnHuButton();
  EXPECT_EQ(TraceAt("voice 3 hu0") + 1, TraceAt("request 229080"));
  const SentRequest* self = Last(kHu);
  ASSERT_NE(self, nullptr);
  // A self-drawn win names the own chair and the drawn tile; a win on a discard, below, names the
  // thrower and the thrown tile.
  EXPECT_EQ(self->At(16), 0);
  EXPECT_EQ(self->At(20), 33);
  EXPECT_EQ(self->At(24), kHuSelfDrawn);

  Deal({0, 9, 40});
  Discard(3, 18, kHuBit | kPassBit);
  scene.OnHuButton();
  const SentRequest* discard = Last(kHu);
  EXPECT_EQ(discard->At(16), 3);
  EXPECT_EQ(discard->At(20), 18);
  EXPECT_EQ(discard->At(24), kHuOnDiscard);
  EXPECT_EQ(discard->At(28), 0);
}

TEST_F(OwnActions, WinWithoutAnOfferIsNotSent) {
  Deal({0, 9, 40}, 33);
  scene.OnHuButton();
  // The voice plays on the click itself, before the offer is checked, so it is heard even though
  // nothing is sent.
  EXPECT_EQ(TraceAt("voice 3 hu0"), 0);
  EXPECT_EQ(Last(kHu), nullptr);
}

TEST_F(OwnActions, HeldWinIsDeclaredAgainWhenTheClockRunsOut) {
  Deal({0, 9, 40});
  Discard(3, 18, kHuBit);
  Reply(kHu, kReplyHeld);
  EXPECT_EQ(scene.DeclareHu(), 0);
  EXPECT_EQ(scene.GetOperationState(), 4);
  EXPECT_TRUE(scene.IsActionPending());
  // The resend needs the offer again: the answer switched the buttons off
  // but kept the offer.
  Reply(kHu, kReplyOk);
  const size_t before = trace_connection.sent.size();
  // Calls the timeout directly instead of ticking the clock down to it.
  scene.OnClockTimeout();
  ASSERT_EQ(trace_connection.sent.size(), before + 1);
  EXPECT_EQ(trace_connection.sent.back().id, kHu);
  EXPECT_FALSE(scene.IsActionPending());
}

TEST_F(OwnActions, ClockTimeoutThrowsTheDrawnTileAndThreeInARowStartAutoPlay) {
  Reply(kThrowTile, kReplyOk);
  for (int round = 1; round <= 3; ++round) {
    // A different drawn tile each round, 34 to 36, shows that the throw checked below belongs to
    // this round.
    Deal({0, 9, 40}, 33 + round);
    OwnTurn();
    scene.OnClockTimeout();
    const SentRequest* thrown = Last(kThrowTile);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->At(kThrowTiles), 33 + round);
    EXPECT_EQ(scene.IsAutoPlayOn(), round == 3) << round;
  }
  EXPECT_EQ(scene.GetAutoPlayState(), CMJScene::kAutoPlayOn);
  ASSERT_FALSE(scene.chat.empty());
  EXPECT_NE(scene.chat.back().find("托管"), std::string::npos);
  // Auto-play passes a claim offer on its second tick.
  Discard(1, 18, kPassBit);
  // With the clock already at 0, the two ticks below test auto-play's own delay and not the
  // countdown.
  scene.SetClockSeconds(0);
  scene.OnTimer(CMJScene::kTickTimer);
  EXPECT_EQ(Last(kPass), nullptr);
  scene.OnTimer(CMJScene::kTickTimer);
  const SentRequest* pass = Last(kPass);
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->At(16), 1);
  EXPECT_EQ(pass->At(20), 18);
  // A click switches it off again.
  scene.SetAutoPlay();
  EXPECT_FALSE(scene.IsAutoPlayOn());
  EXPECT_EQ(scene.GetAutoPlayState(), 0);
}

// A time-out whose throw the table refused (it had thrown for the seat
// already) moved nothing of the seat's: it does not count toward the three
// that start auto-play.
TEST_F(OwnActions, ATimedOutThrowTheTableRefusedCountsNothing) {
  Reply(kThrowTile, kReplyDiscardRefused);
  for (int round = 1; round <= 3; ++round) {
    Deal({0, 9, 40}, 33 + round);
    OwnTurn();
    scene.OnClockTimeout();
    // The throw was sent, so it is the refusal that keeps the round from counting.
    ASSERT_NE(Last(kThrowTile), nullptr) << round;
  }
  EXPECT_EQ(scene.GetAutoPlayState(), 0);
  EXPECT_FALSE(scene.IsAutoPlayOn());
}

TEST_F(OwnActions, TheClockTimeoutActsOnlyWhileTheTickTimerRuns) {
  // The table view's tick timer says whether a game runs, not the scene's
  // own note of a hand: after a rebuilt table the note may lag the timer,
  // and a server's time-out during the deal comes before the timer runs.
  struct Case {
    UINT_PTR tick;
    int hand_noted;
    bool throws;
  };
  // The first two cases differ only in the hand note and both throw; the third has the note set
  // but no timer and must send nothing.
  for (const Case c : {Case{10000, 1, true}, Case{10000, 0, true}, Case{0, 1, false}}) {
    Reply(kThrowTile, kReplyOk);
    Deal({0, 9, 40}, 33);
    OwnTurn();
    app.frame.View().tick_id = c.tick;
    scene.SetHandRunningFlag(c.hand_noted);
    // Requests from earlier cases are still in the list, so only growth shows a throw.
    const size_t before = trace_connection.sent.size();
    scene.OnClockTimeout();
    EXPECT_EQ(trace_connection.sent.size() > before, c.throws) << c.tick << " " << c.hand_noted;
  }
}

TEST_F(OwnActions, AutoPlayNeverThrowsTheWildTileFirst) {
  info.SetWord(34, 33);  // 33's face is wild
  Deal({6, 40, 41}, 33);  // 6 is another copy of the wild face
  OwnTurn();
  scene.SetAutoPlay();
  Reply(kThrowTile, kReplyOk);
  // The first step only waits and the second one plays, as with the two ticks before an automatic
  // pass.
  scene.AutoPlayStep();
  scene.AutoPlayStep();
  const SentRequest* thrown = Last(kThrowTile);
  ASSERT_NE(thrown, nullptr);
  // The drawn 33 and the 6 in slot 1 are both wild (33 - 27 = 6), so the first tile free to go is
  // 40.
  EXPECT_EQ(thrown->At(kThrowTiles), 40);
}

TEST_F(OwnActions, ClockTimeoutAtTheOwnDrawDraws) {
  Deal({0, 9, 40});
  Thrown(kMJViewLeft, 5);
  // The own turn with slot 0 empty means the draw is still due, so the timeout draws where it
  // would otherwise throw.
  OwnTurn();
  Reply(kDrawTile, kReplyOk, TileAnswer(70, 61, 0));
  scene.OnClockTimeout();
  EXPECT_NE(Last(kDrawTile), nullptr);
  EXPECT_EQ(Own(0).nCode, 70);
  EXPECT_EQ(scene.GetClockSeconds(), 15);
}

TEST_F(OwnActions, ClockTimeoutAtTheSeatBeforeStartsTheAutomaticDraw) {
  Deal({0, 9, 40});
  // Moves the clock hand to 0, so the timeout falls on the seat before the own one.
  scene.ZQ_MoveClockHand(scene.ZQ_GetPointTo(), 0);
  info.SetWord(40, 5);
  scene.OnClockTimeout();
  ASSERT_EQ(scene.timers.size(), 1u);
  EXPECT_EQ(scene.timers[0].first, 10u);
  // The 5 is the value set in word 40 above, which gives a delay of 15000. The draw itself waits
  // for timer 10.
  EXPECT_EQ(scene.timers[0].second, (5u + 2u + 8u) * 1000u);
}

}  // namespace
}  // namespace mj_test
