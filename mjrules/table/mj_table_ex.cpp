// Construction, the round set-up (dice, banker, break, deal, joker), turns,
// throws and draws of the complete mahjong model.
#include <algorithm>
#include <cstring>

#include "mjrules/table/mj_table_ex.h"

CMJTableEx::CMJTableEx(int32_t tableNo, int32_t baseValue, int32_t levelFactor, int32_t chairCount,
                       uint32_t ruleFlags, int32_t option, int32_t requestLimit, int32_t tileCount,
                       int32_t copiesPerTile, int32_t tileSetValue, int32_t reservedCount,
                       int32_t indexCount, int32_t indexBase, int32_t indexCount2,
                       const int32_t* optionBlock, int32_t throwSeconds, int32_t optionA,
                       int32_t optionB, int32_t bidLimit, int32_t bidFloor, int32_t bidStartAmount,
                       int32_t claimSeconds, int32_t value100, uint32_t huCheckFlags,
                       uint32_t huCheckFlags2, MJTileAttrFn shape, MJTileAttrFn value,
                       MJIndexTestFn isFlower, MJIndexTestFn isHonour, MJIndexTestFn isJoker,
                       MJSubstituteFn substitute)
    : CMJTable(tableNo, baseValue, levelFactor, chairCount, ruleFlags, option, requestLimit,
               tileCount, copiesPerTile, tileSetValue, reservedCount, indexCount, indexBase,
               indexCount2, optionBlock, throwSeconds, optionA, optionB, bidLimit, bidFloor,
               bidStartAmount),
      nClaimSeconds(claimSeconds),
      nValue100(value100),
      dwHuCheckFlags(huCheckFlags),
      dwHuCheckFlags2(huCheckFlags2) {
  // A full reset. Virtual dispatch inside a constructor stops at this class, so a derived class
  // has to set up its own fields in its own constructor.
  CMJTableEx::Reset(1);
  // The install call names no table, so the functions are kept outside this object: building
  // another table with different ones also changes what GetTileShape and GetTileValue answer here.
  MJ_InstallTileCallbacks(shape, value, isFlower, isHonour, isJoker, substitute);
}

CMJTableEx::~CMJTableEx() { CMJTableEx::Reset(1); }

// A partial reset (full == 0) clears what belongs to one round but keeps nBankerRun, which has to
// carry over from round to round. The settings taken by the constructor survive both kinds of
// reset.
void CMJTableEx::Reset(int32_t full) {
  CMJTable::Reset(full);
  if (full) {
    nSpareWords[0] = nSpareWords[1] = 0;
    nBankerRun = 1;
  }
  nJokerId2 = -1;
  nDrawnCount = nReplacementCount = nDrawPosition = 0;
  nClaimOptions.fill(0);
  nClaimFlags.fill(0);
  nSpecialTile = nSpecialChair = nSpecialSource = -1;
  dwSpecialStamp = 0;
  nJokerThrows.fill(0);
  nTrackedChair = -1;
  nTrackedCount = 0;
  nAfterGangCount = 0;
  for (auto& kinds : melds_)
    for (auto& list : kinds) list.clear();
  for (auto& list : thrown_) list.clear();
  for (auto& list : flowers_) list.clear();
  for (auto& table : nClaimCounts)
    for (auto& row : table) row.fill(0);
  nDraws.fill(0);
  nHuValues.fill(0);
  for (auto& d : huDetails_) d = MJHuDetail{};
  nDiscarder = nWinner = -1;
  nWinnerCount = 0;
  nWinningTile = -1;
}

// A reference has to point at something, so an out-of-range chair gets chair 0's list instead of
// an error. The kind is used as an index unchecked and must lie below kMeldKinds.
const CMJTableEx::MeldList& CMJTableEx::GetMelds(int32_t chair, MeldKind kind) const {
  return melds_[InChairs(chair) ? chair : 0][kind];
}
const CMJTableEx::IdList& CMJTableEx::GetThrownList(int32_t chair) const {
  return thrown_[InChairs(chair) ? chair : 0];
}
const CMJTableEx::IdList& CMJTableEx::GetFlowerList(int32_t chair) const {
  return flowers_[InChairs(chair) ? chair : 0];
}
// Only the first three kinds have counters, which is why the test relies on the enum order:
// kAnGangs and kPnGangs come after kMnGangs and answer 0.
int32_t CMJTableEx::GetClaimCount(MeldKind kind, int32_t source, int32_t claimer) const {
  if (kind > kMnGangs || !InChairs(source) || !InChairs(claimer)) return 0;
  return nClaimCounts[kind][source][claimer];
}

