// Stakes at the round start, the end-of-round record and its settlement, and
// the snapshots a client receives.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "mjrules/mjrules.h"
#include "mjrules/table/game_table.h"
#include "platform/core/gbk.h"

namespace {

// Copies a title into a 16-byte field; the cut never splits a character and
// the last byte stays 0.
void PutTitle(std::span<int32_t> words, const std::string& title) {
  // Zeroing the buffer pads a short title, so no old bytes of the record show behind it. words
  // must span at least four words, because the copy below writes all 16 bytes without a check.
  char bytes[kTitleBytes] = {};
  const size_t n = GbkCutLength(title, kTitleBytes - 1);
  std::memcpy(bytes, title.data(), n);
  std::memcpy(words.data(), bytes, kTitleBytes);
}

}  // namespace

// In bytes: 111 words make 444.
int32_t CGameTable::GetTableInfoSize() const { return kGameTableInfoWords * 4; }

int32_t CGameTable::FillTableInfo(Record record, int32_t, int32_t) {
  using namespace TableWord;
  // The length is checked before the first write, so a record that is too short comes back
  // unchanged.
  if (!Fits(record, kGameTableInfoWords)) return 0;
  // Only the base words are cleared. Words that a model keeps behind them in a longer record are
  // left alone and are the model's own to fill.
  std::fill(record.begin(), record.begin() + kGameTableInfoWords, 0);
  record[kBaseValue] = nBaseValue;
  record[kLevelFactor] = nLevelFactor;
  record[kChairCount] = nChairCount;
  record[kRuleFlags] = int32_t(dwRuleFlags);
  record[kRequestLimit] = nRequestLimit;
  for (int32_t c = 0; c < kMaxTableChairs; ++c) {
    record[kChairValues + c] = nChairValues[c];
    record[kChairFlags + c] = int32_t(dwChairFlags[c]);
    record[kGroups + c] = nChairGroups[c];
    record[kTurnTime + c] = nTurnTime[c];
    record[kChairExtraA + c] = nChairExtraA[c];
    record[kChairExtraB + c] = nChairExtraB[c];
    record[kChairStates + c] = nChairStates[c];
    record[kChairExtraC + c] = nChairExtraC[c];
    record[kUnits + c] = nChairUnits[c];
    record[kRequestCounts + c] = nRequestCounts[c];
  }
  record[kAllFlag2] = bAllFlag2;
  record[kAllFlag4] = bAllFlag4;
  record[kAllFlag4000] = bAllFlag4000;
  for (int32_t i = 0; i < kRoundArgsWritten; ++i) record[kRoundArgs + i] = nRoundArgs[i];
  record[kFirstRoundMark] = nFirstRoundMark;
  record[kRoundCount] = nRoundCount;
  record[kBanker] = nBanker;
  for (int32_t i = 0; i < 4; ++i) record[kDice + i] = nDice[i];
  record[kStatus] = int32_t(dwStatus);
  record[kCurrentChair] = GetCurrentChair();
  record[kLevelAmount] = nLevelAmount;
  record[kSilverStake] = nSilverStake;
  record[kRoundEndFlags] = nRoundEndFlags;
  // The unsigned subtraction stays right when the 32-bit clock wraps: a start of 0xFFFFFF00 and a
  // present time of 0x100 give 512 ms.
  record[kTurnElapsedMs] = IsValidChair(nCurrentChair) && dwTurnStart ? int32_t(Now() - dwTurnStart) : 0;
  record[kStartValue] = nStartValue;
  record[kAnyChairFlags2Bit1] = AnyChairFlags2Bit1Exact();
  return 1;
}

// In bytes: 140 words, the same count that FillEndInfo asks for.
int32_t CGameTable::GetEndInfoSize() const { return 560; }

