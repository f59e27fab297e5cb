// The others' actions reaching the table as server messages, built byte for
// byte: throws with the enlarged thrown mark, draws, claims and laid melds
// with the claimed tile turned toward its source, kongs, flowers, see-hand
// answers, players leaving and coming back, and the hand result revealing
// the hands; the voices and effects in the order they are heard; bodies
// that do not hold what they claim are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "tests/mjtable/support/event_scene.h"

namespace mj_test {
namespace {

using Sounds = std::vector<std::string>;

// Own hand: a pair of one-characters (0, 9), a two- and a three-character for
// a chow, three four-characters (3, 12, 21) for a kong.
const std::vector<int32_t> kOwn = {0, 9, 1, 2, 3, 12, 21, 40, 50, 60, 70, 80, 90};

// A throw of 221170: chair, tile and the option words of chairs 0-3.
Body Throw(int chair, int32_t tile, std::array<int32_t, 4> options = {}) {
  Body b(22);
  b.Set(1, chair).Set(21, tile);
  for (size_t c = 0; c < 4; ++c) b.Set(6 + c, options[c]);
  return b;
}

// A meld message: meld chair, source chair, claimed tile, hand tiles, wall position.
Body Meld(int chair, int source, int32_t claimed, std::array<int32_t, 3> hand, int wall = 0) {
  Body b(12);
  b.Set(3, chair).Set(4, source).Set(5, claimed).Set(6, hand[0]).Set(7, hand[1]).Set(8, hand[2]);
  b.Set(10, -1).Set(11, wall);
  return b;
}

class ServerEvents : public EventSceneTest {
 protected:
  void SetUp() override {
    EventSceneTest::SetUp();
    DealAll(kOwn);
    Frame();
    Voice(0, "1.wav");   // the left seat's one-character
    Voice(2, "17.wav");  // the right seat's seven-dot (code 42)
  }
};

TEST_F(ServerEvents, ThrowFromTheLeftShowsTheMarkAndOffersTheOwnClaims) {
  // The left seat (chair 1) throws a one-character; the own chair may pong or chow.
  scene.OnTileThrown(Throw(1, 18, {0x1 | 0x4 | 0x20, 0, 0, 0}).Span());
  EXPECT_EQ(Heard(), (Sounds{"s29103", "v0:1"}));
  EXPECT_TRUE(Mark(kMJViewLeft).bVisible);
  EXPECT_EQ(Mark(kMJViewLeft).nCode, 18);
  EXPECT_EQ(Mark(kMJViewLeft).nFace, kFaceUp);
  EXPECT_FALSE(Hand(kMJViewLeft, 0).bVisible);
  // The clock turns from the thrower to the own seat with the claim seconds.
  EXPECT_EQ(scene.Clock().nPointTo, 2 * kMJViewOwn);
  EXPECT_EQ(scene.GetClockSeconds(), 8);
  EXPECT_EQ(scene.GetClockOwner(), 1);
  EXPECT_EQ(scene.Offer(kOfferPeng).nCount, 2);
  EXPECT_EQ(scene.Offer(kOfferChi).nTile, 18);
  EXPECT_GT(scene.Offer(kOfferChi).nCount, 0);
  EXPECT_EQ(scene.Offer(kOfferGang).nCount, 0);
  const int on[] = {0, 1, 0, 1, 0, 1};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(scene.IsOperationButtonOn(k), on[k]) << k;
  Frame();
  // The mark is drawn large and face up beside the left hand.
  EXPECT_GT(LightShare(scene.GetThrownMarkRect(kMJViewLeft)), 0.4);
  Save("events_thrown_mark.png");
}

TEST_F(ServerEvents, ThrowFromTheRightComputesNoChowAndAQuickPassEndsTheWait) {
  scene.OnTileThrown(Throw(3, 18, {0x1, 0, 0, 0}).Span());
  EXPECT_EQ(scene.Offer(kOfferChi).nCount, 0);
  EXPECT_EQ(scene.Offer(kOfferPeng).nCount, 2);
  // With quick passing on and nobody else to claim, the own seat (next)
  // has one second left and no button changes.
  info.SetWord(27, 1);
  scene.SetOperationButton(kOfferPass, 1);
  scene.OnTileThrown(Throw(1, 42, {}).Span());
  EXPECT_EQ(scene.GetClockSeconds(), 1);
  EXPECT_EQ(scene.GetClockOwner(), 0);
  EXPECT_EQ(scene.IsOperationButtonOn(kOfferPass), 1);
}

TEST_F(ServerEvents, OptionBitsNoTableKnowsAreLoggedAndNotRead) {
  // Only unknown bits beside the thrower: nobody may claim, so a quick
  // pass ends the wait; the known bits of the own word still count.
  info.SetWord(27, 1);
  scene.OnTileThrown(Throw(1, 42, {0x40, 0, 0x100, 0}).Span());
  EXPECT_EQ(scene.log.size(), 1u);
  EXPECT_EQ(scene.GetClockSeconds(), 1);
  scene.log.clear();
  scene.OnTileThrown(Throw(1, 18, {0x80 | 0x1 | 0x20, 0, 0, 0}).Span());
  EXPECT_EQ(scene.log.size(), 1u);
  const int on[] = {0, 1, 0, 0, 0, 1};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(scene.IsOperationButtonOn(k), on[k]) << k;
  // A kong claim whose own word has only unknown bits offers no win.
  scene.log.clear();
  scene.OnGangClaimed(Body(8).Set(0, 1).Set(1, 1).Set(2, 77).Set(3, 1).Set(4, 0x10000).Span());
  EXPECT_EQ(scene.log.size(), 1u);
  EXPECT_EQ(scene.IsOperationButtonOn(kOfferHu), 0);
}

TEST_F(ServerEvents, EchoOfTheOwnThrowChangesNothing) {
  scene.SetClockSeconds(11);
  scene.OnTileThrown(Throw(0, 0).Span());
  EXPECT_TRUE(Heard().empty());
  EXPECT_FALSE(Mark(kMJViewOwn).bVisible);
  EXPECT_EQ(scene.GetClockSeconds(), 11);
  EXPECT_EQ(Standing(kMJViewOwn), 13);
}

TEST_F(ServerEvents, DrawMovesTheLastThrowToTheDiscardsAndTakesTheTurn) {
  scene.OnTileThrown(Throw(3, 42).Span());  // the right seat throws
  Heard();
  const int position = info.GetNextDrawPosition() + 5;
  scene.OnTileDrawn(Body(3).Set(0, 2).Set(1, 200).Set(2, position).Span());  // the top seat draws
  EXPECT_EQ(Heard(), (Sounds{"s29104"}));
  EXPECT_FALSE(Mark(kMJViewRight).bVisible);
  EXPECT_EQ(scene.GetTileRecord(kAreaDiscards, kMJViewRight, 0)->nCode, 42);
  EXPECT_TRUE(scene.GetTileRecord(kAreaDiscards, kMJViewRight, 0)->bVisible);
  EXPECT_TRUE(Hand(kMJViewTop, 0).bVisible);
  EXPECT_EQ(Hand(kMJViewTop, 0).nCode, kMJUnknownTile);
  EXPECT_FALSE(scene.GetTileRecord(kAreaWall, 0, position)->bVisible);
  EXPECT_EQ(scene.Clock().nPointTo, 2 * kMJViewTop);
  EXPECT_EQ(scene.GetClockSeconds(), 15);
  EXPECT_EQ(scene.IsClockCounting(), 1);
  // The own draw's echo, after the own draw showed the tile, is left alone.
  Hand(kMJViewOwn, 0).bVisible = Hand(kMJViewOwn, 0).bStanding = 1;
  Hand(kMJViewOwn, 0).nCode = 30;
  scene.OnTileDrawn(Body(3).Set(0, 0).Set(1, 31).Set(2, position + 1).Span());
  EXPECT_EQ(Hand(kMJViewOwn, 0).nCode, 30);
  EXPECT_TRUE(scene.GetTileRecord(kAreaWall, 0, position + 1)->bVisible);
}

TEST_F(ServerEvents, PongClaimAndMeldTurnTheClaimedTileTowardItsSource) {
  scene.OnTileThrown(Throw(1, 4).Span());  // left throws a five-character
  Heard();
  scene.OnPengClaimed(Body(4).Set(3, 2).Span());  // top claims it
  EXPECT_EQ(Heard(), (Sounds{"v1:peng1"}));
  scene.OnPengMeld(Meld(2, 1, 4, {13, 22, -1}).Span());
  EXPECT_FALSE(Mark(kMJViewLeft).bVisible);
  EXPECT_EQ(Standing(kMJViewTop), 11);
  int claimed = 0;
  for (int i = 0; i < scene.GetHandCapacity(); ++i) {
    const MJTileRecord& r = Hand(kMJViewTop, i);
    if (!r.bVisible || r.nMeldKind != kMeldPeng) continue;
    EXPECT_EQ(r.nFace, kFaceUp);
    if (r.nCode == 4) {
      ++claimed;
      EXPECT_EQ(r.nDirection, kMJViewLeft);
    }
  }
  EXPECT_EQ(claimed, 1);
  EXPECT_EQ(scene.Clock().nPointTo, 2 * kMJViewTop);
  // A chow by the right seat from the top seat's discard.
  scene.OnTileThrown(Throw(2, 50).Span());
  Heard();
  scene.OnChiClaimed(Body(4).Set(3, 3).Span());
  EXPECT_EQ(Heard(), (Sounds{"v2:chi1"}));
  EXPECT_EQ(scene.GetClockSeconds(), 8);
  scene.OnChiMeld(Meld(3, 2, 50, {49, 51, -1}).Span());
  EXPECT_FALSE(Mark(kMJViewTop).bVisible);
  EXPECT_EQ(Standing(kMJViewTop), 10);
  EXPECT_EQ(Standing(kMJViewRight), 11);
  Frame();
  Save("events_pong_and_chow.png");
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
}

TEST_F(ServerEvents, KongClaimOffersTheWinOnlyWithTheWinBit) {
  scene.OnGangClaimed(Body(8).Set(0, 1).Set(1, 1).Set(2, 77).Set(3, 1).Span());
  EXPECT_EQ(Heard(), (Sounds{"v0:gang2"}));
  EXPECT_EQ(scene.IsOperationButtonOn(kOfferHu), 0);
  scene.SetClockSeconds(3);
  scene.OnGangClaimed(Body(8).Set(0, 1).Set(1, 1).Set(2, 77).Set(3, 2).Set(4, 0x8).Span());
  EXPECT_EQ(Heard(), (Sounds{"v0:gang2"}));
  EXPECT_EQ(scene.GetClockSeconds(), 8);
  EXPECT_EQ(scene.Offer(kOfferHu).nChair, 1);
  EXPECT_EQ(scene.Offer(kOfferHu).nTile, 77);
  EXPECT_EQ(scene.Offer(kOfferHu).nGangKind, 2);
  EXPECT_EQ(scene.IsOperationButtonOn(kOfferHu), 1);
  EXPECT_EQ(scene.IsOperationButtonOn(kOfferPass), 1);
}

TEST_F(ServerEvents, KongMeldsLayTheirTilesAndTakeTheReplacementFromTheWall) {
  const int position = info.GetNextDrawPosition() + 9;
  scene.SetClockSeconds(5);
  scene.OnGangMeld(CMJScene::kMsgConcealedGang, Meld(3, 3, 100, {101, 102, 103}, position).Span());
  EXPECT_EQ(Heard(), (Sounds{"v2:gang1"}));
  EXPECT_EQ(scene.GetClockSeconds(), 8);
  EXPECT_FALSE(scene.GetTileRecord(kAreaWall, 0, position)->bVisible);
  EXPECT_EQ(scene.Clock().nPointTo, 2 * kMJViewRight);
  int laid = 0;
  for (int i = 0; i < scene.GetHandCapacity(); ++i) laid += Hand(kMJViewRight, i).bVisible && !Hand(kMJViewRight, i).bStanding;
  EXPECT_EQ(laid, 4);
  // A kong on the left seat's discard by the top seat.
  scene.OnTileThrown(Throw(1, 60).Span());
  Heard();
  scene.OnGangMeld(CMJScene::kMsgGangOnDiscard, Meld(2, 1, 60, {69, 78, 87}, position + 1).Span());
  EXPECT_FALSE(Mark(kMJViewLeft).bVisible);
  EXPECT_EQ(scene.GetClockSeconds(), 15);
  EXPECT_FALSE(scene.GetTileRecord(kAreaWall, 0, position + 1)->bVisible);
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
}

TEST_F(ServerEvents, FlowerWithoutReplacementPassesTheTurnAndLeavesTheWall) {
  scene.log.clear();
  const int position = info.GetNextDrawPosition() + 3;
  scene.OnFlowerReplaced(Body(7).Set(3, 1).Set(4, 140).Set(5, -1).Set(6, position).Span());
  EXPECT_EQ(Heard(), (Sounds{"v0:hua1"}));
  EXPECT_EQ(scene.Clock().nPointTo, 2 * scene.ChairBefore(kMJViewLeft));
  EXPECT_EQ(scene.GetClockSeconds(), 8);
  EXPECT_TRUE(scene.GetTileRecord(kAreaWall, 0, position)->bVisible);
}

TEST_F(ServerEvents, TilesDealtFillTheOwnHandOnlyForTheOwnChair) {
  Body dealt(3 + 13);
  dealt.Set(1, 0).Set(2, 13);
  const int32_t tiles[13] = {100, 5, 60, 4, 3, 2, 1, 0, 90, 80, 70, 50, 40};
  for (size_t i = 0; i < 13; ++i) dealt.Set(3 + i, tiles[i]);
  Body other = dealt;
  other.Set(1, 2);
  scene.OnTilesDealt(other.Span());
  EXPECT_EQ(Hand(kMJViewOwn, 1).nCode, kOwn[0]);
  EXPECT_TRUE(Heard().empty());
  scene.OnTilesDealt(dealt.Span());
  // The sort button's sound, then the dealt hand's.
  EXPECT_EQ(Heard(), (Sounds{"s29108", "s29102"}));
  EXPECT_EQ(scene.sorts, 1);
  std::vector<int32_t> codes;
  for (int i = 1; i <= 13; ++i) codes.push_back(Hand(kMJViewOwn, i).nCode);
  std::sort(codes.begin(), codes.end());
  std::vector<int32_t> expected(tiles, tiles + 13);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(codes, expected);
}

TEST_F(ServerEvents, SeeHandRefusalHidesTheWatchedHandFromThisWatcherOnly) {
  app.watching = 1;
  const uint32_t me = app.GetMyUserId();
  scene.OnSeeHandAnswer(Body(6).Set(3, 0).Set(4, int32_t(me + 1)).Set(5, 0).Span());  // another watcher
  scene.OnSeeHandAnswer(Body(6).Set(3, 0).Set(4, int32_t(me)).Set(5, 1).Span());      // allowed
  EXPECT_EQ(Hand(kMJViewOwn, 1).nCode, kOwn[0]);
  scene.OnSeeHandAnswer(Body(6).Set(3, 0).Set(4, int32_t(me)).Set(5, 0).Span());
  for (int i = 1; i <= 13; ++i) EXPECT_EQ(Hand(kMJViewOwn, i).nCode, kMJUnknownTile) << i;
  EXPECT_EQ(Hand(kMJViewOwn, 0).nCode, kMJUnknownTile);
  EXPECT_EQ(Heard(), (Sounds{"s29102"}));
  // A seated player never gets the answer's effect.
  app.watching = 0;
  scene.OnSeeHandAnswer(Body(6).Set(3, 0).Set(4, int32_t(me)).Set(5, 0).Span());
  EXPECT_TRUE(Heard().empty());
}

TEST_F(ServerEvents, PlayersLeavingAndComingBackAreToldInTheChat) {
  scene.OnPlayerLeftOrBack(Body(5).Set(3, 2).Set(4, 2).Span());
  scene.OnPlayerLeftOrBack(Body(5).Set(3, 2).Set(4, 1).Span());
  scene.OnPlayerLeftOrBack(Body(5).Set(3, 2).Set(4, 3).Span());
  ASSERT_EQ(scene.chat.size(), 2u);
  EXPECT_EQ(scene.chat[0], "<c=255>[系统]<c=4953725>p2离开了游戏!\r\n");
  EXPECT_EQ(scene.chat[1], "<c=255>[系统]<c=4953725>p2重新回到了游戏!\r\n");
}

class ResultInfo : public WordGameInfo {
 public:
  int GetChairTileList(int chair, int32_t (&list)[kTileListSize]) override {
    for (size_t i = 0; i < lists[size_t(chair & 3)].size() && i < kTileListSize; ++i)
      list[i] = lists[size_t(chair & 3)][i];
    return 0;
  }
  std::span<const uint8_t> GetHandResult() override { return result; }
  std::array<std::vector<int32_t>, 4> lists;
  std::vector<uint8_t> result = std::vector<uint8_t>(3224, 0);
};

TEST_F(ServerEvents, HandResultRevealsEveryHandAndLaysTheWinningTileApart) {
  ResultInfo result;
  result.SetApp(&app);
  app.info = &result;
  // The right seat (chair 3) wins self-drawn on the eight-dot (code 43):
  // the tile leaves the standing hand for the drawn slot.
  StoreLe32(result.result.data(), 0x2000000);
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < 13; ++k) result.lists[size_t(c)].push_back(c * 30 + k);
  result.lists[3].push_back(43);
  Hand(kMJViewRight, 0).bVisible = Hand(kMJViewRight, 0).bStanding = 1;  // the drawn winning tile
  Body body(806);
  body.Set(165 + 3, 24).Set(171, 43);
  Frame();
  const double hidden = LightShare(scene.GetHandAreaRect(kMJViewTop));
  scene.OnHandResult(body.Span());
  EXPECT_EQ(Heard(), (Sounds{"s29106"}));
  EXPECT_EQ(scene.wins, (std::vector<int>{kMJViewRight}));
  EXPECT_EQ(Hand(kMJViewRight, 0).nCode, 43);
  EXPECT_EQ(Hand(kMJViewRight, 0).nFace, kFaceUp);
  EXPECT_FALSE(Hand(kMJViewRight, 0).bStanding);
  for (int v = 0; v < 3; ++v) {
    const int chair = kChairOfView[v];
    int shown = 0;
    for (int i = 1; i < scene.GetHandCapacity(); ++i) {
      const MJTileRecord& r = Hand(v, i);
      if (!r.bVisible) continue;
      EXPECT_EQ(r.nFace, kFaceUp) << v;
      EXPECT_NE(r.nCode, kMJUnknownTile) << v;
      if (chair == 3) {
        EXPECT_NE(r.nCode, 43);
      }
      ++shown;
    }
    EXPECT_EQ(shown, 13) << v;
  }
  EXPECT_EQ(scene.IsHandRunningHere(), 0);
  Frame();
  Save("events_hand_result.png");
  // The top hand now shows its faces, and the winner's tile lies drawn.
  EXPECT_GT(LightShare(scene.GetHandAreaRect(kMJViewTop)), hidden + 0.1);
  ASSERT_GT(Hand(kMJViewRight, 0).nObject, 0);
  // A quiet result plays no sound.
  scene.OnHandResult(body.Set(175, 1).Span());
  EXPECT_TRUE(Heard().empty());
  app.info = &info;
}

TEST_F(ServerEvents, ARevealShorterThanTheHandLeavesNoUnknownTileStanding) {
  ResultInfo result;
  result.SetApp(&app);
  app.info = &result;
  // The top seat has laid a pong and stands with eleven unknown tiles; the
  // result knows only eight of its concealed tiles.
  scene.OnPengMeld(Meld(2, 1, 4, {13, 22, -1}).Span());
  ASSERT_EQ(Standing(kMJViewTop), 11);
  for (int c = 0; c < 4; ++c)
    for (int k = 0; k < (c == 2 ? 8 : 13); ++k) result.lists[size_t(c)].push_back(c * 30 + k);
  Frame();
  scene.OnHandResult(Body(806).Set(175, 1).Span());
  Frame();
  int revealed = 0, melded = 0;
  for (int i = 0; i < scene.GetHandCapacity(); ++i) {
    const MJTileRecord& r = Hand(kMJViewTop, i);
    if (!r.bVisible) {
      EXPECT_EQ(r.nObject, 0) << i;
      continue;
    }
    EXPECT_NE(r.nCode, kMJUnknownTile) << i;
    EXPECT_FALSE(r.bStanding) << i;
    EXPECT_GT(r.nObject, 0) << i;
    (r.nMeldKind == kMeldPeng ? melded : revealed)++;
  }
  EXPECT_EQ(revealed, 8);
  EXPECT_EQ(melded, 3);
  // Only the shown records hold entities.
  int bound = 0;
  for (int n = 1; n < CMJScene::kBindingCount; ++n) {
    const MJEntityBinding& b = scene.Binding(n);
    if (b.nView != kMJViewTop || (b.nKind != kAreaHandStanding && b.nKind != kAreaHandLaid)) continue;
    ++bound;
    EXPECT_NE(b.nCode, kMJUnknownTile) << n;
  }
  EXPECT_EQ(bound, 11);
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
  app.info = &info;
}

TEST_F(ServerEvents, NewHandClearsTheTableAndDealsAfterTheDice) {
  scene.OnTileThrown(Throw(1, 18).Span());
  Heard();
  info.SetWord(11, 0);        // the own seat deals
  info.SetWord(32, 40);       // the break
  info.SetWord(38, 40 + 53);  // the tiles dealt from the front
  for (size_t d = 0; d < 4; ++d) info.SetWord(23 + d, 3 + int32_t(d % 2));  // the dice
  scene.steps.clear();
  scene.OnNewHandData();
  EXPECT_FALSE(Mark(kMJViewLeft).bVisible);
  EXPECT_EQ(scene.IsHandRunningHere(), 1);
  // Two pairs of dice roll, a second and a half each, then four seats are dealt.
  for (int i = 0; i < 50; ++i) host.Frame(clock, 50);
  EXPECT_TRUE(scene.steps.empty());
  for (int i = 0; i < 100; ++i) host.Frame(clock, 50);
  ASSERT_FALSE(scene.steps.empty());
  EXPECT_EQ(scene.steps.back().what, "dealt");
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
}

TEST_F(ServerEvents, TheEndOfTheFlowerRevealStartsTheTurn) {
  scene.ResetTable();
  ASSERT_EQ(scene.Clock().bVisible, 0);
  const int sorts = scene.sorts;
  info.SetWord(13, 2);  // the opposite chair's turn
  EXPECT_EQ(scene.OnGameEvent({CMJScene::kEventFlowersShown, nullptr}), 1);
  // The own hand is sorted and the clock runs for the seat whose turn it is.
  EXPECT_EQ(scene.sorts, sorts + 1);
  EXPECT_EQ(scene.Clock().bVisible, 1);
  EXPECT_EQ(scene.Clock().nPointTo, 2 * kMJViewTop);
  EXPECT_GT(scene.GetClockSeconds(), 0);
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
}

TEST_F(ServerEvents, PlayThatWentOnDuringTheDealKeepsItsTurnAfterTheReveal) {
  // The hand data says the opposite chair is to throw, but before the deal
  // is shown that seat has thrown and the left seat after it: the own chair
  // is now offered a pong and a chow on the left seat's throw.
  scene.ResetTable();
  info.SetWord(13, 2);
  scene.OnTileThrown(Throw(2, 42).Span());
  scene.OnTileThrown(Throw(1, 18, {0x1 | 0x4 | 0x20, 0, 0, 0}).Span());
  Heard();
  const int sorts = scene.sorts;
  EXPECT_EQ(scene.OnGameEvent({CMJScene::kEventFlowersShown, nullptr}), 1);
  EXPECT_EQ(scene.sorts, sorts + 1);
  // The clock keeps counting the claim seconds at the own seat, and the
  // offers stay for auto-play or the player to answer.
  EXPECT_EQ(scene.Clock().bVisible, 1);
  EXPECT_EQ(scene.Clock().nPointTo, 2 * kMJViewOwn);
  EXPECT_EQ(scene.GetClockSeconds(), 8);
  const int on[] = {0, 1, 0, 1, 0, 1};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(scene.IsOperationButtonOn(k), on[k]) << k;
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
}

TEST_F(ServerEvents, TheStartControlWaitsBelowTheTableUntilAHandBegins) {
  const Control* c = scene.Entities().GetControl(scene.StartControlId());
  ASSERT_NE(c, nullptr);
  const Entity* start = scene.Entities().GetEntity(c->GetEntityId());
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->IsVisible());
  EXPECT_EQ(start->Geometry().worldX, kScreen.cx / 2);
  EXPECT_EQ(start->Geometry().worldY, 6 * kScreen.cy / 7);
  const ControlEventAction* click = c->GetEventAction(control_event::kLeftClick);
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(click->actionId, CMJScene::kEventStartClick);
  Frame();
  Save("start_control.png");
  // Its caption is drawn where it stands.
  const RECT r{start->GetLeft(), start->GetTop(), start->GetRight(), start->GetBottom()};
  EXPECT_GT(LightShare(r), 0.05);
  scene.OnNewHandData();
  EXPECT_FALSE(start->IsVisible());
}

