/*
 * Keeps the state of one game table: who sits on which chair, whose turn it is and how the round
 * stands. users_ owns the user records, while the chair maps and pChairUsers only point to them,
 * so deleting a record must clear those pointers too. StartRound checks seats and balances, then
 * picks the banker, sets the playing bit and opens the banker's turn. The end is noted in
 * nRoundEndFlags, which IsBankerStay reads. Reset(0) clears the round, Reset(1) the seats and
 * counters as well.
 */
#include "mjrules/table/game_table.h"

#include <algorithm>

#include "mjrules/mjrules.h"

CGameTable::CGameTable(int32_t tableNo, int32_t baseValue, int32_t levelFactor, int32_t chairCount,
                       uint32_t ruleFlags, int32_t option, int32_t requestLimit)
    : nTableNo(tableNo),
      nBaseValue(baseValue),
      nLevelFactor(levelFactor),
      // Per-chair arrays hold eight chairs, and chair arithmetic divides.
      nChairCount(std::clamp(chairCount, 1, kMaxTableChairs)),
      dwRuleFlags(ruleFlags),
      nOption(option),
      nRequestLimit(requestLimit),
      clock_(std::make_unique<SystemTableClock>()),
      random_(std::make_unique<SystemTableRandom>()) {
  InitializeCriticalSection(&lock_);
  // A call made from a constructor runs this class's own version, even where a derived class
  // overrides it, so neither call here reaches derived code.
  OnInitialize();
  Reset(1);
}

CGameTable::~CGameTable() {
  CGameTable::Reset(1);
  DeleteCriticalSection(&lock_);
}

// Takes ownership at once: on a refusal (null user, bad chair or an id already present) the record
// is destroyed with the parameter. A looker joins the chair's map but never becomes its player in
// pChairUsers.
int32_t CGameTable::SeatUser(std::unique_ptr<TableUser> user, int32_t chair) {
  if (!user || !IsValidChair(chair) || users_.count(user->dwUserId)) return 0;
  TableUser* raw = user.get();
  users_.emplace(raw->dwUserId, std::move(user));
  chairUserMaps_[chair][raw->dwUserId] = raw;
  if (!raw->nLooker) pChairUsers[chair] = raw;
  return 1;
}

TableUser* CGameTable::GetChairUser(int32_t chair) const {
  return IsValidChair(chair) ? pChairUsers[chair] : nullptr;
}

int32_t CGameTable::SetChairFlags(int32_t chair, uint32_t flags, uint32_t flags2, int32_t value) {
  if (!IsValidChair(chair)) return 0;
  dwChairFlags[chair] = flags;
  dwChairFlags2[chair] = flags2;
  nChairValues[chair] = value;
  return 1;
}

void CGameTable::SetClock(std::unique_ptr<TableClock> clock) {
  if (clock) clock_ = std::move(clock);
}

void CGameTable::SetRandom(std::unique_ptr<TableRandom> random) {
  if (random) random_ = std::move(random);
}

int32_t CGameTable::GetChairUnits(int32_t chair) const {
  return IsValidChair(chair) ? nChairUnits[chair] : 0;
}

// The argument is StartRound's parameter number, not an array index: RoundArg(7) reads slot 5,
// which holds p7. Parameter 12 is not stored, as it only goes into the level amount, so 13 and 14
// sit in slots 10 and 11 and 12 answers 0.
int32_t CGameTable::RoundArg(int32_t p) const {
  if (p >= 2 && p <= 11) return nRoundArgs[p - 2];
  if (p == 13) return nRoundArgs[10];
  if (p == 14) return nRoundArgs[11];
  return 0;
}

void CGameTable::OnInitialize() {}