// Builds the record from the live round state, then changes the deltas in a fixed order: won
// amounts, adjustments, deposit caps, fees, and last the levels. The deltas and fees are added to,
// not set, so the caller must pass those words as 0 unless earlier amounts are meant to count. No
// user is changed here.
int32_t CGameTable::FillEndInfo(Record record, int32_t a, int32_t chair) {
  if (!Fits(record, 140)) return 0;
  record[EndWord::kRoundEndFlags] = nRoundEndFlags;
  // Cleared first so the methods called below do not read a stale value; the real flags are set at
  // the end, when the other words are ready.
  record[EndWord::kEndFlags] = 0;
  record[EndWord::kChairCount] = nChairCount;
  record[EndWord::kRoundCount] = nRoundCount;
  record[EndWord::kBanker] = nBanker;
  for (int32_t c = 0; c < kMaxTableChairs; ++c) {
    record[EndWord::kGroups + c] = nChairGroups[c];
    record[EndWord::kExtra + c] = nChairExtraC[c];
    record[EndWord::kUnits + c] = nChairUnits[c];
    // pChairUsers is read only for chairs in play. The words of the remaining chairs up to
    // kMaxTableChairs get 0.
    const TableUser* user = c < Chairs() ? pChairUsers[c] : nullptr;
    record[EndWord::kScoreBefore + c] = user ? user->nScore : 0;
    record[EndWord::kSilverBefore + c] = user ? user->nSilver : 0;
    // With a level amount of 50 and units of 3, -1, -1 and -1 the won scores are 150, -50, -50 and
    // -50.
    record[EndWord::kScoreWon + c] = nLevelAmount * nChairUnits[c];
    record[EndWord::kSilverWon + c] = nChairUnits[c] * nSilverStake;
  }
  record[EndWord::kLevelAmount] = nLevelAmount;
  record[EndWord::kSilverStake] = nSilverStake;

  auto words = [&](int32_t first) { return record.subspan(first, kMaxTableChairs); };
  AddEndScores(words(EndWord::kScoreWon), words(EndWord::kSilverWon), words(EndWord::kScoreDelta),
               words(EndWord::kSilverDelta));
  SettleScores(record, a, chair, words(EndWord::kHandScores));
  record[EndWord::kBankerStay] = IsBankerStay(record, a, chair);
  AdjustEndScores(record, a, words(EndWord::kScoreDelta), words(EndWord::kSilverDelta));
  // Caps come before fees, so the fee is taken from what a winner really receives and not from
  // silver a loser could not pay. CheckFees comes last because it needs the total of the fees.
  if (IsSilverGame() && nSilverStake) {
    SettleDeposits(words(EndWord::kSilverBefore), words(EndWord::kSilverDelta));
    const int32_t total = CollectFees(words(EndWord::kSilverDelta), words(EndWord::kFees));
    CheckFees(words(EndWord::kSilverDelta), words(EndWord::kFees), total);
  }
  // Uses the final score deltas; silver has no influence on the level.
  CalcLevels(words(EndWord::kScoreBefore), words(EndWord::kScoreDelta), words(EndWord::kNewLevel));
  record[EndWord::kEndFlags] = GetEndFlags1(record, a) | GetEndFlags2(record, a);
  return 1;
}

// Adds to the deltas, so a second call on the same record counts the won amounts twice. The
// shortest span limits the chairs handled.
int32_t CGameTable::AddEndScores(std::span<const int32_t> scoreWon, std::span<const int32_t> silverWon,
                                 std::span<int32_t> scoreDelta, std::span<int32_t> silverDelta) {
  const int32_t n = std::min<int32_t>({Chairs(), int32_t(scoreWon.size()), int32_t(silverWon.size()),
                                       int32_t(scoreDelta.size()), int32_t(silverDelta.size())});
  for (int32_t c = 0; c < n; ++c) {
    scoreDelta[c] += scoreWon[c];
    if (IsSilverGame() && nSilverStake) silverDelta[c] += silverWon[c];
  }
  return 1;
}

// A positive x is taken as the amount itself; for 0 or less the amount is worked out from the
// scores at the table, with 0 for an empty chair.
int32_t CGameTable::CalcLevelAmount(int32_t x) {
  if (x > 0) return x;
  PerChair scores{};
  for (int32_t c = 0; c < Chairs(); ++c) scores[c] = pChairUsers[c] ? pChairUsers[c]->nScore : 0;
  return GetLevelAmountOf(scores, 0);
}

int32_t CGameTable::GetLevelAmountOf(std::span<const int32_t> values, int32_t v) const {
  if (values.empty()) return 0;
  const int32_t n = std::min<int32_t>(Chairs(), int32_t(values.size()));
  // The leading :: is needed because the member GetLevelAmount hides the library function of the
  // same name.
  return ::GetLevelAmount(values.data(), v, n, nLevelFactor);
}

