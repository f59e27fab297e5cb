// The complete model's snapshot, end-of-round record and settlement hooks.
#include <algorithm>

#include "mjrules/table/mj_table_ex.h"

// The size is in bytes, four for each int32_t word, while the fill methods count in words.
int32_t CMJTableEx::GetTableInfoSize() const { return kTableExInfoWords * 4; }

// Returns 0 with the record untouched when it is too short. Otherwise the base class fills the
// leading words and the rest are appended through the running index w, so the order of the
// statements is the record's layout: a value inserted in the middle shifts everything after it.
int32_t CMJTableEx::FillTableInfo(Record record, int32_t chair, int32_t hide) {
  if (!Fits(record, kTableExInfoWords)) return 0;
  // This must come before the base call, which clears and fills only its own leading words;
  // clearing afterwards would wipe them.
  std::fill(record.begin(), record.begin() + kTableExInfoWords, 0);
  CMJTable::FillTableInfo(record, chair, hide);
  int32_t w = kMJTableInfoWords;
  for (int32_t v : {nClaimSeconds, nValue100, int32_t(dwHuCheckFlags), int32_t(dwHuCheckFlags2),
                    nSpareWords[0], nSpareWords[1], nAnyChairValue1, nBankerRun, nJokerId2,
                    nDrawnCount, nReplacementCount, nDrawPosition})
    record[w++] = v;
  for (int32_t v : nClaimOptions) record[w++] = v;
  for (int32_t v : nClaimFlags) record[w++] = v;
  record[w++] = nSpecialTile;
  record[w++] = nSpecialChair;
  record[w++] = nSpecialSource;
  for (int32_t v : nJokerThrows) record[w++] = v;
  record[w++] = nTrackedChair;
  record[w++] = nTrackedCount;
  record[w++] = nAfterGangCount;
  // The claimer index runs fastest, so the count for source 1 and claimer 2 lies 1 * 4 + 2 = 6
  // words into its table.
  for (const auto& table : nClaimCounts)
    for (int32_t source = 0; source < kMJChairs; ++source)
      for (int32_t claimer = 0; claimer < kMJChairs; ++claimer) record[w++] = table[source][claimer];
  FillChairMelds(record.subspan(w, kChairMeldsWords));
  return 1;
}

int32_t CMJTableEx::GetEndInfoSize() const { return kTableExEndWords * 4; }

// Stores this class's words first and lets the base class finish the record and supply the result.
// A record that is too short gives 0 and stays unchanged.
int32_t CMJTableEx::FillEndInfo(Record record, int32_t a, int32_t chair) {
  if (!Fits(record, kTableExEndWords)) return 0;
  for (int32_t c = 0; c < kMJChairs; ++c) {
    // Chairs outside the game get zeros, and the per-chair arrays are not read for them.
    const bool seated = InChairs(c);
    auto count = [&](MeldKind kind) { return seated ? int32_t(melds_[c][kind].size()) : 0; };
    record[EndWord::kMnGangCounts + c] = count(kMnGangs);
    record[EndWord::kAnGangCounts + c] = count(kAnGangs);
    record[EndWord::kPnGangCounts + c] = count(kPnGangs);
    record[EndWord::kFlowerCounts + c] = seated ? int32_t(flowers_[c].size()) : 0;
    record[EndWord::kHuValues + c] = seated ? nHuValues[c] : 0;
    record[EndWord::kWinnerMarks + c] = seated && nHuValues[c] > 0;
  }
  record[EndWord::kDiscarder] = nDiscarder;
  record[EndWord::kWinner] = nWinner;
  record[EndWord::kWinningTile] = nWinningTile;
  record[EndWord::kBankerRun] = nBankerRun;
  record[EndWord::kWinnerCount] = nWinnerCount;
  // The record handed over here already holds the counts, hu values and winner words, so this call
  // has to stay below them.
  record[EndWord::kNextBanker] = CalcNextBanker(record);
  return CMJTable::FillEndInfo(record, a, chair);
}

// A draw or a missing winner skips the win part, but the gang scores are settled in either case.
int32_t CMJTableEx::SettleScores(Record record, int32_t a, int32_t chair, std::span<int32_t> scores) {
  if (!(nRoundEndFlags & kEndDraw) && nWinner >= 0) {
    SettleWin(record, a, chair, scores);
    // The transfer adds up the negative scores, so it has to run after SettleWin has had its turn
    // at them.
    if (dwRuleFlags & MJ_RULE_CONTRACT_TRANSFER) TransferContract(record, a, chair, scores);
  }
  SettleGangScores(record, a, chair, scores);
  return 0;
}

