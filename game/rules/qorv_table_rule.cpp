// Construction, the game's parameters and tile callbacks, round preparation
// (dice history, totals, the wild indicator) and the status, hand-data and
// snapshot records.
#include "game/rules/qorv_table_rule.h"

#include <algorithm>

namespace {
// In words the status block is 49, the hand data 237 and the snapshot 1268; the literal offsets in
// the fill methods below rely on these sizes.
constexpr int32_t kStatusBlockWords = kStatusBlockBytes / 4;
constexpr int32_t kHandDataWords = kHandDataBytes / 4;
constexpr int32_t kSnapshotWords = kTableSnapshotBytes / 4;
constexpr int32_t kHandIds = 32;
// Four lists of 36 from word 85 end at 228, just before the discard counts at 229.
constexpr int32_t kDiscardsPerChair = 36;
constexpr int32_t kInitialChairCounter = 100;
constexpr int32_t kTargetScore = 2;
// Word offsets of the hand result that round preparation reads.
constexpr int32_t kResultPoints = 72;
constexpr int32_t kResultSilver = 80;
constexpr int32_t kHandResultWords = kHandResultBytes / 4;
}  // namespace

CQorvTableRule::CQorvTableRule(int32_t tableNo, int32_t baseValue, int32_t levelFactor,
                               int32_t chairCount, uint32_t ruleFlags, int32_t option,
                               int32_t requestLimit, int32_t tileCount, int32_t copiesPerTile,
                               int32_t tileSetValue, int32_t reservedCount, int32_t indexCount,
                               int32_t indexBase, int32_t indexCount2, const int32_t* optionBlock,
                               int32_t throwSeconds, int32_t optionA, int32_t optionB,
                               int32_t bidLimit, int32_t bidFloor, int32_t bidStartAmount,
                               int32_t claimSeconds, int32_t value100, uint32_t huCheckFlags,
                               uint32_t huCheckFlags2, MJTileAttrFn shape, MJTileAttrFn value,
                               MJIndexTestFn isFlower, MJIndexTestFn isHonour,
                               MJIndexTestFn isJoker, MJSubstituteFn substitute)
    : CMJTableEx(tableNo, baseValue, levelFactor, chairCount, ruleFlags, option, requestLimit,
                 tileCount, copiesPerTile, tileSetValue, reservedCount, indexCount, indexBase,
                 indexCount2, optionBlock, throwSeconds, optionA, optionB, bidLimit, bidFloor,
                 bidStartAmount, claimSeconds, value100, huCheckFlags, huCheckFlags2, shape, value,
                 isFlower, isHonour, isJoker, substitute) {
  // Virtual calls made by the base constructor cannot reach this class, so its own state is set
  // here. Reset does not touch the chair counters or the target score, so they are set once and
  // survive every later reset.
  CQorvTableRule::Reset(1);
  nChairCounters.fill(kInitialChairCounter);
  nTargetScore = kTargetScore;
}

CQorvTableRule::CQorvTableRule() : CQorvTableRule(kQorvThrowSeconds, kQorvClaimSeconds) {}

// Delegates to the full constructor with this game's fixed parameters; only the two time limits
// vary.
CQorvTableRule::CQorvTableRule(int32_t throwSeconds, int32_t claimSeconds)
    : CQorvTableRule(-1, -1, 1, kQorvChairs, kQorvRuleFlags, 0, 3, kQorvTiles, 4, 32, 0, 49, 10,
                     49, nullptr, throwSeconds, 5, 2, 400, 0, 100, claimSeconds, 100, kQorvHuCheckFlags, 0,
                     &CQorvTableRule::TileShapeCallback, &CQorvTableRule::TileValueCallback,
                     &MJ_IsFlowerIndex, &MJ_IsHonorIndex, &MJ_IsJoker, &MJ_DefaultSubstituteIndex) {}

// The qualified name makes plain which Reset runs, since overrides in a derived class are already
// out of reach during destruction.
CQorvTableRule::~CQorvTableRule() { CQorvTableRule::Reset(1); }

// The flags argument is there to fit the callback type and is ignored.
int32_t CQorvTableRule::TileShapeCallback(int32_t id, DWORD) { return MJ_GetShape(id); }
int32_t CQorvTableRule::TileValueCallback(int32_t id, DWORD) { return MJ_GetValue(id); }