// The partial reset keeps seats, banker, groups, round count and start value. It does clear the
// round id, which makes the next StartRound draw a new one, and sets the current chair to -1,
// meaning nobody's turn.
void CGameTable::Reset(int32_t full) {
  const uint32_t now = Now();
  if (full) {
    for (auto& map : chairUserMaps_) map.clear();
    users_.clear();
    pChairUsers.fill(nullptr);
    nChairValues.fill(0);
    dwChairFlags.fill(0);
    dwChairFlags2.fill(0);
    bAllFlag2 = bAllFlag4 = bAllFlag4000 = 0;
    nLevelAmount = 0;
    nSilverStake = 0;
    nRoundArgs.fill(0);
    nFirstRoundMark = 0;
    nRoundCount = 0;
    nBanker = 0;
    nChairGroups.fill(-1);
    nStartValue = 0;
    dwChairStamps.fill(0);
  }
  szRoundId.fill(0);
  nDice.fill(0);
  dwStatus = 0;
  dwStatusStamp = now;
  nCurrentChair = -1;
  dwTurnStamp = dwTurnStart = dwRoundStart = 0;
  nTurnTime.fill(0);
  nChairStates.fill(0);
  nChairExtraA.fill(0);
  nChairExtraB.fill(0);
  nChairExtraC.fill(0);
  nRecentEnabled = 0;
  nRoundEndFlags = 0;
  nChairUnits.fill(0);
  nRequestCounts.fill(0);
}

void CGameTable::ResetAll() { Reset(1); }

int32_t CGameTable::RemoveUserFromChair(uint32_t userId, int32_t chair) {
  if (!IsValidChair(chair)) return 0;
  chairUserMaps_[chair].erase(userId);
  auto it = users_.find(userId);
  if (it == users_.end()) return 0;
  // No chair may keep pointing at the deleted record.
  for (int32_t c = 0; c < kMaxTableChairs; ++c) {
    chairUserMaps_[c].erase(userId);
    if (pChairUsers[c] == it->second.get()) pChairUsers[c] = nullptr;
  }
  users_.erase(it);
  return 1;
}

// With deleteRecord 0 the user only leaves the chair maps; the record and the chair's player
// pointer stay. The answer is 1 even for an unknown id.
int32_t CGameTable::RemoveUser(uint32_t userId, int32_t deleteRecord) {
  auto it = users_.find(userId);
  if (deleteRecord && it != users_.end()) {
    for (auto& seated : pChairUsers)
      if (seated == it->second.get()) seated = nullptr;
    users_.erase(it);
  }
  for (auto& map : chairUserMaps_) map.erase(userId);
  return 1;
}

int32_t CGameTable::IsPlayer(uint32_t userId) const {
  auto it = users_.find(userId);
  return it != users_.end() && it->second->nLooker == 0;
}

int32_t CGameTable::IsLooker(uint32_t userId) const {
  auto it = users_.find(userId);
  return it != users_.end() && it->second->nLooker != 0;
}

int32_t CGameTable::IsValidChair(int32_t chair) const { return chair >= 0 && chair < nChairCount; }

TableUser* CGameTable::FindPlayer(uint32_t userId) const {
  auto it = users_.find(userId);
  return it != users_.end() && !it->second->nLooker ? it->second.get() : nullptr;
}

TableUser* CGameTable::FindLooker(uint32_t userId) const {
  auto it = users_.find(userId);
  return it != users_.end() && it->second->nLooker ? it->second.get() : nullptr;
}

int32_t CGameTable::SetupRound() {
  nBanker = ChooseBanker();
  return 1;
}

int32_t CGameTable::FinishDeal() { return 1; }

int32_t CGameTable::ThrowDice() {
  Random().Dice(0, nDice[0], nDice[1]);
  Random().Dice(1, nDice[2], nDice[3]);
  return 1;
}