int32_t CMJTableEx::StartRound(int32_t* badChair, int32_t p2, int32_t p3, int32_t p4, int32_t p5,
                               int32_t p6, int32_t p7, int32_t p8, int32_t p9, int32_t p10,
                               int32_t p11, int32_t p12, int32_t p13, int32_t p14) {
  const int32_t result =
      CMJTable::StartRound(badChair, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12, p13, p14);
  // Taken after the base set-up, so it reflects the chair values as that call left them: nonzero
  // when bit 0x1 is set for some chair.
  nAnyChairValue1 = AnyHasFlag(reinterpret_cast<const DWORD*>(nChairValues.data()), Chairs(), 0x1);
  return result;
}

int32_t CMJTableEx::InitRoundState(PrevRecord prev) {
  // The banker choice is asked twice while a round is prepared; the run
  // counts the round once.
  bankerRunCounted_ = false;
  const int32_t result = CMJTable::InitRoundState(prev);
  // Left false, so that a later GetStartChair call made outside this preparation updates the run
  // once for itself.
  bankerRunCounted_ = false;
  return result;
}

// Without the second-dice rule the other pair is zeroed, so no values from an earlier round reach
// the status record.
int32_t CMJTableEx::ThrowDice() {
  Random().Dice(0, nDice[0], nDice[1]);
  if (dwRuleFlags & MJ_RULE_SECOND_DICE)
    Random().Dice(1, nDice[2], nDice[3]);
  else
    nDice[2] = nDice[3] = 0;
  return 1;
}

// Counts on nRoundCount already reading 1 in the first round; from then on the banker already
// stored is kept.
int32_t CMJTableEx::ChooseBanker() {
  return nRoundCount == 1 ? Random().Value(nChairCount) : nBanker;
}

int32_t CMJTableEx::GetStartChair(PrevRecord prev) {
  // Before the first round there is no end record to name a banker.
  if (int32_t(prev.size()) <= EndWord::kNextBanker) return nBanker;
  if (!bankerRunCounted_) {
    // Must run while nBanker still names the old banker, because the run is found by comparing the
    // recorded next banker with it.
    UpdateBankerRun(prev);
    bankerRunCounted_ = true;
  }
  const int32_t next = prev[EndWord::kNextBanker];
  return IsValidChair(next) ? next : nBanker;
}

// Example: with nBanker 2 and a run of 1, a record naming chair 2 makes the run 2, and one naming
// chair 3 puts it back to 1. A record too short to hold the word leaves the run alone.
int32_t CMJTableEx::UpdateBankerRun(PrevRecord record) {
  if (int32_t(record.size()) <= EndWord::kNextBanker) return nBankerRun;
  nBankerRun = record[EndWord::kNextBanker] == nBanker ? nBankerRun + 1 : 1;
  return nBankerRun;
}

// A drawn round always moves the bank on, and this is tested before any winner is looked at.
// Otherwise the banker stays only with a hu value above zero, even if other chairs won as well.
int32_t CMJTableEx::CalcNextBanker(PrevRecord record) {
  if (nRoundEndFlags & kEndDraw) return GetNextChair(nBanker);
  // A record that stops before the winner count is replaced by the table's own nWinnerCount.
  const int32_t winners =
      int32_t(record.size()) > EndWord::kWinnerCount ? record[EndWord::kWinnerCount] : nWinnerCount;
  if (winners == 0) return 0;
  return InChairs(nBanker) && nHuValues[nBanker] > 0 ? nBanker : GetNextChair(nBanker);
}

int32_t CMJTableEx::QueryGroup(PrevRecord) { return nBanker; }

uint32_t CMJTableEx::SetPlaying() { return SetStatusBits(kStatusPlaying | kStatusOwnTurn); }