// Goes through the stored callback rather than the library function, so a model built with other
// callbacks answers consistently.
int32_t CQorvTableRule::GetTileShape(int32_t id) const {
  return MJTileCallbacks.pfnGetShape(id, dwRuleFlags);
}
int32_t CQorvTableRule::GetTileValue(int32_t id) const {
  return MJTileCallbacks.pfnGetValue(id, dwRuleFlags);
}

int32_t CQorvTableRule::ChairDistance(int32_t from, int32_t to) {
  if (from < 0 || from >= kQorvChairs || to < 0 || to >= kQorvChairs) return -1;
  // Adding 4 keeps the left operand positive: from 3 to 1 gives (1 - 3 + 4) % 4 = 2.
  return (to - from + kQorvChairs) % kQorvChairs;
}

int32_t CQorvTableRule::JokerIndex() const { return nJokerId >= 0 ? TileIndex(nJokerId) : -1; }

// Clears the base first, then the claim state, then the scoring state. Feeder slots get -1 because
// 0 is a valid chair.
void CQorvTableRule::Reset(int32_t full) {
  CMJTableEx::Reset(full);
  for (auto& row : nSeenDiscards) row.fill(0);
  nPendingPriority.fill(0);
  nAnswered.fill(0);
  for (auto& slots : nFeeders) slots.fill(-1);
  ClearGameState(full);
}

void CQorvTableRule::ClearGameState(int32_t full) {
  nBreakdown.fill(0);
  // Totals, dice history and the drawn flag outlive a single hand, so only a full reset clears
  // them. The runs, the piao state and the breakdown go every time.
  if (full) {
    nPrevRoundDrawn = 0;
    // IsDiceBonus rejects -1, so an empty history cannot earn the dice item.
    nDiceHistory.fill(-1);
    nPointTotals.fill(0);
    nSilverTotals.fill(0);
  }
  nPiaoRun.fill(0);
  nLastChowed.fill(-1);
  nPiaoChair = -1;
  nLastDrawnTile = -1;
  nPiaoLock = 0;
  nGangRun.fill(0);
}

// Takes over what the last hand left before the base prepares the new one. A shorter record means
// no previous hand, and the history and totals stay as they are.
int32_t CQorvTableRule::InitRoundState(PrevRecord prev) {
  // Only a hand that was played leaves dice and a result behind: before
  // the first hand the dice were never thrown and there is no result.
  if (int32_t(prev.size()) >= kHandResultWords) {
    // The older pair must move before places 0 and 1 are overwritten. With history 2, 2, -1, -1
    // and last dice 3, 5 the result is 3, 5, 2, 2.
    nDiceHistory[2] = nDiceHistory[0];
    nDiceHistory[3] = nDiceHistory[1];
    nDiceHistory[0] = nDice[0];
    nDiceHistory[1] = nDice[1];
    nPrevRoundDrawn = prev[EndWord::kRoundEndFlags] == kEndDraw ? 1 : 0;
    // Totals accumulate over hands until a full reset, so each previous record must be passed in
    // only once.
    for (int32_t c = 0; c < MJChairs(); ++c) {
      nPointTotals[c] += prev[kResultPoints + c];
      nSilverTotals[c] += prev[kResultSilver + c];
    }
  }
  return CMJTableEx::InitRoundState(prev);
}

int32_t CQorvTableRule::CalcJokerPosition() {
  if (!(dwRuleFlags & MJ_RULE_JOKERS)) return -1;
  const int32_t s = nDice[0] + nDice[1];
  // Dice totalling 7 give (34 - 7) * 4 = 108 places past the break, 28 short of the full 136-tile
  // wall. WrapPosition brings the sum back into the wall.
  return WrapPosition(nBreakPosition + (34 - s) * 4);
}

