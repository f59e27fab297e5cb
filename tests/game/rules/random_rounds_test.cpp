// A thousand rounds played on the rules model by a random legal policy
// with fixed seeds: after every step the 136 tiles are all accounted for,
// every round ends, and every settlement sums to zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "game/rules/win_feasibility.h"
#include "rule_fixture.h"

namespace {

// Supplies the table's dice, wall and ids from the engine that also drives the player's choices.
// One seed therefore fixes a whole run, but one more or one fewer number taken anywhere shifts
// everything that follows.
class SeededRandom final : public TableRandom {
 public:
  explicit SeededRandom(std::mt19937& rng) : rng_(rng) {}
  // Zero or negative n gives 0 without taking a number from the engine, which also keeps the
  // modulo from dividing by zero.
  int32_t Value(int32_t n) override { return n > 0 ? int32_t(rng_() % uint32_t(n)) : 0; }
  void Dice(int32_t, int32_t& d1, int32_t& d2) override {
    d1 = 1 + Value(6);
    d2 = 1 + Value(6);
  }
  // A negative n is raised to 0 first, because its cast to size_t would ask for a huge vector.
  // std::shuffle may use the engine differently in each standard library, so a seed can give other
  // walls on another platform.
  std::vector<int32_t> Permutation(int32_t n, int32_t) override {
    std::vector<int32_t> ids(size_t(std::max(n, 0)));
    std::iota(ids.begin(), ids.end(), 0);
    std::shuffle(ids.begin(), ids.end(), rng_);
    return ids;
  }
  void HexId(std::span<char, 30> out) override {
    for (char& c : out) c = "0123456789abcdef"[rng_() % 16];
  }

 private:
  std::mt19937& rng_;
};

// In a passing run selfDrawn, onDiscard, robbed and drawn add up to rounds, since each round ends
// through exactly one of them.
struct Tally {
  int32_t rounds = 0, selfDrawn = 0, onDiscard = 0, robbed = 0, drawn = 0, kongs = 0, pengs = 0, chis = 0;
};

class RandomPlayer {
 public:
  RandomPlayer(uint32_t seed, Tally& tally) : rng_(seed), tally_(tally) {
    auto clock = std::make_unique<ManualTableClock>();
    // The raw pointer is taken before the move, because the table owns the clock afterwards and
    // the player still has to advance it.
    clock_ = clock.get();
    t_.SetClock(std::move(clock));
    t_.SetRandom(std::make_unique<SeededRandom>(rng_));
    t_.SetLogSink([this](const std::string& line) { log_.push_back(line); });
    SeatFour(t_, 0, 1 << 30);
  }