// Answers kStartOk or a refusal code, with the offending chair in badChair if that is given. The
// arguments, level amount and start time are stored before the balance checks, so they stay
// changed after a refused start; only the counter is taken back.
int32_t CGameTable::StartRound(int32_t* badChair, int32_t p2, int32_t p3, int32_t p4, int32_t p5,
                               int32_t p6, int32_t p7, int32_t p8, int32_t p9, int32_t p10,
                               int32_t p11, int32_t p12, int32_t p13, int32_t p14) {
  auto refuse = [&](int32_t code, int32_t chair) {
    if (badChair) *badChair = chair;
    return code;
  };
  for (int32_t c = 0; c < Chairs(); ++c)
    if (!pChairUsers[c]) return refuse(kStartEmptyChair, c);

  ++nRoundCount;
  dwRoundStart = Now();
  nLevelAmount = CalcLevelAmount(p12);
  bAllFlag2 = AllHaveFlag(dwChairFlags.data(), Chairs(), 0x2);
  bAllFlag4 = AllHaveFlag(dwChairFlags.data(), Chairs(), kChairPlaysSilver);
  bAllFlag4000 = AllHaveFlag(dwChairFlags.data(), Chairs(), 0x4000);
  nRoundArgs = {p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p13, p14};

  // A refused start is no round: the counter drives the first-round mark and
  // the first banker choice, so it must not count it.
  auto refuseCounted = [&](int32_t code, int32_t chair) {
    --nRoundCount;
    return refuse(code, chair);
  };
  // Silver matters only when every chair plays it and the rule flags do not switch it off; p3 is
  // then the least each player must hold.
  if (bAllFlag4 && !(dwRuleFlags & MJ_RULE_NO_SILVER_STAKE)) {
    nSilverStake = CalcBaseStake(p2);
    for (int32_t c = 0; c < Chairs(); ++c)
      if (pChairUsers[c]->nSilver < p3) return refuseCounted(kStartTooLittleSilver, c);
  }
  // Both score limits are inclusive: with p13 = 0 and p14 = 100, scores of 0 and 100 may play,
  // while -1 and 101 are refused.
  for (int32_t c = 0; c < Chairs(); ++c)
    if (pChairUsers[c]->nScore < p13) return refuseCounted(kStartScoreTooLow, c);
  for (int32_t c = 0; c < Chairs(); ++c)
    if (pChairUsers[c]->nScore > p14) return refuseCounted(kStartScoreTooHigh, c);

  // The order matters: SetupRound chooses the banker whose turn StartBankerTurn opens, and
  // CheckFirstRound needs the counter raised above.
  ThrowDice();
  SetupRound();
  FinishDeal();
  SetPlaying();
  StartBankerTurn();
  AssignGroups();
  CheckFirstRound();
  if (szRoundId[0] == 0) {
    Random().HexId(std::span<char, 30>(szRoundId.data(), 30));
    szRoundId[30] = 0;
  }
  return kStartOk;
}

// Values taken from the previous record must outlive the reset, which holds because Reset(0)
// leaves the banker and the start value alone.
int32_t CGameTable::InitRoundState(PrevRecord prev) {
  nBanker = GetStartChair(prev);
  QueryGroup(prev);
  GetFirstRoundMark(prev);
  nStartValue = GetPairSecond(prev);
  Reset(0);
  return 1;
}

int32_t CGameTable::MarkChair(int32_t chair) {
  if (IsValidChair(chair)) nChairStates[chair] |= kChairMarked;
  return chair;
}

int32_t CGameTable::GetStartInfoSize() const { return 0; }

int32_t CGameTable::FillStartInfo(Record record, int32_t, int32_t) {
  std::fill(record.begin(), record.end(), 0);
  return 0;
}

int32_t CGameTable::GetChairInfoSize() const { return 0; }

int32_t CGameTable::FillChairInfo(Record record, int32_t, int32_t) {
  std::fill(record.begin(), record.end(), 0);
  return 0;
}

int32_t CGameTable::GetEndFlags1(Record, int32_t) { return 0; }
int32_t CGameTable::GetEndFlags2(Record, int32_t) { return 0; }

int32_t CGameTable::IsWaiting() const { return !(dwStatus & kStatusPlaying); }