// Picks a wall side by counting the dice sum back from the banker, then moves two tiles per pip
// into it. Example: 136 tiles, 4 chairs, banker 0, dice 3 and 4: s is 7, side is (0 - 3 + 4) % 4 =
// 1, and the break is 1 * 34 + 14 = 48. The added c keeps the side from going negative.
int32_t CMJTableEx::CalcBreakPosition() {
  const int32_t t = nTileCount, c = nChairCount, s = nDice[0] + nDice[1];
  const int64_t side = ((nBanker - s % c) % c + c) % c;
  return int32_t(((side * (t / c) + 2 * s) % t + t) % t);
}

// Counts the same two tiles per pip backwards from the break, so nBreakPosition must be set first.
// With a break at 48 and a dice sum of 7 the joker position is 48 - 14 = 34.
int32_t CMJTableEx::CalcJokerPosition() {
  if (!(dwRuleFlags & MJ_RULE_JOKERS)) return -1;
  const int32_t s = nDice[0] + nDice[1];
  return WrapPosition(nBreakPosition - 2 * s);
}

// The tile at the joker position is either the joker itself or, under
// MJ_RULE_JOKER_AFTER_INDICATOR, points to the tile that follows it.
int32_t CMJTableEx::GetJokerTile() {
  if (!(dwRuleFlags & MJ_RULE_JOKERS) || nJokerPosition < 0) return -1;
  const int32_t indicator = GetWallTileId(nJokerPosition);
  return (dwRuleFlags & MJ_RULE_JOKER_AFTER_INDICATOR) ? GetNextTileId(indicator) : indicator;
}

// Ids 0 to 107 form three runs of 36, and the last id of each wraps to its start. From 108 on the
// pattern repeats every 7 ids, a cycle of four and then one of three, so 118, 125 and 132 are 111
// plus multiples of 7 and lead to 108, while 121 leads to 112.
int32_t CMJTableEx::GetNextTileId(int32_t id) const {
  switch (id) {
    case 35: return 0;
    case 71: return 36;
    case 107: return 72;
    case 111: case 118: case 125: case 132: return 108;
    case 114: case 121: case 128: case 135: return 112;
    default: return id + 1;
  }
}

int32_t CMJTableEx::GetDealCount() const { return (dwRuleFlags & MJ_RULE_SIXTEEN_TILE_DEAL) ? 16 : 13; }

// Deals from the break onwards and leaves nDrawnCount and nDrawPosition to FinishDeal. The result
// is 0 whether or not tiles were dealt, so it tells the caller nothing.
int32_t CMJTableEx::DealHands() {
  if (wall_.empty()) return 0;
  const int32_t n = GetDealCount();
  const int32_t start = IsValidChair(nStartChair) ? nStartChair : 0;
  int32_t p = nBreakPosition;
  // The counter p runs on past the end of the wall and is wrapped at each use. State, owner and
  // tile counters change together, because hand checks read either the wall or the counters.
  auto take = [&](int32_t chair, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      const int32_t pos = WrapPosition(p++);
      wall_[pos].nState = kTileHeld;
      wall_[pos].nOwner = chair;
      AddTileCount(chair, pos);
    }
  };
  auto eachChair = [&](int32_t count) {
    int32_t c = start;
    for (int32_t i = 0; i < Chairs(); ++i, c = GetNextChair(c)) take(c, count);
  };
  if (n == 13) {
    for (int32_t round = 0; round < 3; ++round) eachChair(4);
    // After three rounds of four everyone holds 12. The start chair takes its 13th and its extra
    // 14th tile in one go, then the others take one each: 53 tiles for four chairs.
    take(start, 2);
    for (int32_t c = GetNextChair(start); c != start; c = GetNextChair(c)) take(c, 1);
  } else if (n == 16) {
    for (int32_t round = 0; round < 4; ++round) eachChair(4);
    // Four rounds of four complete the hands, and the start chair gets a 17th tile: 65 tiles for
    // four chairs.
    take(start, 1);
  }
  return 0;
}

int32_t CMJTableEx::FinishDeal() {
  // Has to match what DealHands took, the extra tile of the start chair included. Four chairs with
  // 13 tiles give 53, and with a break at 48 in a wall of 136 the next draw is at 101.
  nDrawnCount = nChairCount * (GetDealCount() == 16 ? 16 : 13) + 1;
  nDrawPosition = WrapPosition(nDrawnCount + nBreakPosition);
  return 1;
}