// Reads the silver the users hold at this moment, so the answer changes once a settlement has been
// applied.
int32_t CGameTable::CalcBaseStake(int32_t m) {
  PerChair silver{};
  for (int32_t c = 0; c < Chairs(); ++c) silver[c] = pChairUsers[c] ? pChairUsers[c]->nSilver : 0;
  const int32_t x = bAllFlag2 ? 0 : nBaseValue;
  int32_t stake = GetBaseAmountOf(silver, x) * m;
  const int32_t feeMode = RoundArg(8), cap = RoundArg(10);
  // The cap counts only in fee modes 0 and 1, and 0 means no cap. An amount of 200 with m at 3
  // gives 600, which a cap of 500 cuts to 500.
  if ((feeMode == 0 || feeMode == 1) && cap) stake = std::min(stake, cap);
  return stake;
}

int32_t CGameTable::GetBaseAmountOf(std::span<const int32_t> values, int32_t x) const {
  if (values.empty()) return 0;
  const int32_t n = std::min<int32_t>(Chairs(), int32_t(values.size()));
  return CalcBaseAmount(values.data(), x, n);
}

int32_t CGameTable::FindLevel(int32_t value, int32_t factor) const {
  return FindLevelIndex(value, factor);
}

// The level belongs to the score after the round, hence the sum of score and delta.
int32_t CGameTable::CalcLevels(std::span<const int32_t> scores, std::span<const int32_t> deltas,
                               std::span<int32_t> out) const {
  const int32_t n = std::min<int32_t>(
      {Chairs(), int32_t(scores.size()), int32_t(deltas.size()), int32_t(out.size())});
  for (int32_t c = 0; c < n; ++c) out[c] = FindLevel(scores[c] + deltas[c], nLevelFactor);
  return 1;
}

int32_t CGameTable::SumChairs(std::span<const int32_t> values) const {
  int32_t sum = 0;
  const int32_t n = std::min<int32_t>(Chairs(), int32_t(values.size()));
  for (int32_t c = 0; c < n; ++c) sum += values[c];
  return sum;
}

// Limits each loss to a deposit and takes the part that cannot be paid back from the winners, in
// proportion to their winnings. With deposits 100, 1000, 1000 and scores -300, 200, 100 the cap is
// 100 and the shortfall 200; the winners give up 134 and 67, leaving -100, 66, 33. Answers the new
// sum, here -1.
int32_t CGameTable::SettleDeposits(std::span<const int32_t> deposits, std::span<int32_t> scores) {
  const int32_t n = std::min<int32_t>({Chairs(), int32_t(deposits.size()), int32_t(scores.size())});
  // Without this exit an empty range would make min_element return its end, which must not be
  // dereferenced.
  if (n <= 0) return 0;
  const int32_t smallest = *std::min_element(deposits.begin(), deposits.begin() + n);
  PerChair incoming{};
  int64_t winnings = 0;
  for (int32_t c = 0; c < n; ++c) {
    // Keeps the winnings as they came in. Every shortfall is shared out by these figures, so cuts
    // made for one loser do not shift the proportions for the next.
    incoming[c] = scores[c];
    if (scores[c] > 0) winnings += scores[c];
  }
  for (int32_t c = 0; c < n; ++c) {
    // Under the rule flag each loser is liable up to their own deposit; otherwise the smallest
    // deposit at the table limits everyone.
    const int32_t cap = (dwRuleFlags & MJ_RULE_CAP_AT_OWN_DEPOSIT) ? deposits[c] : smallest;
    if (scores[c] >= 0 || scores[c] + cap >= 0) continue;
    const int64_t shortfall = -(int64_t(scores[c]) + cap);
    scores[c] = -cap;
    // With no winner there is nobody to take the shortfall from, and the division below would be
    // by zero. The loss stays capped all the same.
    if (winnings <= 0) continue;
    for (int32_t j = 0; j < n; ++j) {
      if (incoming[j] <= 0) continue;
      // ceil(shortfall / W * k) in integers.
      const int64_t take = (shortfall * incoming[j] + winnings - 1) / winnings;
      // Because shares are rounded up, several shortfalls together could take more than a winner
      // has; the floor of 0 keeps a winner from becoming a loser.
      scores[j] = int32_t(std::max<int64_t>(0, scores[j] - take));
    }
  }
  int32_t sum = 0;
  for (int32_t c = 0; c < n; ++c) sum += scores[c];
  return sum;
}

