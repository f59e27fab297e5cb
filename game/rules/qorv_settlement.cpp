// Settlement: the winner's score breakdown, the payments with their
// zero-sum check, and the hand-result record; the contract transfer and
// kong payments the model offers but this game does not apply.
#include <algorithm>

#include "game/rules/qorv_table_rule.h"

namespace {
// The records are spans of 32-bit words, so byte sizes are divided by 4 before any bounds check:
// 3224 bytes make 806 words.
constexpr int32_t kHandResultWords = kHandResultBytes / 4;
// Word offsets of the hand result that this game writes.
constexpr int32_t kHandCounts = 208;
// Four lists of 32 ids follow the four counts at 208, so this block covers words 212 to 339.
constexpr int32_t kHandIds = 212;
// Each chair's ready flag (听牌) in a drawn hand, which the result dialog shows.
constexpr int32_t kReadyFlags = 176;
constexpr int32_t kBreakdownAt = 405;
constexpr int32_t kBreakdownEnd = kBreakdownAt + kBreakdownWords - 1;  // word 549
// The block starts right after the breakdown's last word and covers words 550 to 797: five lists
// of 43 words, 32 hand ids and the winning tile make 248.
constexpr int32_t kWinnerMeldsAt = 550;
constexpr int32_t kWinnerMeldsWords = 248;
constexpr int32_t kMeldsPerList = 6;
constexpr int32_t kWinnerMeldWords = 7;
constexpr int32_t kIdsPerHand = 32;

// A run of 3 gives 8. A count outside 0..30 gives 0, since 1 << 31 does not fit the signed result;
// MultiplierProduct then skips that item.
int32_t PowerOfTwo(int32_t n) { return n >= 0 && n < 31 ? int32_t(1) << n : 0; }
}  // namespace

int32_t CQorvTableRule::GetEndInfoSize() const { return kHandResultBytes; }

// Writes this game's words first and leaves the rest to the base class, whose result it returns. A
// record that is too short is refused before anything is written.
int32_t CQorvTableRule::FillEndInfo(Record record, int32_t a, int32_t chair) {
  if (!Fits(record, kHandResultWords)) return 0;
  for (int32_t c = 0; c < kMJChairs; ++c) {
    record[kHandCounts + c] = InChairs(c) ? CountHandTiles(c) : 0;
    auto ids = record.subspan(kHandIds + kIdsPerHand * c, kIdsPerHand);
    // Unused places hold -1 because 0 is a valid tile id.
    std::fill(ids.begin(), ids.end(), -1);
    if (InChairs(c)) CollectHandIds(c, ids);
  }
  if (nRoundEndFlags & kEndDraw) {
    // A drawn hand has no breakdown; -1 in its last word marks that, whereas BuildScoreBreakdown
    // leaves this word at 0 for a won hand.
    record[kBreakdownEnd] = -1;
    for (int32_t c = 0; c < kMJChairs; ++c) record[kReadyFlags + c] = InChairs(c) && IsReadyHand(c) ? 1 : 0;
  } else if (InChairs(nWinner)) {
    auto breakdown = record.subspan<kBreakdownAt, kBreakdownWords>();
    BuildScoreBreakdown(breakdown);
    // MultiplierProduct reads this member copy, not the record, so SettleScores pays the right
    // amount only after this has run for the same hand.
    std::copy(breakdown.begin(), breakdown.end(), nBreakdown.begin());
    FillWinnerMelds(nWinner, record.subspan(kWinnerMeldsAt, kWinnerMeldsWords));
  }
  return CMJTableEx::FillEndInfo(record, a, chair);
}

// Tries up to 34 faces, 27 suited and 7 honours, and stops at the first that wins. One copy of
// each is enough because copies share a face.
bool CQorvTableRule::IsReadyHand(int32_t chair) {
  if (!InChairs(chair)) return false;
  // The first copy of each face: suits 1-9 of the three shapes, then the honours.
  constexpr int32_t kSuitTiles = 36, kSuitValues = 9, kHonourFirst = 108, kHonourValues = 7;
  // Each try gets a fresh detail, so nothing from a failed face carries over to the next. The tile
  // is tested as a discard, that is, as one added to the standing hand.
  auto wins_with = [&](int32_t tile) {
    MJHuDetail scratch{};
    return !IsWildTile(tile) && CanWinOnTile(chair, tile, &scratch, kHuOnDiscard) > 0;
  };
  // Ids run in blocks of 36 per shape: shape 2 with v 8 gives id 80.
  for (int32_t shape = 0; shape < 3; ++shape)
    for (int32_t v = 0; v < kSuitValues; ++v)
      if (wins_with(shape * kSuitTiles + v)) return true;
  for (int32_t v = 0; v < kHonourValues; ++v)
    if (wins_with(kHonourFirst + v)) return true;
  return false;
}

int32_t CQorvTableRule::IsDiceBonus(int32_t die1, int32_t die2) {
  // Real throws only: a die that was never thrown reads 0 or -1.
  if (die1 < 1 || die1 > 6 || die2 < 1 || die2 > 6) return 0;
  // Any double counts, even 1 and 1; otherwise the total must reach 8, so 3 and 5 count but 3 and
  // 4 do not.
  return die1 == die2 || die1 + die2 >= 8;
}