// Counts distinct groups and skips chairs without one. The answer stops at 7, so eight chairs in
// eight groups still give 7.
int32_t CGameTable::GetGroupCount() const {
  std::array<bool, kMaxTableChairs> seen{};
  int32_t n = 0;
  for (int32_t c = 0; c < Chairs(); ++c) {
    const int32_t g = nChairGroups[c];
    if (g >= 0 && g < kMaxTableChairs && !seen[g]) {
      seen[g] = true;
      ++n;
    }
  }
  return std::min(n, 7);
}

int32_t CGameTable::GetGroupChairCount(int32_t group) const {
  if (group < 0 || group >= kMaxTableChairs) return 0;
  int32_t n = 0;
  for (int32_t c = 0; c < Chairs(); ++c) n += nChairGroups[c] == group;
  return n;
}

int32_t CGameTable::CountChairsOutsideGroup(int32_t group) const {
  int32_t n = 0;
  for (int32_t c = 0; c < Chairs(); ++c) {
    const int32_t g = nChairGroups[c];
    n += g >= 0 && g < kMaxTableChairs && g != group;
  }
  return n;
}

// Walks in turn order and stops on coming back to the starting chair, so that chair itself is
// never the answer; -1 means no other chair is in the group.
int32_t CGameTable::FindNextChairInGroup(int32_t chair, int32_t group) const {
  if (!IsValidChair(chair)) return -1;
  for (int32_t c = GetNextChair(chair); c != chair; c = GetNextChair(c))
    if (nChairGroups[c] == group) return c;
  return -1;
}

int32_t CGameTable::FindNextChairNotInGroup(int32_t chair, int32_t group) const {
  if (!IsValidChair(chair)) return -1;
  for (int32_t c = GetNextChair(chair); c != chair; c = GetNextChair(c))
    if (nChairGroups[c] != group && nChairGroups[c] >= 0 && nChairGroups[c] < kMaxTableChairs)
      return c;
  return -1;
}

int32_t CGameTable::AssignGroups() {
  for (int32_t c = 0; c < Chairs(); ++c) nChairGroups[c] = c;
  return 1;
}

int32_t CGameTable::QueryGroup(PrevRecord) { return 0; }

// Takes two group numbers, not chairs; callers look them up in nChairGroups first.
int32_t CGameTable::IsSameGroup(int32_t a, int32_t b) const { return a == b; }

int32_t CGameTable::CheckFirstRound() {
  if (nRoundCount == 1) nFirstRoundMark = 1;
  return nFirstRoundMark;
}

int32_t CGameTable::GetFirstRoundMark(PrevRecord) { return nFirstRoundMark; }

int32_t CGameTable::GetCurrentChair() const { return nCurrentChair; }

// The time since the turn began is charged to the chair that loses the turn. Naming the same chair
// again changes nothing, so its time keeps running. The unsigned difference stays right when the
// 32-bit clock wraps once.
int32_t CGameTable::SetCurrentChair(int32_t chair) {
  if (chair == nCurrentChair) return nCurrentChair;
  const uint32_t now = Now();
  if (IsValidChair(nCurrentChair) && dwTurnStart)
    nTurnTime[nCurrentChair] += int32_t(now - dwTurnStart);
  nCurrentChair = chair;
  dwTurnStamp = dwTurnStart = now;
  return nCurrentChair;
}

// Moves only the stamp that CheckTurnTimeout measures from. dwTurnStart stays, so the chair is
// still charged for its whole turn.
int32_t CGameTable::StampTurnTime() {
  dwTurnStamp = Now();
  return 1;
}

// Turns run downwards: with four chairs the order is 0, 3, 2, 1, 0. The second modulo brings
// negative input into range: -5 gives -2 first, then 2.
int32_t CGameTable::GetNextChair(int32_t chair) const {
  return ((chair + nChairCount - 1) % nChairCount + nChairCount) % nChairCount;
}

int32_t CGameTable::GetPrevChair(int32_t chair) const {
  return ((chair + 1) % nChairCount + nChairCount) % nChairCount;
}