int32_t CGameTable::GetFeeCapFactor() const { return 5; }

// Moves silver from the deltas into the fees and answers the total moved. Mode 6 charges winners a
// rate per hundred, mode 1 charges each chair a fixed amount, and in other modes nothing is
// charged.
int32_t CGameTable::CollectFees(std::span<int32_t> deltas, std::span<int32_t> fees) {
  const int32_t n = std::min<int32_t>({Chairs(), int32_t(deltas.size()), int32_t(fees.size())});
  const int32_t mode = RoundArg(8), perHundred = RoundArg(4);
  int32_t total = 0;
  if (mode == 6) {
    for (int32_t c = 0; c < n; ++c) {
      const int32_t v = deltas[c];
      // Winnings of 100 or less are free of the fee, and only full hundreds count above that:
      // 2,599 is charged as 25 units.
      if (v <= 100) continue;
      const int32_t unit = v / 100;
      int64_t fee = int64_t(perHundred) * unit;
      // Larger wins multiply the fee. At 2 per hundred, 30,000 gives 300 units and 600, doubled to
      // 1,200 because 1.5 rounds up to 2. For 200,000 the factor is 5, giving 20,000, but the base
      // limit of 5 per unit brings it down to 10,000.
      if (v > 100000)
        fee *= 5;
      else if (v > 10000)
        fee *= int64_t(std::ceil(v * 0.00005));
      fee = std::min<int64_t>(fee, int64_t(GetFeeCapFactor()) * unit);
      deltas[c] -= int32_t(fee);
      fees[c] += int32_t(fee);
      total += int32_t(fee);
    }
  } else if (mode == 1) {
    const int32_t due = RoundArg(9);
    int32_t lacking = 0;
    for (int32_t c = 0; c < n; ++c) {
      // The fee is paid from the silver left after the round result, so a chair that has just lost
      // nearly everything pays only what remains, and nothing on a negative balance.
      const int32_t balance = pChairUsers[c] ? pChairUsers[c]->nSilver + deltas[c] : deltas[c];
      const int32_t paid = std::max(0, std::min(due, balance));
      lacking += due - paid;
      deltas[c] -= paid;
      fees[c] += paid;
      total += paid;
    }
    // What some chairs could not pay is taken from winners in chair order, each down to a delta of
    // 0 at most. With 100 due and a chair that has only 40, the first winner covers the missing 60
    // if its delta allows; otherwise the next one continues.
    for (int32_t c = 0; c < n && lacking > 0; ++c) {
      if (deltas[c] <= 0) continue;
      const int32_t paid = std::min(lacking, deltas[c]);
      deltas[c] -= paid;
      fees[c] += paid;
      total += paid;
      lacking -= paid;
    }
  }
  return total;
}

// Adding the fees back to the deltas gives the sum before fees, which must not be above 0: a round
// may lose silver to rounding but must not create any. If it would, all deltas and fees are set to
// 0 and the answer is 0.
int32_t CGameTable::CheckFees(std::span<int32_t> deltas, std::span<int32_t> fees, int32_t total) {
  if (SumChairs(deltas) + total < 1) return 1;
  const int32_t n = std::min<int32_t>({Chairs(), int32_t(deltas.size()), int32_t(fees.size())});
  for (int32_t c = 0; c < n; ++c) deltas[c] = fees[c] = 0;
  return 0;
}

// Sets balances from the before and delta words instead of adding to the user. Applying the same
// record twice is therefore harmless, but a score changed after the record was filled is
// overwritten.
int32_t CGameTable::ApplyEndInfo(Record record, int32_t) {
  if (!Fits(record, EndWord::kNewLevel + kMaxTableChairs)) return 0;
  for (int32_t c = 0; c < Chairs(); ++c) {
    TableUser* user = pChairUsers[c];
    if (!user) continue;
    user->nScore = record[EndWord::kScoreBefore + c] + record[EndWord::kScoreDelta + c];
    user->nLevel = record[EndWord::kNewLevel + c];
    if (IsSilverGame() && nSilverStake)
      user->nSilver =
          std::max(0, record[EndWord::kSilverBefore + c] + record[EndWord::kSilverDelta + c]);
  }
  return 1;
}