  // Plays one round as alternating OwnTurn and Claims calls that hand chair and drawn to each
  // other by reference. After OwnTurn, drawn is the discard; after Claims, it is the tile just
  // drawn, or -1 after a peng or chi.
  void PlayRound() {
    ASSERT_EQ(t_.InitRoundState(prev_), 1);
    int32_t bad = -1;
    ASSERT_EQ(t_.StartRound(&bad, 1, 100, 0, 0, 0, 0, 0, 0, 0, 0, 10, -2000000000, 2000000000), kStartOk);
    ASSERT_TRUE(TilesConserved(t_));
    ASSERT_EQ(t_.CountHandTiles(t_.GetBanker()), 14);
    int32_t chair = t_.GetCurrentChair();
    // The banker starts with 14 tiles and has drawn none, so any held tile serves as the drawn one
    // for the first check for a win.
    int32_t drawn = t_.GetFirstHandTile(chair);
    bool over = false;
    for (int32_t step = 0; step < 400 && !over; ++step) {
      OwnTurn(chair, drawn, over);
      ASSERT_TRUE(TilesConserved(t_)) << "after the turn of chair " << chair;
      if (over) break;
      Claims(chair, drawn, over);
      ASSERT_TRUE(TilesConserved(t_)) << "after the claims on chair " << chair << "'s discard";
      // A failed ASSERT leaves only the helper it stands in, so the round has to be stopped here.
      if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_TRUE(over) << "the round did not end";
    t_.SetStatusBits(kStatusRoundOver);
    const HandResultRecord result = t_.SettleHand(t_.GetBanker());
    int32_t sum = 0;
    for (int32_t c = 0; c < 4; ++c) sum += result.HandScore(c);
    ASSERT_EQ(sum, 0);
    if (result.RoundFlags() == HandResultRecord::kRoundDrawn) {
      ASSERT_EQ(result.BreakdownEnd(), -1);
    } else {
      ASSERT_GT(result.HuValue(result.FirstWinner()), 0);
      ASSERT_GT(result.HandScore(result.FirstWinner()), 0);
    }
    ASSERT_TRUE(TilesConserved(t_));
    // The settled words feed the next InitRoundState, so the rounds of one player form a chain;
    // the first starts from an empty vector.
    prev_ = result.Words();
    ++tally_.rounds;
    // The log is never cleared, so lines from earlier rounds are scanned again.
    for (const std::string& line : log_) ASSERT_EQ(line.find("记分总和不为0"), std::string::npos) << line;
  }

 private:
  int32_t Pick(int32_t n) { return n > 0 ? int32_t(rng_() % uint32_t(n)) : 0; }
  // Returns a copy, so a caller can walk it while a kong changes the hand.
  std::vector<int32_t> Held(int32_t chair) {
    std::array<int32_t, 64> ids{};
    const int32_t n = t_.CollectHandIds(chair, ids);
    return {ids.begin(), ids.begin() + n};
  }
  // Up to n held ids of the tile's index, wild tiles left out.
  std::vector<int32_t> HeldOfIndex(int32_t chair, int32_t tile, size_t n) {
    // Since tile itself is skipped, a held tile yields only its other copies: three results mean
    // four of a kind. The list may be shorter than n.
    std::vector<int32_t> out;
    for (int32_t id : Held(chair))
      if (out.size() < n && id != tile && MJ_IsSameIndex(id, tile, 0) && !t_.IsJokerTile(id)) out.push_back(id);
    return out;
  }
  void Win(MJClaimRequest request, Tally& tally, int32_t& counter, bool& over) {
    // The claim must pass validation before it is resolved, and over is set only once both
    // succeed. The counter passed in decides which kind of win is tallied.
    ASSERT_EQ(t_.ValidateHu(request), 1);
    ASSERT_GT(t_.ResolveHuClaim(request), 0);
    t_.ComputeWinFlags();
    ++counter;
    (void)tally;
    over = true;
  }
  // A kong about to be made: the first chair that may rob it does.
  bool Robbed(const MJClaimRequest& kong, int32_t source, int32_t gangKind, bool& over) {
    // Runs before the kong is melded, so a robbed kong never reaches OnPnGang or OnMnGang. Entries
    // 4 to 7 of robbers flag chairs 0 to 3, and the lowest flagged chair wins.
    t_.SetSpecialOption(kong);
    std::array<int32_t, 8> robbers{};
    if (t_.CollectRobGang(kong, robbers) == 0) return false;
    for (int32_t c = 0; c < 4; ++c)
      if (robbers[size_t(4 + c)]) {
        MJClaimRequest hu = Claim(c, source, kong.nTile);
        hu.nIds[0] = kHuRobGang;
        hu.nIds[1] = gangKind;
        Win(hu, tally_, tally_.robbed, over);
        return true;
      }
    return false;
  }

  // A kong made: the replacement, or the drawn end of the round.
  void Replace(int32_t chair, int32_t& drawn, bool& over) {
    ++tally_.kongs;
    drawn = t_.DrawGangTile(chair);
    if (drawn < 0) {
      t_.SetRoundDraw(chair);
      ++tally_.drawn;
      over = true;
    }
  }

  // Each kong starts another pass, so its replacement tile is checked for a win and for further
  // kongs. A hand has room for four kongs at most, as each takes three of its thirteen places, so
  // eight passes always leave one for the throw.
  void OwnTurn(int32_t& chair, int32_t& drawn, bool& over) {
    for (int32_t actions = 0; actions < 8; ++actions) {
      ASSERT_EQ(t_.GetCurrentChair(), chair);
      // After a peng or chi drawn is -1, which rules out a self-drawn win on that turn.
      if (drawn >= 0 && t_.IsHeldBy(chair, drawn) && t_.CanHuSelfDrawn(chair, chair, drawn)) {
        MJClaimRequest hu = Claim(chair, chair, drawn);
        hu.nIds[0] = kHuSelfDrawn;
        Win(hu, tally_, tally_.selfDrawn, over);
        return;
      }
      // A concealed kong now and then.
      const auto held = Held(chair);
      bool acted = false;
      // Each of four equal tiles gets its own one-in-three chance, so a complete set is declared
      // with probability 1 - (2/3)^4, about 0.80, in each pass.
      for (int32_t id : held) {
        const auto same = HeldOfIndex(chair, id, 3);
        if (same.size() == 3 && !t_.IsJokerTile(id) && Pick(3) == 0) {
          const MJClaimRequest kong = Claim(chair, chair, id, same[0], same[1], same[2]);
          ASSERT_EQ(t_.ValidateAnGang(kong), 1);
          t_.OnAnGang(kong);
          Replace(chair, drawn, over);
          acted = true;
          break;
        }
      }
      if (over) return;
      if (acted) continue;
      // An added kong on a peng, which another chair may rob.
      for (const MJMeld& peng : t_.GetMelds(chair, CMJTableEx::kPengs)) {
        // The peng's own tiles are no longer in the hand, so only the fourth copy can turn up. A
        // peng already raised to a kong finds none and is skipped.
        const auto fourth = HeldOfIndex(chair, peng.nIds[0], 1);
        if (fourth.empty() || Pick(2) != 0) continue;
        MJClaimRequest kong = Claim(chair, chair, fourth[0], peng.nIds[0], peng.nIds[1], peng.nIds[2], 2);
        ASSERT_EQ(t_.ValidatePnGang(kong), 1);
        if (Robbed(kong, chair, 2, over)) return;
        t_.OnPnGang(kong);
        Replace(chair, drawn, over);
        acted = true;
        // Leave at once: the call above may have changed the list of melds being walked.
        break;
      }
      if (over) return;
      if (acted) continue;
      // The throw: mostly the tile that leaves the hand nearest a win, now
      // and then any tile (a wild one too, for 飘); the automatic throw when
      // the rules refuse it.
      const auto hand = Held(chair);
      ASSERT_FALSE(hand.empty());
      int32_t tile = hand[size_t(Pick(int32_t(hand.size())))];
      if (Pick(5) != 0) tile = NearestToWin(chair, hand);
      std::array<int32_t, 64> out{};
      // The automatic tile is validated as well, because ValidateThrow also fills out, which
      // ThrowCards needs.
      if (!t_.ValidateThrow(chair, ThrowList(tile), 0, 0, out)) {
        MJThrowRequest request;
        request.nChair = chair;
        t_.MakeAutoThrow(request);
        tile = request.nIds[0];
        ASSERT_EQ(t_.ValidateThrow(chair, ThrowList(tile), 0, 0, out), 1) << "no throw accepted";
      }
      ASSERT_EQ(t_.ThrowCards(chair, out), 1);
      // The discarder is never offered its own tile.
      ASSERT_EQ(t_.GetClaimOptionsOf(chair), 0);
      t_.AfterThrowStatus();
      // The table's current chair moves on here, while chair keeps naming the discarder for
      // Claims.
      t_.PassTurn();
      drawn = tile;  // the tile now on the table
      return;
    }
    FAIL() << "own turn without a throw";
  }

  // Takes each tile that is not wild out of the counts in turn and keeps the one whose removal
  // leaves the fewest wild tiles missing for a win. If the hand is all wild, its first tile is
  // returned.
  int32_t NearestToWin(int32_t chair, const std::vector<int32_t>& hand) {
    CQorvTableRule::Counters counts = t_.GetCounters(chair);
    const int32_t wild = t_.JokerIndex();
    const int32_t wilds = wild > 0 ? counts[size_t(wild)] : 0;
    if (wild > 0) counts[size_t(wild)] = 0;
    int32_t best = hand[0], bestNeed = 1 << 30;
    for (int32_t id : hand) {
      const int32_t index = MJ_CalcIndex(id, 0);
      if (index == wild) continue;
      --counts[size_t(index)];
      const int32_t need = MinWildsToWin(counts.data(), false) - wilds;
      ++counts[size_t(index)];
      // Ties are settled by a coin flip per tile, which favours later ones: of three equal tiles
      // the chances are 1/4, 1/4 and 1/2.
      if (need < bestNeed || (need == bestNeed && Pick(2) == 0)) best = id, bestNeed = need;
    }
    return best;
  }

  // Settles the discard: a win ends the round, a meld makes its claimer the next chair to play,
  // and otherwise the next chair in turn draws.
  void Claims(int32_t& chair, int32_t& tile, bool& over) {
    const int32_t discarder = chair;
    // Hu first: whoever is offered it takes it.
    for (int32_t c = 0; c < 4; ++c)
      if (t_.GetClaimOptionsOf(c) & kClaimHu) {
        MJClaimRequest hu = Claim(c, discarder, tile);
        hu.nIds[0] = kHuOnDiscard;
        Win(hu, tally_, tally_.onDiscard, over);
        return;
      }
    // Each chair with an offer claims its best one half of the time.
    int32_t best = -1, bestPriority = 0, bestOption = 0;
    for (int32_t c = 0; c < 4; ++c) {
      const int32_t options = t_.GetClaimOptionsOf(c);
      if (!options) continue;
      if (Pick(2) == 0) {
        t_.PassClaim(Claim(c, discarder, tile));
        continue;
      }
      const int32_t option = (options & kClaimGang) ? kClaimGang : (options & kClaimPeng) ? kClaimPeng : kClaimChi;
      const int32_t priority = t_.ClaimPriority(c, discarder, option);
      // Kind counts before distance: after a discard by chair 0, a peng by chair 1 rates 197 and
      // beats a chi by chair 3, which rates 99.
      if (priority > bestPriority) best = c, bestPriority = priority, bestOption = option;
    }
    if (best >= 0) {
      if (bestOption == kClaimGang) {
        const auto three = HeldOfIndex(best, tile, 3);
        ASSERT_EQ(three.size(), 3u);
        const MJClaimRequest kong = Claim(best, discarder, tile, three[0], three[1], three[2], 1);
        ASSERT_EQ(t_.ValidateMnGang(kong), 1);
        if (Robbed(kong, discarder, 1, over)) return;
        t_.OnMnGang(kong);
        // The claimer plays on with the replacement tile, which Replace stores in tile for the
        // coming OwnTurn.
        chair = best;
        Replace(best, tile, over);
        return;
      }
      if (bestOption == kClaimPeng) {
        const auto two = HeldOfIndex(best, tile, 2);
        ASSERT_EQ(two.size(), 2u);
        const MJClaimRequest peng = Claim(best, discarder, tile, two[0], two[1]);
        ASSERT_EQ(t_.ValidatePeng(peng), 1);
        t_.OnPeng(peng);
        ++tally_.pengs;
        chair = best;
        tile = -1;
        return;
      }
      // Chi: the first pair of held tiles that makes a sequence, wild tiles left out.
      std::array<int32_t, 64> hand;
      // MJ_CanChiCards is given all 64 slots, so the unused ones must hold -1 and not a valid id
      // such as 0.
      hand.fill(-1);
      size_t n = 0;
      for (int32_t id : Held(best))
        if (!t_.IsJokerTile(id)) hand[n++] = id;
      std::array<int32_t, 64> pairs{};
      ASSERT_GT(MJ_CanChiCards(hand.data(), 64, tile, -1, -1, 0, pairs.data(), 64), 0);
      const MJClaimRequest chi = Claim(best, discarder, tile, pairs[0], pairs[1]);
      ASSERT_EQ(t_.ValidateChi(chi), 1);
      t_.OnChi(chi);
      ++tally_.chis;
      chair = best;
      tile = -1;
      return;
    }
    // Nobody claims: the window runs out and the next chair draws.
    clock_->Advance(9500);
    const int32_t next = t_.GetCurrentChair();
    ASSERT_EQ(next, t_.GetNextChair(discarder));
    ASSERT_EQ(t_.CanProceedAfterThrow(next), 1);
    const int32_t pos = t_.DrawTile(next);
    t_.CloseClaims();
    chair = next;
    if (pos < 0) {
      t_.SetRoundDraw(next);
      ++tally_.drawn;
      over = true;
      return;
    }
    // DrawTile returns a wall position, unlike DrawGangTile, which returns the tile id itself.
    tile = t_.GetWallTileId(pos);
  }

  // Declared before t_ so that it outlives the table, whose random source keeps a reference to it.
  std::mt19937 rng_;
  Tally& tally_;
  CQorvTableRule t_;
  ManualTableClock* clock_ = nullptr;
  std::vector<std::string> log_;
  std::vector<int32_t> prev_;
};

TEST(RandomRounds, AThousandRoundsConserveTilesEndAndSettleToZero) {
  Tally tally;
  for (uint32_t seed : {11u, 2026u, 31337u, 90001u}) {
    RandomPlayer player(seed, tally);
    for (int32_t round = 0; round < 250; ++round) {
      // Repeating a failure means replaying its seed from round 0, since the engine and the
      // previous result carry over between rounds.
      SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
      player.PlayRound();
      if (testing::Test::HasFatalFailure()) return;
    }
  }
  EXPECT_EQ(tally.rounds, 1000);
  EXPECT_GT(tally.selfDrawn, 0);
  EXPECT_GT(tally.drawn, 0);
  EXPECT_GT(tally.kongs, 0);
  EXPECT_GT(tally.pengs, 0);
  EXPECT_GT(tally.chis, 0);
  std::printf("rounds %d: self-drawn %d, on a discard %d, robbed kongs %d, drawn %d; kongs %d, pengs %d, chis %d\n",
              tally.rounds, tally.selfDrawn, tally.onDiscard, tally.robbed, tally.drawn, tally.kongs, tally.pengs,
              tally.chis);
}

}  // namespace