// The base finishes the deal first; the wild tile is then read from the wall at the computed
// position. Without the joker rule the position is -1 and no tile is wild.
int32_t CQorvTableRule::FinishDeal() {
  CMJTableEx::FinishDeal();
  nJokerPosition = CalcJokerPosition();
  nJokerId = nJokerPosition >= 0 ? GetWallTileId(nJokerPosition) : -1;
  nJokerId2 = -1;
  // No flowers exist in this game; the loop stays bounded all the same.
  for (int32_t c = 0; c < MJChairs(); ++c)
    for (int32_t guard = 0; guard < nTileCount; ++guard) {
      const int32_t flower = FindFlowerInHand(c);
      if (flower < 0 || ReplaceFlower(c, flower) < 0) break;
    }
  // Cleared after the flower loop, so replacements cannot leave a count behind for the first turn.
  nAfterGangCount = 0;
  return 1;
}

int32_t CQorvTableRule::FillStatusInfo(Record record) {
  if (!Fits(record, StatusBlock::kWords)) return 0;
  CMJTableEx::FillStatusInfo(record);
  const int32_t current = GetCurrentChair();
  // Written after the base has filled the block, so this game's value stands. It is 8 only while
  // playing, when the current chair passes the quick win test, and otherwise 0.
  record[15] = 0;
  if ((dwStatus & kStatusPlaying) && InChairs(current) &&
      CanHuQuick(current, GetFirstHandTile(current)))
    record[15] = 8;
  return 1;
}

int32_t CQorvTableRule::GetChairInfoSize() const { return kHandDataBytes; }
int32_t CQorvTableRule::GetStartInfoSize() const { return kTableSnapshotBytes; }

// Words 0 to 48 hold the status, 49 to 52 the hand counts, 53 to 84 one hand, 85 to 228 the
// discards and 229 to 232 their counts.
int32_t CQorvTableRule::FillChairInfo(Record record, int32_t chair, int32_t hide) {
  if (!Fits(record, kHandDataWords)) return 0;
  std::fill(record.begin(), record.begin() + kHandDataWords, 0);
  FillStatusInfo(record);
  for (int32_t c = 0; c < kMJChairs; ++c) record[49 + c] = InChairs(c) ? CountHandTiles(c) : 0;
  auto hand = record.subspan(53, kHandIds);
  std::fill(hand.begin(), hand.end(), -1);
  // Hiding removes only the ids: the list stays at -1 while the hand counts above are still sent.
  if (!hide && InChairs(chair)) CollectHandIds(chair, hand);
  for (int32_t c = 0; c < kMJChairs; ++c) {
    auto list = record.subspan(85 + kDiscardsPerChair * c, kDiscardsPerChair);
    std::fill(list.begin(), list.end(), -1);
    if (!InChairs(c)) continue;
    const IdList& thrown = thrown_[c];
    // Only the first 36 discards fit, and the stored count is capped with them, so a reader never
    // runs past the list.
    const size_t n = std::min(thrown.size(), size_t(kDiscardsPerChair));
    std::copy_n(thrown.begin(), n, list.begin());
    record[229 + c] = int32_t(n);
  }
  return 1;
}

int32_t CQorvTableRule::FillStartInfo(Record record, int32_t chair, int32_t hide) {
  if (!Fits(record, kSnapshotWords)) return 0;
  std::fill(record.begin(), record.begin() + kSnapshotWords, 0);
  FillStatusInfo(record);
  // This span reaches to the end of the record, so the fixed fields from word 1213 on are written
  // after it.
  FillChairMelds(record.subspan(kStatusBlockWords, kSnapshotWords - kStatusBlockWords));
  for (int32_t c = 0; c < kMJChairs; ++c) record[1213 + c] = InChairs(c) ? CountHandTiles(c) : 0;
  auto hand = record.subspan(1217, kHandIds);
  std::fill(hand.begin(), hand.end(), -1);
  if (!hide && InChairs(chair)) CollectHandIds(chair, hand);
  // Only the viewing chair's own last chowed tile is given; a chair outside the table gets -1.
  record[1253] = InChairs(chair) ? nLastChowed[chair] : -1;
  record[1254] = nPiaoLock;
  record[1255] = nLastDrawnTile;
  for (int32_t c = 0; c < kMJChairs; ++c) {
    record[1256 + c] = nPointTotals[c];
    record[1260 + c] = nSilverTotals[c];
  }
  return 1;
}