// Fills only the winner's 36 words; the other chairs' blocks and the closing word stay 0. An item
// that does not apply keeps a zero multiplier, which MultiplierProduct takes as absent.
int32_t CQorvTableRule::BuildScoreBreakdown(std::span<int32_t, kBreakdownWords> breakdown) const {
  std::fill(breakdown.begin(), breakdown.end(), 0);
  const int32_t w = nWinner;
  if (!InChairs(w)) return 0;
  auto triple = [&](int32_t item, int32_t count, int32_t multiplier) {
    // For winner 2 and item 8 this is 36 * 2 + 3 * 8 = 96, so the triple takes words 96 to 98.
    const size_t at = size_t(kBreakdownChairWords * w + 3 * item);
    breakdown[at] = item;
    breakdown[at + 1] = count;
    breakdown[at + 2] = multiplier;
  };
  const MJHuDetail& detail = huDetails_[w];
  // Items up to the dice come from the win detail; the remaining ones come from the table's state
  // below.
  for (int32_t item = kItemBasic; item <= kItemDice; ++item)
    if (detail.nValues[item] != 0) triple(item, 1, detail.nValues[item]);
  if (nGangRun[w] != 0) triple(kItemGangRun, nGangRun[w], PowerOfTwo(nGangRun[w]));
  if (nPiaoRun[w] != 0) triple(kItemPiao, nPiaoRun[w], PowerOfTwo(nPiaoRun[w]));
  const bool thisHand = IsDiceBonus(nDice[0], nDice[1]);
  // InitRoundState keeps the previous hand's dice in places 0 and 1 and those of the hand before
  // in 2 and 3. Both throws must qualify here; unthrown dice at -1 cannot.
  const bool lastTwo = IsDiceBonus(nDiceHistory[0], nDiceHistory[1]) &&
                       IsDiceBonus(nDiceHistory[2], nDiceHistory[3]);
  const bool afterDrawn = nPrevRoundDrawn && IsDiceBonus(nDiceHistory[0], nDiceHistory[1]);
  // One triple is written however many of the three conditions hold, so they do not stack. It
  // replaces a dice triple already taken from the detail.
  if (thisHand || lastTwo || afterDrawn) triple(kItemDice, 1, int32_t(HuTypeMultiplier(kItemDice)));
  if (nPrevRoundDrawn) triple(kItemLastDrawn, 1, int32_t(HuTypeMultiplier(kItemLastDrawn)));
  return 1;
}

// Each list has six places of 7 words and then its count, 43 words in all. The lists start at 0,
// 43, 86, 129 and 172, the hand ids at 215, and the winning tile is at 247.
int32_t CQorvTableRule::FillWinnerMelds(int32_t winner, std::span<int32_t> block) const {
  if (int32_t(block.size()) < kWinnerMeldsWords || !InChairs(winner)) return 0;
  std::fill(block.begin(), block.begin() + kWinnerMeldsWords, 0);
  int32_t w = 0;
  for (MeldKind kind : {kPengs, kChis, kMnGangs, kAnGangs, kPnGangs}) {
    int32_t n = 0;
    for (const MJMeld& m : melds_[winner][kind]) {
      // A seventh meld would overwrite the count word at offset 42 of its list.
      if (n == kMeldsPerList) break;
      // A peng that became an added kong is counted with the kongs.
      if (kind == kPengs) {
        const int32_t state = GetTileState(m.nIds[0]);
        if (state != kTilePeng && state != kTileClaimedPeng) continue;
      }
      auto out = block.subspan(size_t(w + kWinnerMeldWords * n), kWinnerMeldWords);
      std::copy(m.nIds, m.nIds + 4, out.begin());
      out[4] = m.nSource;
      out[5] = m.nSpare1;
      out[6] = m.nSpare2;
      ++n;
    }
    block[size_t(w + kWinnerMeldWords * kMeldsPerList)] = n;
    w += kWinnerMeldWords * kMeldsPerList + 1;
  }
  CollectHandIds(winner, block.subspan(size_t(w), kIdsPerHand));
  block[size_t(w + kIdsPerHand)] = nWinningTile;
  return 1;
}

// Multiplies only the third word of each triple; the count is already worked into the powers of
// two for runs. With items of 2 and 4 the product is 8, and with no items it is 1.
int32_t CQorvTableRule::MultiplierProduct(int32_t chair) const {
  if (!InChairs(chair)) return 1;
  int64_t product = 1;
  for (int32_t t = 0; t < kHuTypeCount; ++t) {
    const int32_t m = nBreakdown[size_t(kBreakdownChairWords * chair + 3 * t + 2)];
    // Bounded so that three payments still fit a 32-bit score.
    if (m != 0) product = std::min<int64_t>(product * m, 1 << 28);
  }
  return int32_t(product);
}