// A throw swaps the own-turn bit for the claims-open bit, and CloseClaims swaps them back, so
// these two leave just one of the pair set.
uint32_t CMJTableEx::AfterThrowStatus() {
  ClearStatusBits(kStatusOwnTurn);
  return SetStatusBits(kStatusClaimsOpen);
}

uint32_t CMJTableEx::CloseClaims() {
  ClearStatusBits(kStatusClaimsOpen);
  return SetStatusBits(kStatusOwnTurn);
}

// The own-turn bit is not kept per chair, so the argument is ignored; whose turn it is comes from
// the current chair, which GiveTurn sets.
uint32_t CMJTableEx::OpenOwnTurn(int32_t) { return CloseClaims(); }
uint32_t CMJTableEx::OpenOwnTurn2(int32_t chair) { return OpenOwnTurn(chair); }

// Uses the same PassesTurnAfterGang test as ReturnTurn, so the status bits and the chair follow
// one decision.
uint32_t CMJTableEx::GiveTurnChecked(int32_t) {
  if (PassesTurnAfterGang()) {
    ClearStatusBits(kStatusOwnTurn);
    return SetStatusBits(kStatusClaimsOpen);
  }
  return CloseClaims();
}

int32_t CMJTableEx::PassTurn() {
  SetCurrentChair(GetNextChair(GetCurrentChair()));
  return GetCurrentChair();
}

// An invalid chair leaves the turn where it is. The result is the chair that really has the turn,
// so a caller can tell whether the request took effect.
int32_t CMJTableEx::GiveTurn(int32_t chair) {
  if (IsValidChair(chair)) SetCurrentChair(chair);
  return GetCurrentChair();
}
int32_t CMJTableEx::GiveTurn2(int32_t chair) { return GiveTurn(chair); }

int32_t CMJTableEx::ReturnTurn(int32_t chair) {
  return GiveTurn(PassesTurnAfterGang() ? GetNextChair(chair) : chair);
}

// The chair does not change; the call is made only for what SetCurrentChair does besides.
int32_t CMJTableEx::RestampTurn() { return SetCurrentChair(GetCurrentChair()); }

int32_t CMJTableEx::PassesTurnAfterGang() const { return 0; }

// Allows two seconds beyond the claim time: with nClaimSeconds at 8 the time is up once more than
// 10000 ms have passed. The unsigned subtraction stays right when the tick counter wraps.
int32_t CMJTableEx::IsTurnTimeUp2(int32_t, uint32_t* elapsed) const {
  const uint32_t e = Now() - dwTurnStamp;
  if (elapsed) *elapsed = e;
  return e > uint32_t(nClaimSeconds + 2) * 1000u;
}

int32_t CMJTableEx::ValidateThrow(int32_t chair, std::span<const int32_t> requestIds, int32_t a,
                                  int32_t b, Ids64 out) {
  if (dwStatus & kStatusRoundOver) return 0;
  return CMJTable::ValidateThrow(chair, requestIds, a, b, out);
}

// The caller fills in nChair beforehand. Unused id places hold -1, which ThrowCards passes over.
int32_t CMJTableEx::MakeAutoThrow(MJThrowRequest& request) {
  std::fill(std::begin(request.nIds), std::end(request.nIds), -1);
  request.nAuto = 1;
  request.nCount = 1;
  request.nIds[0] = GetFirstHandTile(request.nChair);
  return 1;
}

int32_t CMJTableEx::ThrowCards(int32_t chair, std::span<const int32_t> ids) {
  // Only a seated chair's own held tiles may be thrown.
  if (!InChairs(chair) || ids.empty() || ids[0] < 0 || !IsHeldBy(chair, ids[0])) return 0;
  // All ids are checked before anything changes, so a refused throw leaves the table as it was.
  // The value -1 marks an empty place.
  for (int32_t id : ids.first(std::min<size_t>(ids.size(), kThrowIds)))
    if (id != -1 && !IsHeldBy(chair, id)) return 0;
  nAfterGangCount = 0;
  CMJTable::ThrowCards(chair, ids);
  const int32_t tile = ids[0];
  thrown_[chair].push_back(tile);
  if (IsJokerTile(tile))
    OnThrowJoker(chair, tile);
  else
    OnThrowOther(chair, tile);
  for (int32_t c = 0; c < MJChairs(); ++c) {
    // A chair cannot claim its own throw.
    if (c == chair) {
      nClaimOptions[c] = 0;
      continue;
    }
    // Only the option bits are kept; the win detail is dropped at the end of each pass.
    MJHuDetail detail{};
    nClaimOptions[c] = GetClaimOptions(c, tile, &detail, c == GetNextChair(chair) ? MJ_OPTIONS_NEXT_CHAIR : MJ_OPTIONS_OTHER_CHAIR);
  }
  // A separate loop, so that CanClaimAlone runs when the options of all chairs for this tile are
  // already in place.
  for (int32_t c = 0; c < MJChairs(); ++c)
    if (CanClaimAlone(c, chair)) nClaimFlags[c] |= kClaimAlone;
  return 1;
}