// Makes the record describe a round without effect: zero deltas, and the level each user already
// has in place of the calculated one.
int32_t CGameTable::ClearEndInfo(Record record, int32_t) {
  if (!Fits(record, EndWord::kNewLevel + kMaxTableChairs)) return 0;
  for (int32_t c = 0; c < kMaxTableChairs; ++c) {
    record[EndWord::kScoreDelta + c] = 0;
    record[EndWord::kSilverDelta + c] = 0;
    const TableUser* user = c < Chairs() ? pChairUsers[c] : nullptr;
    record[EndWord::kNewLevel + c] = user ? user->nLevel : 0;
  }
  return 1;
}

// Looks titles up by the new level words, so it has to run after those are final. A level missing
// from the map leaves its title field as it was.
int32_t CGameTable::FillEndNames(Record record, int32_t, const LevelTitleMap& titles) {
  if (!Fits(record, EndWord::kTitles + 4 * kMaxTableChairs) || AnyChairFlags2Bit1()) return 0;
  for (int32_t c = 0; c < Chairs(); ++c) {
    auto it = titles.find(record[EndWord::kNewLevel + c]);
    if (it != titles.end()) PutTitle(record.subspan(EndWord::kTitles + 4 * c, 4), it->second);
  }
  return 1;
}

int32_t CGameTable::FillEndBase(Record record, int32_t, int32_t) {
  if (!Fits(record, EndWord::kBaseStake + 1)) return 0;
  // In SettleRound this comes after ApplyEndInfo, so the stake reflects the silver after the
  // round, or the unchanged silver when the round is discarded.
  record[EndWord::kBaseStake] = CalcBaseStake(RoundArg(2));
  return 1;
}

int32_t CGameTable::SettleRound(Record record, int32_t a, int32_t chair, int32_t discard,
                                const LevelTitleMap& titles) {
  // The size comes from the virtual method, so a model with a longer record has its own length
  // checked. This is the only reason for answering 0; the results of the steps below are not
  // passed on.
  if (!Fits(record, GetEndInfoSize() / 4)) return 0;
  FillEndInfo(record, a, chair);
  if (discard)
    ClearEndInfo(record, a);
  else
    ApplyEndInfo(record, a);
  FillEndNames(record, a, titles);
  FillEndBase(record, a, chair);
  return 1;
}

int32_t CGameTable::CalcDepositLoss(int32_t chair, int32_t m, int32_t* share) const {
  int32_t loss = nSilverStake * m;
  const TableUser* user = IsValidChair(chair) ? pChairUsers[chair] : nullptr;
  if (user && user->nSilver < loss) loss = -user->nSilver;
  // A p5 of 0 means that there is no cap.
  const int32_t cap = RoundArg(5);
  if (cap) loss = std::min(loss, cap);
  // p6 is a percentage, and the division drops the fraction: 30 percent of a loss of 255 is 76.
  // The product is formed in 64 bits so it cannot overflow.
  if (share) *share = int32_t(int64_t(RoundArg(6)) * loss / 100);
  return loss;
}

// Gives chair a's part of v when v is split between b and the chairs outside b's group. For v =
// 100 and three such chairs the parts are 33, 33 and 34; the chair that FindNextChairNotInGroup
// finds from b takes the remainder, so the parts add up to v.
int32_t CGameTable::SplitAmount(int32_t a, int32_t b, int32_t v) const {
  if (a == b || !IsValidChair(a) || !IsValidChair(b)) return 0;
  const int32_t outside = CountChairsOutsideGroup(nChairGroups[b]);
  if (outside <= 0) return 0;
  int32_t share = v / outside;
  if (a == FindNextChairNotInGroup(b, nChairGroups[b])) share += v % outside;
  return share;
}

