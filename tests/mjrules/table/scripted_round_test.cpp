// Three rounds played on a model built with the game's parameters: claims,
// a gang with its replacement, a win on a discard, a self-drawn win and a
// drawn hand, each settled, with the records checked after every step.
#include <gtest/gtest.h>

#include "table_fixtures.h"

namespace {

// Plays three linked rounds on one table and checks state, melds, scores and records after the
// steps of each. The walls of the first two rounds are arranged so that chosen chairs hold exactly
// the tiles their claims and wins need; the third runs the wall dry. Each round goes through
// InitRoundState, StartPlainRound, play, the round-over status bit and SettleRound. The record
// from one settlement is the input of the next InitRoundState, which takes the banker and the
// banker's run from it. User scores are not reset in between, so later totals include earlier
// rounds.
constexpr int32_t kIndicator = Honour(7, 3);  // jokers: the third dragon
// The other three copies of the joker tile sit where neither arranged round reaches them: round 1
// deals positions 48 to 100 and round 2 deals 24 to 76. No hand then holds a joker that would open
// extra claims or wins.
const std::map<int32_t, int32_t> kJokersFarAway = {{130, Honour(7, 0)}, {131, Honour(7, 1)},
                                                   {132, Honour(7, 2)}};

class ScriptedRound : public ::testing::Test {
 protected:
  void SetUp() override {
    t_ = MakeGameTable<ScoredTable>();
    SeatFour(*t_.table);
  }

  ScoredTable& T() { return *t_.table; }
  int32_t Hand(int32_t chair) { return T().CountHandTiles(chair); }

  // Takes a throw through its full sequence: ValidateThrow fills the ids that ThrowCards consumes,
  // then the status is updated and the turn passes. Afterwards the current chair is the next one
  // in turn and the claim window is open. A failed ASSERT in here leaves only this helper, not the
  // calling test.
  void Throw(int32_t chair, int32_t id) {
    ASSERT_TRUE(T().IsHeldBy(chair, id));
    std::array<int32_t, 64> ids{};
    ASSERT_EQ(T().ValidateThrow(chair, ThrowList(id), 0, 0, ids), 1);
    ASSERT_EQ(T().ThrowCards(chair, ids), 1);
    T().AfterThrowStatus();
    T().PassTurn();
    EXPECT_EQ(T().GetTileState(id), kTileThrown);
    EXPECT_EQ(T().GetThrownList(chair).back(), id);
    EXPECT_TRUE(T().GetStatus() & kStatusClaimsOpen);
  }

  // Settles the round for real: the 0 after the chair means the result is applied to the users, so
  // call it once per round. GetEndInfoSize is in bytes, hence the division by 4. It returns a
  // value, which rules out ASSERT macros here.
  std::vector<int32_t> EndRecord(int32_t chair) {
    std::vector<int32_t> record(size_t(T().GetEndInfoSize() / 4), 0);
    EXPECT_EQ(T().SettleRound(record, 0, chair, 0, {}), 1);
    return record;
  }