// Writes words 0 to 38 and leaves the remaining four at 0. It returns the concealed kongs' doubled
// count, so 0 can mean either refused input or no concealed kong.
int32_t CQorvTableRule::FillClaimRecord(int32_t chair, std::span<int32_t> record,
                                        const MJHuDetail* detail) {
  if (!Fits(record, kHuSummaryWords) || !detail || !InChairs(chair)) return 0;
  std::fill(record.begin(), record.begin() + kHuSummaryWords, 0);
  record[0] = chair;
  record[1] = int32_t(detail->dwFlags[0]);
  record[2] = int32_t(detail->dwFlags[1]);
  std::copy_n(detail->nValues, MJ_HU_VALUE_COUNT, record.begin() + 3);
  record[35] = SumPositive(detail, MJ_HU_VALUE_COUNT);
  record[36] = int32_t(melds_[chair][kMnGangs].size());
  record[37] = int32_t(melds_[chair][kPnGangs].size());
  record[38] = 2 * int32_t(melds_[chair][kAnGangs].size());
  return record[38];
}

int32_t CQorvTableRule::AlwaysAccept(int32_t, int32_t, int32_t) { return 1; }
int32_t CQorvTableRule::ExtraRuleHook(int32_t, int32_t) { return 0; }

// A chair at the top goes one higher, and any other chair jumps to the top. The first chair found
// exactly two below the old top is set to 0 and returned; otherwise the answer is -1.
int32_t CQorvTableRule::TickChairCounter(int32_t chair) {
  if (chair < 0 || chair >= kMJChairs) return -1;
  // Taken before the raise and used for the test below. From 100 each, three ticks of chair 0 give
  // 101, 102 and 103; on the third the old top is 102, so chair 1 at 100 is reset and returned.
  const int32_t top = *std::max_element(nChairCounters.begin(), nChairCounters.end());
  nChairCounters[chair] = nChairCounters[chair] == top ? top + 1 : top;
  for (int32_t c = 0; c < kMJChairs; ++c)
    if (nChairCounters[c] == top - 2) {
      nChairCounters[c] = 0;
      return c;
    }
  return -1;
}

int32_t CQorvTableRule::GetFeeder(int32_t chair, int32_t slot) const {
  return InChairs(chair) && slot >= 0 && slot < 4 ? nFeeders[chair][slot] : -1;
}

void CQorvTableRule::SetRunsForTest(int32_t chair, int32_t gangRun, int32_t piaoRun) {
  if (!InChairs(chair)) return;
  nGangRun[chair] = gangRun;
  nPiaoRun[chair] = piaoRun;
}

void CQorvTableRule::SetDiceHistoryForTest(const std::array<int32_t, 4>& history, int32_t previousDrawn) {
  // The order is that of InitRoundState: the previous hand's two dice first, then those of the
  // hand before.
  nDiceHistory = history;
  nPrevRoundDrawn = previousDrawn;
}

namespace {
// A record of the model's words: `fill` writes them, zero-filled first.
template <class RecordType, class Fill>
RecordType WordsToRecord(Fill fill) {
  // The size in bytes becomes a word count. Starting from zeros means that a fill method which
  // refuses or skips words leaves 0 there, not leftover memory.
  std::vector<int32_t> words(RecordType::kSize / 4, 0);
  fill(std::span<int32_t>(words));
  RecordType record;
  record.SetWords(words);
  return record;
}
}  // namespace

// The fill method's result is not passed on, so a refusal would show only as an all-zero record.
HandDataRecord CQorvTableRule::MakeHandData(int32_t chair, int32_t hide) {
  return WordsToRecord<HandDataRecord>([&](Record words) { FillChairInfo(words, chair, hide); });
}

TableSnapshotRecord CQorvTableRule::MakeSnapshot(int32_t chair, int32_t hide) {
  return WordsToRecord<TableSnapshotRecord>([&](Record words) { FillStartInfo(words, chair, hide); });
}

// Unlike the two builders above, this runs the settlement through SettleRound and does not merely
// read the table, so it belongs at the end of a hand.
HandResultRecord CQorvTableRule::SettleHand(int32_t chair, const LevelTitleMap& titles) {
  // The builder writes only its fields: the rest of the record stays zero.
  return WordsToRecord<HandResultRecord>([&](Record words) { SettleRound(words, 0, chair, 0, titles); });
}