// Writes one record per chair in play from a settled end record. Word 4 and words 24 to 28 are not
// touched: FillResultHead supplies word 4, and the others keep what the caller put there.
int32_t CGameTable::FillChairResults(Record record, int32_t, std::span<int32_t> chairRecords) {
  if (!Fits(record, EndWord::kTitles + 4 * kMaxTableChairs) ||
      !Fits(chairRecords, Chairs() * kChairResultWords))
    return 0;
  int32_t seconds = 0, minutes = 0;
  GetElapsedTime(&seconds, &minutes);
  for (int32_t c = 0; c < Chairs(); ++c) {
    auto out = chairRecords.subspan(c * kChairResultWords, kChairResultWords);
    const int32_t delta = record[EndWord::kScoreDelta + c];
    out[0] = pChairUsers[c] ? int32_t(pChairUsers[c]->dwUserId) : 0;
    out[1] = nTableNo;
    out[2] = nBaseValue;
    out[3] = c;
    out[5] = nLevelAmount;
    out[6] = nSilverStake;
    out[7] = record[EndWord::kScoreBefore + c];
    out[8] = record[EndWord::kSilverBefore + c];
    out[9] = minutes;
    out[10] = seconds;
    out[11] = 1;
    out[12] = 0;
    // Win and loss are separate marks, so a chair with a score delta of 0 has neither.
    out[13] = delta > 0;
    out[14] = delta < 0;
    out[15] = 0;
    out[16] = delta;
    out[17] = record[EndWord::kSilverDelta + c];
    out[18] = record[EndWord::kNewLevel + c];
    for (int32_t i = 0; i < 4; ++i) out[19 + i] = record[EndWord::kTitles + 4 * c + i];
    out[23] = record[EndWord::kFees + c];
  }
  return 1;
}

// Repeats the length checks of FillChairResults up front, so a failure leaves head and chair
// records unwritten. head[3] is not set here and keeps the caller's value.
int32_t CGameTable::FillResultHead(Record record, int32_t a, int32_t, int32_t roundValue,
                                   std::span<int32_t> head, std::span<int32_t> chairRecords) {
  if (!Fits(head, 5) || !Fits(chairRecords, Chairs() * kChairResultWords) ||
      !Fits(record, EndWord::kTitles + 4 * kMaxTableChairs))
    return 0;
  head[0] = nChairCount;
  head[1] = nTableNo;
  head[2] = roundValue;
  head[4] = (IsNotAllSilver() ? kHeadNotAllSilver : 0) |
            (IsThresholdReached(record.subspan(EndWord::kSilverDelta, kMaxTableChairs)) ? kHeadThresholdReached : 0);
  for (int32_t c = 0; c < Chairs(); ++c) {
    chairRecords[c * kChairResultWords + 1] = nTableNo;
    chairRecords[c * kChairResultWords + 4] = roundValue;
  }
  return FillChairResults(record, a, chairRecords);
}

// Adds the minutes from word 9 of each record, so the records must be filled first and passed in
// only once per round.
int32_t CGameTable::AddPlayTime(std::span<const int32_t> chairRecords) {
  if (!Fits(chairRecords, Chairs() * kChairResultWords)) return 0;
  for (int32_t c = 0; c < Chairs(); ++c)
    if (pChairUsers[c]) pChairUsers[c]->nPlayMinutes += chairRecords[c * kChairResultWords + 9];
  return 1;
}

int32_t CGameTable::FillStartChairs(std::span<int32_t> out, const LevelTitleMap& titles) const {
  // One chair that is not ready stops the whole list, before anything has been written to out.
  for (int32_t c = 0; c < Chairs(); ++c)
    if (!(nChairStates[c] & kChairReady)) return 0;
  if (!Fits(out, kStartListHead + Chairs() * kStartListChairWords)) return 0;
  out[0] = nChairCount;
  for (int32_t c = 0; c < Chairs(); ++c) {
    auto w = out.subspan(kStartListHead + c * kStartListChairWords, kStartListChairWords);
    const TableUser* user = pChairUsers[c];
    w[0] = user ? int32_t(user->dwUserId) : 0;
    w[1] = c;
    w[2] = user ? user->nScore : 0;
    w[3] = user ? user->nSilver : 0;
    w[4] = user ? user->nLevel : 0;
    // Clears the eight title words first, so an empty chair or a level without a title shows an
    // empty text.
    std::fill(w.begin() + 5, w.end(), 0);
    if (!user) continue;
    auto it = titles.find(user->nLevel);
    if (it == titles.end()) continue;
    // The 32-byte field keeps its terminating zero.
    char bytes[32] = {};
    std::memcpy(bytes, it->second.data(), GbkCutLength(it->second, 31));
    std::memcpy(w.data() + 5, bytes, sizeof bytes);
  }
  return 1;
}