// Under the lock rule the first chair to throw a joker becomes the tracked one, and jokers from
// other chairs do not displace it. Example: chair 1 throws a joker (count 1), chair 2 throws one
// (still 1), chair 1 throws another (2), then an ordinary tile from chair 1 ends the tracking.
int32_t CMJTableEx::OnThrowJoker(int32_t chair, int32_t) {
  if (!InChairs(chair)) return 0;
  ++nJokerThrows[chair];
  if (dwRuleFlags & MJ_RULE_JOKER_THROW_LOCK) {
    if (nTrackedChair == -1) {
      nTrackedChair = chair;
      nTrackedCount = 1;
    } else if (nTrackedChair == chair) {
      ++nTrackedCount;
    }
  }
  return 1;
}

int32_t CMJTableEx::OnThrowOther(int32_t chair, int32_t) {
  if ((dwRuleFlags & MJ_RULE_JOKER_THROW_LOCK) && nTrackedChair == chair) {
    nTrackedChair = -1;
    nTrackedCount = 0;
  }
  return 1;
}

// Ordinary draws and replacements use up the same wall, so their counts are added. Of 136 tiles
// with 53 dealt, 83 remain for both together.
int32_t CMJTableEx::IsWallExhausted(int32_t) const {
  return nDrawnCount + nReplacementCount >= nTileCount;
}
int32_t CMJTableEx::IsWallExhausted2(int32_t chair) const { return IsWallExhausted(chair); }

int32_t CMJTableEx::DrawTile(int32_t chair) {
  // Done before the checks, so even a draw that fails ends the after-gang state and withdraws the
  // open claims.
  nAfterGangCount = 0;
  ClearClaimOptions();
  if (!InChairs(chair) || wall_.empty() || IsWallExhausted(chair)) return -1;
  // At the joker position the draw is counted for the chair and the position returned, but the
  // tile keeps its state and owner, and neither nDrawPosition nor nDrawnCount moves.
  if (nDrawPosition == nJokerPosition) {
    ++nDraws[chair];
    return nJokerPosition;
  }
  // Steps over a single tile that has already left the wall; if the next one is gone too, the test
  // below refuses the draw.
  if (wall_[nDrawPosition].nState != kTileInWall) nDrawPosition = WrapPosition(nDrawPosition + 1);
  MJWallTile& t = wall_[nDrawPosition];
  if (t.nId < 0 || t.nState != kTileInWall) return -1;
  t.nState = kTileHeld;
  t.nOwner = chair;
  AddTileCount(chair, nDrawPosition);
  const int32_t taken = nDrawPosition;
  ++nDrawnCount;
  nDrawPosition = WrapPosition(nDrawPosition + 1);
  ++nDraws[chair];
  return taken;
}

// The tile gets the thrown state without an owner or an entry in a thrown list. It still counts as
// drawn, which keeps IsWallExhausted correct.
int32_t CMJTableEx::SkipWallTile(int32_t) {
  if (wall_.empty()) return 0;
  wall_[nDrawPosition].nState = kTileThrown;
  ++nDrawnCount;
  nDrawPosition = WrapPosition(nDrawPosition + 1);
  return 1;
}

int32_t CMJTableEx::DrawGangTile(int32_t chair) {
  if (!InChairs(chair) || wall_.empty() || IsWallExhausted(chair)) return -1;
  int32_t skipped = 0;
  // The replacement count is passed by address, because nothing else in this function counts the
  // tile towards IsWallExhausted. The ordinary draw position is not touched.
  int32_t pos = StepRingIndex(nBreakPosition, nJokerPosition, nTileCount, &nReplacementCount, &skipped);
  pos = WrapPosition(pos);
  if (wall_[pos].nState != kTileInWall) pos = WrapPosition(pos + 1);
  MJWallTile& t = wall_[pos];
  // Never hand out a tile that someone already holds or threw.
  if (t.nId < 0 || t.nState != kTileInWall) return -1;
  AddTileCount(chair, pos);
  t.nState = kTileHeld;
  t.nOwner = chair;
  ++nDraws[chair];
  return t.nId;
}