// Adds to the scores it is given. With four chairs and a product of 4, the winner gets 12: either
// 4 from each other chair or all 12 from the discarder, depending on the flag bit tested below.
int32_t CQorvTableRule::SettleScores(Record, int32_t, int32_t, std::span<int32_t> scores) {
  const int32_t n = std::min<int32_t>(MJChairs(), int32_t(scores.size()));
  if (!(nRoundEndFlags & kEndDraw) && InChairs(nWinner) && nWinner < n) {
    const int32_t m = MultiplierProduct(nWinner);
    if (nRoundEndFlags & 0x2000000) {
      for (int32_t c = 0; c < n; ++c)
        if (c != nWinner) scores[c] -= m;
      scores[nWinner] += 3 * m;
    } else if (InChairs(nDiscarder) && nDiscarder < n) {
      scores[nWinner] += 3 * m;
      scores[nDiscarder] -= 3 * m;
    }
  }
  // Summed in 64 bits so that large scores cannot wrap round to a false zero. Amounts present
  // before this call count too.
  int64_t sum = 0;
  for (int32_t c = 0; c < n; ++c) sum += scores[c];
  if (sum != 0) {
    Log("错误的记分错误，记分总和不为0!");
    // An unbalanced result is dropped whole: nobody gains or loses, and the caller still gets 0.
    std::fill(scores.begin(), scores.begin() + n, 0);
  }
  return 0;
}

int32_t CQorvTableRule::TransferContract(Record record, int32_t, int32_t, std::span<int32_t> scores) {
  if (!InChairs(nWinner)) return -1;
  // AfterPeng fills the slots in order, so slot 2 names the source of the winner's third recorded
  // claim and stays -1 until there is one.
  const int32_t contract = nFeeders[nWinner][2];
  if (!InChairs(contract)) return -1;
  const int32_t n = std::min<int32_t>(MJChairs(), int32_t(scores.size()));
  for (int32_t c = 0; c < n; ++c)
    if (c != contract && scores[c] < 0 && contract < n) {
      // Debts move and the sum stays the same: with contract chair 2, scores 12, -4, -4, -4 become
      // 12, 0, -12, 0.
      scores[contract] += scores[c];
      scores[c] = 0;
    }
  if (Fits(record, EndWord::kContractUser + 1))
    record[EndWord::kContractUser] = pChairUsers[contract] ? int32_t(pChairUsers[contract]->dwUserId) : 0;
  return contract;
}

int32_t CQorvTableRule::SettleGangScores(Record, int32_t, int32_t, std::span<int32_t> scores) {
  const int32_t n = std::min<int32_t>(MJChairs(), int32_t(scores.size()));
  auto pay = [&](int32_t chair, int32_t amount) {
    if (InChairs(chair) && chair < n) scores[chair] += amount;
  };
  for (int32_t c = 0; c < n; ++c) {
    for (size_t k = 0; k < melds_[c][kAnGangs].size(); ++k) {
      // The owner is also charged in the loop below, so with four chairs the net is +6 for the
      // owner and -2 for each other chair.
      pay(c, 8);
      for (int32_t o = 0; o < n; ++o) pay(o, -2);
    }
    for (const MJMeld& m : melds_[c][kMnGangs]) {
      pay(c, 1);
      pay(m.nSource, -1);
    }
    for (const MJMeld& m : melds_[c][kPnGangs]) {
      pay(c, 1);
      // The payer is whoever gave the original peng, found by matching the tile's face, since the
      // added kong comes from the owner's own tile.
      for (const MJMeld& p : melds_[c][kPengs])
        if (IsSameIndex(p.nIds[0], m.nIds[0])) {
          pay(p.nSource, -1);
          break;
        }
    }
  }
  return 1;
}

// Depends on the number of tiles in the discard lists: at 29 the winner gets -50 and the others 0;
// at 30 it is -100 and 20.
int32_t CQorvTableRule::GetScoreBonus(int32_t chair, int32_t winner, int32_t) const {
  int32_t onTable = 0;
  for (int32_t c = 0; c < MJChairs(); ++c) onTable += int32_t(thrown_[c].size());
  if (chair == winner) return onTable < 30 ? -50 : -100;
  return onTable < 30 ? 0 : 20;
}

// A concealed kong weighs 2 and the other kinds 1, so one of each gives 4.
int32_t CQorvTableRule::CountWeighted(int32_t chair) const {
  if (!InChairs(chair)) return 0;
  return int32_t(melds_[chair][kMnGangs].size() + 2 * melds_[chair][kAnGangs].size() +
                 melds_[chair][kPnGangs].size());
}

int32_t CQorvTableRule::GetBankerRunFactor() const { return 0; }

int32_t CQorvTableRule::AfterPeng(const MJClaimRequest& request) {
  if (!InChairs(request.nChair) || !InChairs(request.nSource)) return 0;
  // Takes the first free slot. A chair that feeds twice takes two slots, and once all four are
  // full a further claim is not recorded.
  for (int32_t& slot : nFeeders[request.nChair])
    if (slot == -1) {
      slot = request.nSource;
      break;
    }
  return 0;
}

// Kongs claimed from a discard share the peng slots, so both count towards the third claim that
// TransferContract looks for.
int32_t CQorvTableRule::AfterMnGang(const MJClaimRequest& request) { return AfterPeng(request); }