// The test looks at the banker's own hu value and not at nWinner, so a banker who is one of
// several winners stays too.
int32_t CMJTableEx::IsBankerStay(Record, int32_t, int32_t) {
  return !(nRoundEndFlags & kEndDraw) && nWinner >= 0 && InChairs(nBanker) && nHuValues[nBanker] > 0;
}

int32_t CMJTableEx::AdjustEndScores(Record record, int32_t, std::span<int32_t> scores,
                                    std::span<int32_t> silver) {
  // The shortest of the three limits bounds the loop, so a short span leaves the remaining chairs
  // unpaid instead of being overrun.
  const int32_t n = std::min<int32_t>({Chairs(), int32_t(scores.size()), int32_t(silver.size())});
  if (!Fits(record, EndWord::kHandScores + n)) return 0;
  for (int32_t c = 0; c < n; ++c) {
    // The hand score is a count of units: -3 at a level amount of 5 becomes -15. Silver keeps its
    // incoming value when there is no silver stake.
    scores[c] = record[EndWord::kHandScores + c] * nLevelAmount;
    if (nSilverStake) silver[c] = record[EndWord::kHandScores + c] * nSilverStake;
  }
  return 0;
}

int32_t CMJTableEx::GetLoseValue(int32_t) const { return -8; }

// Rebuilds nRoundEndFlags from nothing, which also drops kEndDraw, a bit that SettleScores and
// IsBankerStay test. With winners on chairs 1 and 3 from a discard, last is 3 and the flags become
// 0x1000000 | 0x10000000 = 0x11000000.
int32_t CMJTableEx::ComputeWinFlags() {
  nRoundEndFlags = 0;
  int32_t last = -1, winners = 0;
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (nHuValues[c] > 0) {
      last = c;
      ++winners;
    }
  if (last < 0) return 0;
  // With several winners, the detail of the highest winning chair alone decides how the round was
  // won.
  const DWORD kind = huDetails_[last].dwFlags[0];
  if (kind & kHuOnDiscard) nRoundEndFlags |= kEndOnDiscard;
  if (kind & kHuSelfDrawn) nRoundEndFlags |= kEndSelfDrawn;
  if (kind & kHuRobGang) nRoundEndFlags |= kEndRobbedGang;
  if (winners > 1) nRoundEndFlags |= kEndSeveralWinners;
  return nRoundEndFlags;
}

int32_t CMJTableEx::GetEndCode(int32_t chair) const {
  return InChairs(chair) && nHuValues[chair] == -1000 ? 229100 : 10100;
}

int32_t CMJTableEx::SettleWin(Record, int32_t, int32_t, std::span<int32_t>) { return 0; }

// Walks the chairs after the winner and stops at the first one linked to the winner by three or
// more claims in either direction. That chair takes over all losses and is returned; -1 means
// nothing was moved. With winner 1, chair 3 and scores -4, 12, -4, -4, the result is 0, 12, 0,
// -12.
int32_t CMJTableEx::TransferContract(Record record, int32_t, int32_t, std::span<int32_t> scores) {
  if (!InChairs(nWinner)) return -1;
  const int32_t n = std::min<int32_t>(MJChairs(), int32_t(scores.size()));
  // Counts the melds that one chair claimed from another; the loop needs the kinds from kPengs to
  // kMnGangs to be consecutive values.
  auto fed = [&](int32_t from, int32_t to) {
    int32_t k = 0;
    for (int32_t kind = kPengs; kind <= kMnGangs; ++kind) k += nClaimCounts[kind][from][to];
    return k;
  };
  for (int32_t c = GetNextChair(nWinner); c != nWinner; c = GetNextChair(c)) {
    if (!InChairs(c) || (fed(c, nWinner) < 3 && fed(nWinner, c) < 3)) continue;
    int32_t losses = 0;
    // The losses are summed before the next loop zeroes them.
    for (int32_t k = 0; k < n; ++k)
      if (scores[k] < 0) losses += scores[k];
    for (int32_t k = 0; k < n; ++k)
      if (k != nWinner && k != c) scores[k] = 0;
    if (c < n) scores[c] = losses;
    if (Fits(record, EndWord::kContractUser + 1))
      record[EndWord::kContractUser] = pChairUsers[c] ? int32_t(pChairUsers[c]->dwUserId) : 0;
    return c;
  }
  return -1;
}

int32_t CMJTableEx::SettleGangScores(Record, int32_t, int32_t, std::span<int32_t>) { return 1; }