int32_t CMJTableEx::IsFlowerTile(int32_t id) const {
  return MJ_IsFlowerID(id, nJokerId, nJokerId2, dwRuleFlags);
}

int32_t CMJTableEx::FindFlowerInHand(int32_t chair) const {
  for (const MJWallTile& t : wall_)
    if (t.nOwner == chair && t.nState == kTileHeld && IsFlowerTile(t.nId)) return t.nId;
  return -1;
}

// The replacement is drawn before the flower is laid down, and the flower is laid down even when
// the draw gave -1. The new tile can be a flower too, so the caller has to look again.
int32_t CMJTableEx::ReplaceFlower(int32_t chair, int32_t flower) {
  const int32_t replacement = DrawGangTile(chair);
  MJClaimRequest request;
  request.nChair = chair;
  request.nSource = flower;
  OnHua(request);
  return replacement;
}

int32_t CMJTableEx::GetTileShape(int32_t id) const {
  return MJTileCallbacks.pfnGetShape(id, dwRuleFlags);
}

int32_t CMJTableEx::GetTileValue(int32_t id) const {
  return MJTileCallbacks.pfnGetValue(id, dwRuleFlags);
}

int32_t CMJTableEx::IsJokerTile(int32_t id) const {
  return MJ_IsJokerID(id, nJokerId, nJokerId2, dwRuleFlags);
}

int32_t CMJTableEx::CountJokersInHand(int32_t chair) const {
  if (!InChairs(chair)) return 0;
  int32_t second = 0;
  const int32_t first =
      MJ_CountJokers(nTileCounters[chair].data(), nJokerId, nJokerId2, dwRuleFlags, &second);
  return first + second;
}

int32_t CMJTableEx::FillStatusInfo(Record record) {
  using namespace StatusWord;
  if (!Fits(record, kStatusInfoWords)) return 0;
  // The id fills 32 bytes, which is eight words, so the next field starts at word 8.
  std::memcpy(record.data() + kRoundId, szRoundId.data(), 32);
  record[kRoundCount] = nRoundCount;
  record[kSilverStake] = nSilverStake;
  record[kLevelAmount] = nLevelAmount;
  record[kBanker] = nBanker;
  record[kBankerRun] = nBankerRun;
  record[kCurrentChair] = GetCurrentChair();
  record[kStatus] = int32_t(dwStatus);
  if ((dwStatus & kStatusPlaying) && CanHuQuick(nBanker, GetFirstHandTile(nBanker)))
    record[kQuickWin] = kClaimHu;
  record[kStartChair] = nStartChair;
  record[kSecondStartChair] = nSecondStartChair;
  record[kThrowSeconds] = nThrowSeconds;
  record[kOptionA] = nOptionA;
  record[kOptionB] = nOptionB;
  record[kAllFlag4] = bAllFlag4;
  record[kAllFlag4000] = bAllFlag4000;
  for (int32_t i = 0; i < 4; ++i) record[kDice + i] = nDice[i];
  record[kAnyChairValue1] = nAnyChairValue1;
  record[kChiAllowed] = !(dwRuleFlags & MJ_RULE_NO_CHI);
  for (int32_t bit = 0; bit < 3; ++bit) record[kRuleBit29 + bit] = (dwRuleFlags >> (29 + bit)) & 1;
  record[kBreakPosition] = nBreakPosition;
  record[kJokerPosition] = nJokerPosition;
  record[kJokerId] = nJokerId;
  record[kJokerId2] = nJokerId2;
  // This is the tile lying at the joker position, which differs from nJokerId when the joker is
  // the tile after it.
  record[kIndicator] = nJokerPosition >= 0 ? GetWallTileId(nJokerPosition) : -1;
  record[kReplacementCount] = nReplacementCount;
  record[kDrawPosition] = nDrawPosition;
  record[kClaimSeconds] = nClaimSeconds;
  record[kLastWord] = 2;
  return 1;
}