TEST_F(ServerEvents, BodiesThatDoNotHoldTheirFieldsAreRefused) {
  struct Case {
    const char* what;
    std::function<void()> send;
  };
  const Case cases[] = {
      {"short throw", [&] { scene.OnTileThrown(Throw(1, 4).Cut(21).Span()); }},
      {"throw by no chair", [&] { scene.OnTileThrown(Throw(7, 4).Span()); }},
      {"throw of no tile", [&] { scene.OnTileThrown(Throw(1, 152).Span()); }},
      {"short draw", [&] { scene.OnTileDrawn(Body(2).Span()); }},
      {"draw by no chair", [&] { scene.OnTileDrawn(Body(3).Set(0, -1).Span()); }},
      {"short pong meld", [&] { scene.OnPengMeld(Meld(2, 1, 4, {13, 22, -1}).Cut(10).Span()); }},
      {"meld from no chair", [&] { scene.OnChiMeld(Meld(2, 9, 4, {13, 22, -1}).Span()); }},
      {"kong meld short of its wall word", [&] { scene.OnGangMeld(CMJScene::kMsgAddedGang, Meld(2, 2, 4, {}).Cut(11).Span()); }},
      {"short kong claim", [&] { scene.OnGangClaimed(Body(7).Span()); }},
      {"short pong claim", [&] { scene.OnPengClaimed(Body(3).Span()); }},
      {"flower of no tile", [&] { scene.OnFlowerReplaced(Body(7).Set(3, 1).Set(4, 200).Set(5, -1).Span()); }},
      {"dealt count past the list", [&] { scene.OnTilesDealt(Body(40).Set(1, 0).Set(2, 33).Span()); }},
      {"dealt count past the body", [&] { scene.OnTilesDealt(Body(10).Set(1, 0).Set(2, 13).Span()); }},
      {"dealt unknown tile", [&] { scene.OnTilesDealt(Body(4).Set(1, 0).Set(2, 1).Set(3, 200).Span()); }},
      {"short hand result", [&] { scene.OnHandResult(Body(175).Span()); }},
      {"short see-hand answer", [&] { scene.OnSeeHandAnswer(Body(5).Span()); }},
      {"left from no chair", [&] { scene.OnPlayerLeftOrBack(Body(5).Set(3, 4).Set(4, 2).Span()); }},
  };
  for (const Case& c : cases) {
    scene.log.clear();
    scene.SetClockSeconds(6);
    c.send();
    EXPECT_EQ(scene.log.size(), 1u) << c.what;
    EXPECT_TRUE(Heard().empty()) << c.what;
    EXPECT_EQ(scene.GetClockSeconds(), 6) << c.what;
    EXPECT_EQ(Standing(kMJViewOwn), 13) << c.what;
    EXPECT_EQ(Hand(kMJViewOwn, 1).nCode, kOwn[0]) << c.what;
    for (int v = 0; v < 4; ++v) EXPECT_FALSE(Mark(v).bVisible) << c.what;
  }
  EXPECT_TRUE(scene.chat.empty());
}

}  // namespace
}  // namespace mj_test