int32_t CGameTable::StartBankerTurn() {
  SetCurrentChair(nBanker);
  return GetCurrentChair();
}

int32_t CGameTable::ChooseBanker() { return Random().Value(nChairCount); }

int32_t CGameTable::GetStartChair(PrevRecord) { return Random().Value(nChairCount); }

int32_t CGameTable::GetPairFirst(PrevRecord pair) const { return pair.size() >= 1 ? pair[0] : 0; }
int32_t CGameTable::GetPairSecond(PrevRecord pair) const { return pair.size() >= 2 ? pair[1] : 0; }

uint32_t CGameTable::SetStatusBits(uint32_t bits) {
  dwStatus |= bits;
  dwStatusStamp = Now();
  return dwStatus;
}

uint32_t CGameTable::ClearStatusBits(uint32_t bits) {
  dwStatus &= ~bits;
  dwStatusStamp = Now();
  return dwStatus;
}

uint32_t CGameTable::SetStatus(uint32_t value) {
  dwStatus = value;
  dwStatusStamp = Now();
  return dwStatus;
}

uint32_t CGameTable::SetPlaying() { return SetStatusBits(kStatusPlaying); }
// Adding no bits leaves the status as it is and only renews its time stamp.
uint32_t CGameTable::TouchStatus() { return SetStatusBits(0); }
uint32_t CGameTable::SetStatus1000() { return SetStatusBits(kStatus1000); }
uint32_t CGameTable::ClearStatus1000() { return ClearStatusBits(kStatus1000); }

int32_t CGameTable::SettleScores(Record, int32_t, int32_t, std::span<int32_t>) { return 0; }

// After a won or lost round this answers 1 for a chair outside the banker's group. kEndBankerGroup
// is tested first and reverses that, answering 1 for a chair inside it. With none of these bits
// set the answer is 0.
int32_t CGameTable::IsBankerStay(Record, int32_t, int32_t chair) {
  if (!IsValidChair(chair) || !IsValidChair(nBanker)) return 0;
  const bool bankerGroup = IsSameGroup(nChairGroups[chair], nChairGroups[nBanker]);
  if (nRoundEndFlags & kEndBankerGroup) return bankerGroup;
  if (nRoundEndFlags & (kEndLost | kEndWon)) return !bankerGroup;
  return 0;
}

int32_t CGameTable::AllowRoundStart() { return 1; }
int32_t CGameTable::AllowRoundEnd() { return 1; }

// With a limit of 3 the fourth request is refused, until either kind of Reset clears the counts.
int32_t CGameTable::CountRequest(int32_t chair) {
  if (!IsValidChair(chair) || nRequestCounts[chair] >= nRequestLimit) return 0;
  ++nRequestCounts[chair];
  return 1;
}

int32_t CGameTable::SetRoundEnd(int32_t, int32_t won) {
  nRoundEndFlags = won ? kEndWon : kEndLost;
  return nRoundEndFlags;
}

int32_t CGameTable::SetRoundDraw(int32_t) {
  nRoundEndFlags = kEndDraw;
  return nRoundEndFlags;
}

// Seconds are the whole time, not the part left after the minutes: 125 seconds give 125 and 2. A
// time beyond the cap is reported as 0, not as the cap, and still answers 1. Only a round that
// never started answers 0.
int32_t CGameTable::GetElapsedTime(int32_t* seconds, int32_t* minutes) const {
  int32_t cap = RoundArg(11);
  if (cap <= 0) cap = 60000;
  int32_t s = 0, m = 0, result = 0;
  if (dwRoundStart) {
    s = int32_t((Now() - dwRoundStart) / 1000);
    if (s > cap) s = 0;
    m = s / 60;
    result = 1;
  }
  if (seconds) *seconds = s;
  if (minutes) *minutes = m;
  return result;
}

int32_t CGameTable::AdjustEndScores(Record, int32_t, std::span<int32_t>, std::span<int32_t>) {
  return 0;
}