  TableUnderTest<ScoredTable> t_;
};

TEST_F(ScriptedRound, ClaimsGangWinOnDiscardThenSelfDrawnThenDrawnHand) {
  // ---- Round 1: banker 0, dice 3 + 4: break 48, joker indicator at 34.
  const auto deal1 = DealPositions({3, 4});
  std::map<int32_t, int32_t> layout = kJokersFarAway;
  layout[34] = kIndicator;
  const int32_t t1 = Suit(0, 5), t2 = Suit(1, 3), t3 = Suit(2, 7), t4 = Suit(2, 9, 1);
  // After throwing the 5, chair 0 holds three runs, a triplet of the first honour and a single 9,
  // so it waits for a second 9 to make the pair. Chair 3 holds that 9 as well as the three 7s for
  // the gang; chair 2 holds two 5s for the peng, and chair 1 the 4 and 5 for the chi.
  PlaceHands(layout, deal1,
             {{{t1, Suit(0, 1), Suit(0, 2), Suit(0, 3), Suit(1, 6), Suit(1, 7), Suit(1, 8), Suit(2, 1),
                Suit(2, 2), Suit(2, 3), Honour(1), Honour(1, 1), Honour(1, 2), Suit(2, 9)},
               {Suit(1, 4), Suit(1, 5), t3, Honour(5), Honour(1, 3), Honour(2, 3), Honour(3, 1),
                Suit(0, 7, 1), Suit(2, 4, 1), Suit(1, 8, 1), Suit(0, 2, 2), Suit(2, 2, 2), Suit(1, 1, 2)},
               {Suit(0, 5, 1), Suit(0, 5, 2), t2, Honour(2), Honour(2, 1), Honour(2, 2), Honour(3),
                Honour(4), Suit(1, 9), Suit(2, 5), Suit(0, 9), Suit(1, 1, 1), Honour(6)},
               {Suit(2, 7, 1), Suit(2, 7, 2), Suit(2, 7, 3), t4, Honour(4, 1), Honour(3, 2), Honour(5, 1),
                Honour(6, 1), Suit(0, 9, 1), Suit(1, 2, 1), Suit(0, 4, 3), Suit(2, 1, 3), Suit(1, 9, 3)}}});
  t_.random->wall = ArrangeWall(layout);
  // One pair of dice per round, used up in order. The banker needs just one scripted value, since
  // rounds 2 and 3 get theirs from the previous record.
  t_.random->dice = {{3, 4}, {6, 6}, {3, 4}};
  t_.random->values = {0};  // the first banker

  ASSERT_EQ(T().InitRoundState({}), 1);
  ASSERT_EQ(StartPlainRound(T()), kStartOk);
  EXPECT_EQ(T().GetBanker(), 0);
  EXPECT_EQ(T().GetBreakPosition(), 48);
  EXPECT_EQ(T().GetJokerPosition(), 34);
  EXPECT_EQ(T().GetJokerId(), kIndicator);
  EXPECT_EQ(T().GetDrawnCount(), 53);
  EXPECT_EQ(T().GetDrawPosition(), 101);
  EXPECT_EQ(Hand(0), 14);
  for (int32_t c = 1; c < 4; ++c) EXPECT_EQ(Hand(c), 13);
  EXPECT_EQ(T().GetCurrentChair(), 0);
  EXPECT_EQ(T().GetStatus() & 0x101, 0x101u);
  EXPECT_STREQ(T().GetRoundId(), "0123456789abcdef0123456789abcd");

  // Chair 0 throws the 5; chair 2 pengs it with its two 5s.
  Throw(0, t1);
  // Nobody else can use this tile, so chair 2's claim is marked as alone and MustWaitPeng has no
  // other answer to wait for.
  EXPECT_EQ(T().GetClaimOptionsOf(2), kClaimPeng);
  EXPECT_EQ(T().GetClaimFlagsOf(2) & kClaimAlone, kClaimAlone);
  const MJClaimRequest peng = Claim(2, 0, t1, Suit(0, 5, 1), Suit(0, 5, 2));
  ASSERT_EQ(T().ValidatePeng(peng), 1);
  EXPECT_EQ(T().MustWaitPeng(peng), 0);
  T().OnPeng(peng);
  EXPECT_EQ(T().GetCurrentChair(), 2);
  // Two tiles leave the hand for the meld, 13 - 2 = 11. The claimed tile also leaves the thrower's
  // list and gets a state of its own, different from that of the two tiles that came from the
  // hand.
  EXPECT_EQ(Hand(2), 11);
  EXPECT_TRUE(T().GetThrownList(0).empty());
  EXPECT_EQ(T().GetTileState(t1), kTileClaimedPeng);
  EXPECT_EQ(T().GetTileState(Suit(0, 5, 1)), kTilePeng);
  ASSERT_EQ(T().GetMelds(2, CMJTableEx::kPengs).size(), 1u);
  EXPECT_EQ(T().GetMelds(2, CMJTableEx::kPengs)[0].nSource, 0);
  EXPECT_EQ(T().GetClaimCount(CMJTableEx::kPengs, 0, 2), 1);

  // Chair 2 throws the 3 of the second suit; chair 1, next in turn, chis.
  Throw(2, t2);
  EXPECT_EQ(T().GetCurrentChair(), 1);
  const MJClaimRequest chi = Claim(1, 2, t2, Suit(1, 4), Suit(1, 5));
  ASSERT_EQ(T().ValidateChi(chi), 1);
  EXPECT_EQ(T().MustWaitChi(chi), 0);
  T().OnChi(chi);
  EXPECT_EQ(Hand(1), 11);
  EXPECT_EQ(T().GetTileState(t2), kTileClaimedChi);
  EXPECT_EQ(T().GetMelds(1, CMJTableEx::kChis).size(), 1u);

  // Chair 1 throws the 7 of the third suit; chair 3 gangs it and draws the
  // replacement from behind the break.
  Throw(1, t3);
  // Three matching 7s allow both a peng and a gang. Chair 3 may take the tile although chair 0 is
  // next in turn.
  EXPECT_EQ(T().GetClaimOptionsOf(3), kClaimPeng | kClaimGang);
  const MJClaimRequest gang = Claim(3, 1, t3, Suit(2, 7, 1), Suit(2, 7, 2), Suit(2, 7, 3), 1);
  ASSERT_EQ(T().ValidateMnGang(gang), 1);
  // The gang is announced before it is carried out: this raises the status bit under which it
  // could be robbed, MustWaitMnGang then asks whether anyone has to be waited for, and OnMnGang
  // clears the bit.
  T().SetSpecialOption(gang);
  EXPECT_TRUE(T().GetStatus() & kStatusRobMnGang);
  EXPECT_EQ(T().MustWaitMnGang(gang), 0);  // nobody can rob it
  T().OnMnGang(gang);
  EXPECT_FALSE(T().GetStatus() & kStatusRobMnGang);
  EXPECT_EQ(Hand(3), 10);
  const int32_t replacement = T().DrawGangTile(3);
  // The replacement comes from the far end of the wall, two positions before the break at 48, so
  // the front draw position is not involved. The hand goes from 13 - 3 = 10 to 11.
  EXPECT_EQ(replacement, T().GetWall()[46].nId);
  EXPECT_EQ(T().GetReplacementCount(), 1);
  EXPECT_EQ(Hand(3), 11);
  EXPECT_TRUE(T().IsHeldBy(3, replacement));
  EXPECT_EQ(T().GetTileState(t3), kTileClaimedGang);

  // Chair 3 throws the 9 that chair 0 waits for: a win on a discard.
  Throw(3, t4);
  EXPECT_EQ(T().GetClaimOptionsOf(0) & kClaimHu, kClaimHu);
  MJClaimRequest hu = Claim(0, 3, t4);
  // For a win, the first id slot carries the kind of win and not a tile.
  hu.nIds[0] = kHuOnDiscard;
  ASSERT_EQ(T().ValidateHu(hu), 1);
  ASSERT_EQ(T().ResolveHuClaim(hu), 1);
  EXPECT_EQ(T().GetWinner(), 0);
  EXPECT_EQ(T().GetDiscarder(), 3);
  EXPECT_EQ(T().GetWinningTile(), t4);
  EXPECT_EQ(T().GetHuDetail(0).dwFlags[0] & 0x7, DWORD(kHuOnDiscard));
  EXPECT_EQ(T().ComputeWinFlags(), 0x1000000);
  // The bit goes in before the record is made; it is also what makes the throw and the peng
  // further down be refused.
  T().SetStatusBits(kStatusRoundOver);
  const std::vector<int32_t> end1 = EndRecord(0);
  EXPECT_EQ(end1[EndWord::kRoundEndFlags], 0x1000000);
  EXPECT_EQ(end1[EndWord::kBankerStay], 1);
  EXPECT_EQ(end1[EndWord::kLevelAmount], 10);
  EXPECT_EQ(end1[EndWord::kSilverStake], 8);
  // Only the discarder pays for a win on a discard. Two units at level amount 10 and silver stake
  // 8 move 20 points and 16 silver: chair 0 ends at 520 and 1016, chair 3 at 480 and 984.
  const int32_t hand1[4] = {2, 0, 0, -2};
  for (int32_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(end1[EndWord::kHandScores + c], hand1[c]);
    EXPECT_EQ(end1[EndWord::kScoreDelta + c], hand1[c] * 10);
    EXPECT_EQ(end1[EndWord::kSilverDelta + c], hand1[c] * 8);
    EXPECT_EQ(end1[EndWord::kHuValues + c], c == 0 ? 1 : 0);
    EXPECT_EQ(end1[EndWord::kMnGangCounts + c], c == 3 ? 1 : 0);
    EXPECT_EQ(T().GetChairUser(c)->nScore, 500 + hand1[c] * 10);
    EXPECT_EQ(T().GetChairUser(c)->nSilver, 1000 + hand1[c] * 8);
  }
  EXPECT_EQ(end1[EndWord::kWinner], 0);
  EXPECT_EQ(end1[EndWord::kDiscarder], 3);
  EXPECT_EQ(end1[EndWord::kWinningTile], t4);
  EXPECT_EQ(end1[EndWord::kWinnerCount], 1);
  EXPECT_EQ(end1[EndWord::kNextBanker], 0);
  EXPECT_EQ(end1[EndWord::kBankerRun], 1);
  // Once the round is over nothing is accepted.
  std::array<int32_t, 64> ids{};
  EXPECT_EQ(T().ValidateThrow(0, ThrowList(Suit(0, 1)), 0, 0, ids), 0);
  EXPECT_EQ(T().ValidatePeng(peng), 0);

  // ---- Round 2: the banker stays (run 2); dice 6 + 6: break 24, draws from 77.
  const auto deal2 = DealPositions({6, 6});
  // Starting again from the joker placement drops the hands of round 1, which would otherwise
  // clash with the new ones.
  layout = kJokersFarAway;
  layout[0] = kIndicator;
  const int32_t w = Suit(2, 5, 1);
  // The deal takes 53 tiles from the break at 24, so 77 is the first front draw. It goes to chair
  // 3, next after banker 0.
  layout[77] = w;
  std::array<std::vector<int32_t>, 4> hands2{};
  hands2[0] = {Honour(5), Suit(0, 1), Suit(0, 3), Suit(0, 5), Suit(0, 7), Suit(0, 9), Suit(1, 2),
               Suit(1, 4), Suit(1, 6), Suit(1, 8), Suit(2, 1), Suit(2, 3), Suit(2, 7), Honour(1)};
  // Three runs and a triplet are complete, so the 5 of the third suit is a lone tile waiting for
  // its pair, which the draw at 77 brings.
  hands2[3] = {Suit(0, 1, 1), Suit(0, 2, 1), Suit(0, 3, 1), Suit(0, 4, 1), Suit(0, 5, 1), Suit(0, 6, 1),
               Suit(1, 1, 1), Suit(1, 2, 1), Suit(1, 3, 1), Honour(2), Honour(2, 1), Honour(2, 2), Suit(2, 5)};
  PlaceHands(layout, deal2, hands2);
  t_.random->wall = ArrangeWall(layout);
  ASSERT_EQ(T().InitRoundState(end1), 1);
  EXPECT_EQ(T().GetBankerRun(), 2);
  ASSERT_EQ(StartPlainRound(T()), kStartOk);
  EXPECT_EQ(T().GetBanker(), 0);
  EXPECT_EQ(T().GetBreakPosition(), 24);
  EXPECT_EQ(T().GetDrawPosition(), 77);
  EXPECT_EQ(T().GetRoundCount(), 2);

  Throw(0, Honour(5));
  EXPECT_EQ(T().GetCurrentChair(), 3);
  t_.clock->Advance(9500);  // whoever could claim has let the window pass
  EXPECT_EQ(T().CanProceedAfterThrow(3), 1);
  // DrawTile returns a wall position, not a tile id, which is why the loop in round 3 looks the id
  // up through GetWall.
  EXPECT_EQ(T().DrawTile(3), 77);
  T().CloseClaims();
  EXPECT_EQ(Hand(3), 14);
  EXPECT_EQ(T().GetDraws(3), 1);
  // For a self-drawn win the source is the winner's own chair.
  MJClaimRequest self = Claim(3, 3, w);
  self.nIds[0] = kHuSelfDrawn;
  ASSERT_EQ(T().ValidateHu(self), 1);
  ASSERT_EQ(T().ResolveHuClaim(self), 1);
  EXPECT_EQ(T().ComputeWinFlags(), 0x2000000);
  T().SetStatusBits(kStatusRoundOver);
  const std::vector<int32_t> end2 = EndRecord(3);
  // All three others pay one unit each, whereas the discard win had a single payer. Totals add up
  // over both rounds: chair 0 stands at 500 + (2 - 1) * 10 = 510.
  const int32_t hand2[4] = {-1, -1, -1, 3};
  for (int32_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(end2[EndWord::kHandScores + c], hand2[c]);
    EXPECT_EQ(end2[EndWord::kScoreDelta + c], hand2[c] * 10);
    EXPECT_EQ(end2[EndWord::kSilverDelta + c], hand2[c] * 8);
    EXPECT_EQ(T().GetChairUser(c)->nScore, 500 + (hand1[c] + hand2[c]) * 10);
  }
  EXPECT_EQ(end2[EndWord::kBankerStay], 0);
  EXPECT_EQ(end2[EndWord::kNextBanker], 3);  // the banker lost: the next chair deals
  // The record holds the run of the round just played. InitRoundState then starts again at 1,
  // because the next banker is a different chair.
  EXPECT_EQ(end2[EndWord::kBankerRun], 2);

  // ---- Round 3: banker 3, every chair throws what it draws until the wall ends.
  t_.random->wall.clear();
  ASSERT_EQ(T().InitRoundState(end2), 1);
  EXPECT_EQ(T().GetBankerRun(), 1);
  ASSERT_EQ(StartPlainRound(T()), kStartOk);
  EXPECT_EQ(T().GetBanker(), 3);
  EXPECT_EQ(T().GetBreakPosition(), 14);
  EXPECT_EQ(T().GetJokerPosition(), 0);
  Throw(3, T().GetFirstHandTile(3));
  int32_t draws = 0;
  for (;;) {
    const int32_t chair = T().GetCurrentChair();
    int32_t pos = T().DrawTile(chair);
    // Banker 3 with a dice sum of 7 puts the indicator at 0 and the first draw at 14 + 53 = 67, so
    // the wall is used up to 135 before this branch is entered. DrawTile would return the same
    // position again unless SkipWallTile moved past it.
    if (pos == T().GetJokerPosition()) {
      // The indicator is never drawn: this caller lays it aside.
      EXPECT_EQ(T().GetWall()[pos].nState, kTileInWall);
      T().SkipWallTile(chair);
      pos = T().DrawTile(chair);
    }
    if (pos < 0) break;
    ++draws;
    T().CloseClaims();
    ASSERT_EQ(Hand(chair), 14);
    Throw(chair, T().GetWall()[pos].nId);
    // This check also ends the test when Throw has failed inside, since its own ASSERT cannot stop
    // the loop.
    ASSERT_EQ(Hand(chair), 13);
    // A bound against an endless loop, should DrawTile never report the end of the wall.
    ASSERT_LT(draws, 200);
  }
  // Positions 67 to 135 give 69 draws and 1 to 13 give 13 more: 82, the whole wall less the deal
  // and the indicator.
  EXPECT_EQ(draws, 136 - 53 - 1);
  EXPECT_TRUE(T().IsWallExhausted(0));
  T().SetRoundDraw(T().GetCurrentChair());
  T().SetStatusBits(kStatusRoundOver);
  const std::vector<int32_t> end3 = EndRecord(0);
  EXPECT_EQ(end3[EndWord::kRoundEndFlags], kEndDraw);
  EXPECT_EQ(end3[EndWord::kBankerStay], 0);
  // After a drawn hand the deal passes on as well, from chair 3 to chair 2.
  EXPECT_EQ(end3[EndWord::kNextBanker], 2);
  for (int32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(end3[EndWord::kScoreDelta + c], 0);
    EXPECT_EQ(end3[EndWord::kSilverDelta + c], 0);
    EXPECT_EQ(T().GetChairUser(c)->nScore, 500 + (hand1[c] + hand2[c]) * 10);
  }
}

}  // namespace