int32_t CGameTable::IsPlaying(int32_t, int32_t) const { return (dwStatus & kStatusPlaying) != 0; }

// Applies only before the first round is counted and while no play is on; a stamp of 0 means the
// chair was never stamped.
int32_t CGameTable::IsChairRecent(int32_t chair, int32_t seconds) const {
  if (!IsValidChair(chair)) return 0;
  if ((dwStatus & kStatusPlaying) || nRoundCount != 0 || !nRecentEnabled) return 0;
  if (!dwChairStamps[chair]) return 0;
  return (Now() - dwChairStamps[chair]) < uint32_t(seconds) * 1000u;
}

// Answers a chair, not a yes or no: a result other than the chair asked about means the current
// chair has overstayed. With 10 seconds allowed, 10000 ms is still in time and 10001 ms is not.
int32_t CGameTable::CheckTurnTimeout(int32_t chair, int32_t seconds) const {
  if (chair == nCurrentChair) return chair;
  if (Now() - dwTurnStamp <= uint32_t(seconds) * 1000u) return chair;
  return nCurrentChair;
}

// The winner's case comes before the chair check, so equal numbers give -value even for an invalid
// chair. Another chair gets 1, or 0 if it shares the winner's group.
int32_t CGameTable::GetScoreBonus(int32_t chair, int32_t winner, int32_t value) const {
  if (chair == winner) return -value;
  if (!IsValidChair(chair) || !IsValidChair(winner)) return 0;
  return IsSameGroup(nChairGroups[chair], nChairGroups[winner]) ? 0 : 1;
}

int32_t CGameTable::GetLoseValue(int32_t x) const { return -x; }

int32_t CGameTable::HasFlag100000() const {
  return (dwRuleFlags & MJ_RULE_CHAIR_TEST_HOLDS) || AnyHasFlag(dwChairFlags.data(), Chairs(), 0x100000);
}

int32_t CGameTable::IsNotAllSilver() const {
  return !AllHaveFlag(dwChairFlags.data(), Chairs(), kChairPlaysSilver);
}

// Parameter 7 of the round start is the threshold, and 0 switches the test off. Reaching it
// exactly is enough. A span shorter than the chair count limits the search, so no entry past its
// end is read.
int32_t CGameTable::IsThresholdReached(std::span<const int32_t> silverDeltas) const {
  const int32_t threshold = RoundArg(7);
  if (!(dwRuleFlags & MJ_RULE_SILVER_THRESHOLD) || !threshold) return 0;
  const int32_t n = std::min<int32_t>(Chairs(), int32_t(silverDeltas.size()));
  for (int32_t c = 0; c < n; ++c)
    if (silverDeltas[c] >= threshold) return 1;
  return 0;
}

int32_t CGameTable::AnyChairFlag400() const { return AnyHasFlag(dwChairFlags.data(), Chairs(), 0x400); }
int32_t CGameTable::AnyChairFlag80000() const {
  return AnyHasFlag(dwChairFlags.data(), Chairs(), 0x80000);
}
int32_t CGameTable::AnyChairFlag200() const { return AnyHasFlag(dwChairFlags.data(), Chairs(), 0x200); }
int32_t CGameTable::AnyChairFlags2Bit1() const {
  return AnyHasFlag(dwChairFlags2.data(), Chairs(), 0x1);
}
int32_t CGameTable::AnyChairFlags2Bit1Exact() const { return AnyChairFlags2Bit1() ? 1 : 0; }

int32_t CGameTable::AllowSettlement() { return 1; }

int32_t CGameTable::GetUserValue(uint32_t userId) const {
  auto it = users_.find(userId);
  return it != users_.end() && it->second->dwUserId == userId ? it->second->nValue : 0;
}

// Zero seconds answers 0 without looking at the clock, and a round exactly as old as the limit is
// already outside it.
int32_t CGameTable::IsWithinSeconds(int32_t seconds) const {
  if (seconds == 0) return 0;
  return (Now() - dwRoundStart) < uint32_t(seconds) * 1000u;
}
