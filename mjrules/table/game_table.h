// CGameTable: one game table as the rules see it, independent of mahjong:
// users and chairs, groups, the status word, turns, dice, stakes and the
// end-of-round settlement. The mahjong models derive from it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include "mjrules/table/table_records.h"
#include "platform/core/critical_section.h"
#include "mjrules/table/table_sources.h"

// Word offsets of the table snapshot (CGameTable::FillTableInfo); a run
// per chair holds one word for each of the kMaxTableChairs chairs. The
// mahjong models add theirs after kGameTableInfoWords (mj_table.h).
inline constexpr int32_t kGameTableInfoWords = 111;
namespace TableWord {
inline constexpr int32_t kBaseValue = 0;
inline constexpr int32_t kLevelFactor = 1;
inline constexpr int32_t kChairCount = 2;
inline constexpr int32_t kRuleFlags = 3;
inline constexpr int32_t kRequestLimit = 4;
// Per-chair runs are eight words apart: this one covers words 5 to 12 and kChairFlags begins at
// 13. Changing the number of chairs therefore shifts all the offsets behind the first run.
inline constexpr int32_t kChairValues = 5;
inline constexpr int32_t kChairFlags = 13;
inline constexpr int32_t kAllFlag2 = 21;
inline constexpr int32_t kAllFlag4 = 22;
inline constexpr int32_t kAllFlag4000 = 23;
inline constexpr int32_t kRoundArgs = 24;  // p2 to p6
// FillTableInfo copies p2 to p6 into words 24 to 28. Word 29 has no writer there and keeps the 0
// the snapshot is cleared with.
inline constexpr int32_t kRoundArgsWritten = 5;
inline constexpr int32_t kFirstRoundMark = 30;
inline constexpr int32_t kRoundCount = 31;
inline constexpr int32_t kBanker = 32;
inline constexpr int32_t kGroups = 33;
inline constexpr int32_t kDice = 41;
inline constexpr int32_t kStatus = 45;
inline constexpr int32_t kCurrentChair = 46;
inline constexpr int32_t kTurnTime = 47;
inline constexpr int32_t kChairExtraA = 55;
inline constexpr int32_t kChairExtraB = 63;
inline constexpr int32_t kChairStates = 71;
inline constexpr int32_t kLevelAmount = 79;
inline constexpr int32_t kSilverStake = 80;
inline constexpr int32_t kRoundEndFlags = 81;
inline constexpr int32_t kChairExtraC = 82;
inline constexpr int32_t kUnits = 90;
inline constexpr int32_t kRequestCounts = 98;
// Stays 0 while no valid chair is on turn or no turn start has been stamped, so 0 does not prove
// that a turn has just begun.
inline constexpr int32_t kTurnElapsedMs = 106;
inline constexpr int32_t kStartValue = 107;
// Words 109 and 110 after this one stay 0 in the base snapshot but still count towards its 111
// words.
inline constexpr int32_t kAnyChairFlags2Bit1 = 108;
}  // namespace TableWord

// Word offsets of the end-of-round record.
namespace EndWord {
// The record is filled in stages. FillEndInfo covers the words up to the new levels, FillEndNames
// adds the titles and FillEndBase the base stake; SettleRound runs them in that order.
inline constexpr int32_t kRoundEndFlags = 0;
inline constexpr int32_t kEndFlags = 1;
inline constexpr int32_t kChairCount = 2;
inline constexpr int32_t kRoundCount = 3;
inline constexpr int32_t kBanker = 4;
inline constexpr int32_t kGroups = 5;
inline constexpr int32_t kBankerStay = 13;
inline constexpr int32_t kHandScores = 14;
inline constexpr int32_t kExtra = 22;
inline constexpr int32_t kUnits = 30;
inline constexpr int32_t kLevelAmount = 38;
inline constexpr int32_t kSilverStake = 39;
inline constexpr int32_t kScoreBefore = 40;
inline constexpr int32_t kSilverBefore = 48;
// The won words hold units times stake, while the delta words hold what is booked in the end. The
// two can differ once adjustments, deposit caps and fees have been applied to the deltas.
inline constexpr int32_t kScoreWon = 56;
inline constexpr int32_t kSilverWon = 64;
inline constexpr int32_t kScoreDelta = 72;
inline constexpr int32_t kSilverDelta = 80;
inline constexpr int32_t kFees = 88;
inline constexpr int32_t kNewLevel = 96;
// Four words for each of eight chairs take up words 104 to 135, which is why kBaseStake follows at
// 136.
inline constexpr int32_t kTitles = 104;  // 16 bytes per chair
inline constexpr int32_t kBaseStake = 136;
// Lies just behind the 140 words that the base GetEndInfoSize reports, so a record of exactly the
// base size has no room for it.
inline constexpr int32_t kFirstRoundAdd = 140;
}  // namespace EndWord

// Words of one per-chair result record.
inline constexpr int32_t kChairResultWords = 29;
// Words of the start list: head, then 13 per chair.
inline constexpr int32_t kStartListHead = 5;
// Five number words (user id, chair, score, silver, level) and eight words for a 32-byte title.
// This title field is twice as wide as the one in the end-of-round record.
inline constexpr int32_t kStartListChairWords = 13;
// Bytes of a level title in the records (the last one stays 0).
inline constexpr int32_t kTitleBytes = 16;

// Holds the seated users and the round state, and turns them into flat word records. Most
// operations are virtual, and the base methods call one another through those virtuals, so an
// override in a model also changes the steps of SettleRound and FillEndInfo that use it. Methods
// that fill a record check its length first and answer 0 when it is too short.
class CGameTable {
 public:
  using PerChair = std::array<int32_t, kMaxTableChairs>;
  using Record = std::span<int32_t>;
  using PrevRecord = std::span<const int32_t>;

  CGameTable(int32_t tableNo, int32_t baseValue, int32_t levelFactor, int32_t chairCount,
             uint32_t ruleFlags, int32_t option, int32_t requestLimit);
  // users_ is the sole owner of the user objects while the chair arrays hold plain pointers, and a
  // CRITICAL_SECTION must not be copied or moved. A copied table would break both.
  CGameTable(const CGameTable&) = delete;
  CGameTable& operator=(const CGameTable&) = delete;
  // Virtual so that a mahjong model can be destroyed through a CGameTable pointer.
  virtual ~CGameTable();

  // Seats a user (a looker when its flag says so) at a chair; answers 1, or
  // 0 for a chair out of range, a null record or a user id already present.
  int32_t SeatUser(std::unique_ptr<TableUser> user, int32_t chair);
  TableUser* GetChairUser(int32_t chair) const;
  // The seated user's options (kChairPlaysSilver) and chair value;
  // answers 0 for a chair out of range.
  int32_t SetChairFlags(int32_t chair, uint32_t flags, uint32_t flags2, int32_t value);
  // The table takes ownership of the clock; a caller that wants to steer it later must keep its
  // own plain pointer, valid only as long as the table keeps the clock.
  void SetClock(std::unique_ptr<TableClock> clock);
  void SetRandom(std::unique_ptr<TableRandom> random);
  // Held by whoever shares the table between threads; no operation takes it.
  LPCRITICAL_SECTION GetLock() { return &lock_; }

  virtual void OnInitialize();
  virtual void Reset(int32_t full);
  virtual void ResetAll();
  virtual int32_t RemoveUserFromChair(uint32_t userId, int32_t chair);
  virtual int32_t RemoveUser(uint32_t userId, int32_t deleteRecord);
  virtual int32_t IsPlayer(uint32_t userId) const;
  virtual int32_t IsLooker(uint32_t userId) const;
  virtual int32_t IsValidChair(int32_t chair) const;
  virtual TableUser* FindPlayer(uint32_t userId) const;
  virtual TableUser* FindLooker(uint32_t userId) const;
  virtual int32_t SetupRound();
  virtual int32_t FinishDeal();
  virtual int32_t ThrowDice();
  virtual int32_t StartRound(int32_t* badChair, int32_t p2, int32_t p3, int32_t p4, int32_t p5,
                             int32_t p6, int32_t p7, int32_t p8, int32_t p9, int32_t p10,
                             int32_t p11, int32_t p12, int32_t p13, int32_t p14);
  virtual int32_t InitRoundState(PrevRecord prev);
  virtual int32_t MarkChair(int32_t chair);
  virtual int32_t GetTableInfoSize() const;
  // The base version ignores chair and hide and gives every receiver the same words. They are
  // there for overrides whose content depends on who is looking.
  virtual int32_t FillTableInfo(Record record, int32_t chair, int32_t hide);
  virtual int32_t GetStartInfoSize() const;
  virtual int32_t FillStartInfo(Record record, int32_t chair, int32_t hide);
  virtual int32_t GetChairInfoSize() const;
  virtual int32_t FillChairInfo(Record record, int32_t chair, int32_t hide);
  virtual int32_t GetEndInfoSize() const;
  virtual int32_t FillEndInfo(Record record, int32_t a, int32_t chair);
  // FillEndInfo joins the results of both flag methods with a bitwise or. C++ leaves the order of
  // the two calls open, so neither may depend on the other having run.
  virtual int32_t GetEndFlags1(Record record, int32_t a);
  virtual int32_t GetEndFlags2(Record record, int32_t a);
  virtual int32_t IsWaiting() const;
  virtual int32_t GetGroupCount() const;
  virtual int32_t GetGroupChairCount(int32_t group) const;
  virtual int32_t CountChairsOutsideGroup(int32_t group) const;
  virtual int32_t FindNextChairInGroup(int32_t chair, int32_t group) const;
  virtual int32_t FindNextChairNotInGroup(int32_t chair, int32_t group) const;
  virtual int32_t AssignGroups();
  virtual int32_t QueryGroup(PrevRecord prev);
  virtual int32_t IsSameGroup(int32_t a, int32_t b) const;
  virtual int32_t CheckFirstRound();
  virtual int32_t GetFirstRoundMark(PrevRecord prev);
  virtual int32_t GetCurrentChair() const;
  virtual int32_t SetCurrentChair(int32_t chair);
  virtual int32_t StampTurnTime();
  virtual int32_t GetNextChair(int32_t chair) const;
  virtual int32_t GetPrevChair(int32_t chair) const;
  virtual int32_t StartBankerTurn();
  virtual int32_t ChooseBanker();
  virtual int32_t GetStartChair(PrevRecord prev);
  virtual int32_t GetPairFirst(PrevRecord pair) const;
  virtual int32_t GetPairSecond(PrevRecord pair) const;
  virtual uint32_t SetStatusBits(uint32_t bits);
  virtual uint32_t ClearStatusBits(uint32_t bits);
  virtual uint32_t SetStatus(uint32_t value);
  virtual uint32_t SetPlaying();
  virtual uint32_t TouchStatus();
  virtual uint32_t SetStatus1000();
  virtual uint32_t ClearStatus1000();
  // Called by FillEndInfo with the hand score words as scores, after the won amounts are in the
  // deltas and before caps and fees.
  virtual int32_t SettleScores(Record record, int32_t a, int32_t chair, std::span<int32_t> scores);
  virtual int32_t IsBankerStay(Record record, int32_t a, int32_t chair);
  virtual int32_t AllowRoundStart();
  virtual int32_t AllowRoundEnd();
  virtual int32_t CountRequest(int32_t chair);
  virtual int32_t SetRoundEnd(int32_t chair, int32_t won);
  virtual int32_t SetRoundDraw(int32_t chair);
  virtual int32_t CalcLevelAmount(int32_t x);
  virtual int32_t CalcBaseStake(int32_t m);
  virtual int32_t FindLevel(int32_t value, int32_t factor) const;
  virtual int32_t CalcLevels(std::span<const int32_t> scores, std::span<const int32_t> deltas,
                             std::span<int32_t> out) const;
  virtual int32_t GetLevelAmountOf(std::span<const int32_t> values, int32_t v) const;
  virtual int32_t GetBaseAmountOf(std::span<const int32_t> values, int32_t x) const;
  virtual int32_t FillEndNames(Record record, int32_t a, const LevelTitleMap& titles);
  virtual int32_t FillEndBase(Record record, int32_t a, int32_t chair);
  virtual int32_t SumChairs(std::span<const int32_t> values) const;
  virtual int32_t SettleDeposits(std::span<const int32_t> deposits, std::span<int32_t> scores);
  virtual int32_t CollectFees(std::span<int32_t> deltas, std::span<int32_t> fees);
  // Upper limit of the percentage fee, in silver per full hundred won. CollectFees asks for it
  // through the virtual call, so a model can set another limit without repeating the fee logic.
  virtual int32_t GetFeeCapFactor() const;
  virtual int32_t CheckFees(std::span<int32_t> deltas, std::span<int32_t> fees, int32_t total);
  virtual int32_t ApplyEndInfo(Record record, int32_t a);
  virtual int32_t ClearEndInfo(Record record, int32_t a);
  virtual int32_t FillChairResults(Record record, int32_t a, std::span<int32_t> chairRecords);
  virtual int32_t GetElapsedTime(int32_t* seconds, int32_t* minutes) const;
  // The last hook that sees the deltas before deposit caps and fees. Silver changes made here are
  // still cut to the deposits in a silver game with a stake; score changes flow straight into the
  // new levels.
  virtual int32_t AdjustEndScores(Record record, int32_t a, std::span<int32_t> scores,
                                  std::span<int32_t> silver);
  virtual int32_t AddEndScores(std::span<const int32_t> scoreWon, std::span<const int32_t> silverWon,
                               std::span<int32_t> scoreDelta, std::span<int32_t> silverDelta);
  virtual int32_t IsPlaying(int32_t a, int32_t b) const;
  virtual int32_t IsChairRecent(int32_t chair, int32_t seconds) const;
  virtual int32_t CheckTurnTimeout(int32_t chair, int32_t seconds) const;
  virtual int32_t GetScoreBonus(int32_t chair, int32_t winner, int32_t value) const;
  virtual int32_t GetLoseValue(int32_t x) const;
  // share may be null when only the loss is wanted.
  virtual int32_t CalcDepositLoss(int32_t chair, int32_t m, int32_t* share) const;
  virtual int32_t SplitAmount(int32_t a, int32_t b, int32_t v) const;
  virtual int32_t FillStartChairs(std::span<int32_t> out, const LevelTitleMap& titles) const;
  virtual int32_t HasFlag100000() const;
  virtual int32_t IsNotAllSilver() const;
  virtual int32_t IsThresholdReached(std::span<const int32_t> silverDeltas) const;
  virtual int32_t AnyChairFlag400() const;
  virtual int32_t AnyChairFlag80000() const;
  virtual int32_t AnyChairFlag200() const;
  virtual int32_t AnyChairFlags2Bit1() const;
  virtual int32_t AnyChairFlags2Bit1Exact() const;
  virtual int32_t AllowSettlement();
  // A nonzero discard still produces a full record, but with zero deltas and without changing the
  // seated users.
  virtual int32_t SettleRound(Record record, int32_t a, int32_t chair, int32_t discard,
                              const LevelTitleMap& titles);
  virtual int32_t FillResultHead(Record record, int32_t a, int32_t b, int32_t roundValue,
                                 std::span<int32_t> head, std::span<int32_t> chairRecords);
  virtual int32_t AddPlayTime(std::span<const int32_t> chairRecords);
  virtual int32_t GetUserValue(uint32_t userId) const;
  virtual int32_t IsWithinSeconds(int32_t seconds) const;

  // Read access for callers and tests.
  uint32_t GetStatus() const { return dwStatus; }
  int32_t GetBanker() const { return nBanker; }
  int32_t GetRoundCount() const { return nRoundCount; }
  int32_t GetRoundEndFlags() const { return nRoundEndFlags; }
  const std::array<int32_t, 4>& GetDice() const { return nDice; }
  int32_t GetChairUnits(int32_t chair) const;
  const char* GetRoundId() const { return szRoundId.data(); }
  int32_t GetLevelAmount() const { return nLevelAmount; }
  int32_t GetSilverStake() const { return nSilverStake; }

 protected:
  // clock_ is used without a null check, so a clock has to be in place before anything that reads
  // the time, such as a snapshot taken during a turn.
  uint32_t Now() const { return clock_->Now(); }
  TableRandom& Random() { return *random_; }
  // Chairs the per-chair arrays hold; never more than kMaxTableChairs.
  int32_t Chairs() const { return nChairCount; }
  // The flag alone does not move silver: the settlement also asks for a nonzero nSilverStake
  // before it touches silver deltas or balances.
  bool IsSilverGame() const { return bAllFlag4 != 0; }
  // Takes the parameter number of StartRound, not an index into nRoundArgs. The settlement reads
  // p2 as the base stake multiplier, p4 as the fee per hundred, p5 and p6 as cap and percentage of
  // a deposit loss, p8 as the fee mode, p9 as the fixed fee and p10 as the stake cap.
  int32_t RoundArg(int32_t p) const;  // p2 .. p14, p12 excluded
  // Counts words, not bytes, whereas the Get...InfoSize methods answer bytes; divide those by 4
  // before comparing.
  static bool Fits(std::span<const int32_t> s, int32_t words) { return int32_t(s.size()) >= words; }

  int32_t nTableNo;
  int32_t nBaseValue;
  int32_t nLevelFactor;
  int32_t nChairCount;
  uint32_t dwRuleFlags;
  int32_t nOption;
  int32_t nRequestLimit;
  // Owns the user records by user id. The chair pointers below refer into it, so a record must
  // leave them before it is erased here.
  std::map<uint32_t, std::unique_ptr<TableUser>> users_;
  std::array<std::map<uint32_t, TableUser*>, kMaxTableChairs> chairUserMaps_;
  // Null for an empty chair. The settlement treats such a chair as having 0 score and 0 silver.
  std::array<TableUser*, kMaxTableChairs> pChairUsers{};
  PerChair nChairValues{};
  std::array<uint32_t, kMaxTableChairs> dwChairFlags{};
  std::array<uint32_t, kMaxTableChairs> dwChairFlags2{};
  // When set, CalcBaseStake passes 0 instead of nBaseValue to the stake calculation.
  int32_t bAllFlag2 = 0;
  int32_t bAllFlag4 = 0;
  int32_t bAllFlag4000 = 0;
  // p12 has no slot, so the positions shift behind it: p11 is at index 9, but p13 is at 10 and p14
  // at 11.
  std::array<int32_t, 12> nRoundArgs{};  // p2..p11, p13, p14
  int32_t nFirstRoundMark = 0;
  int32_t nRoundCount = 0;
  int32_t nBanker = 0;
  PerChair nChairGroups{};
  int32_t nStartValue = 0;
  std::array<uint32_t, kMaxTableChairs> dwChairStamps{};
  std::array<char, 32> szRoundId{};
  std::array<int32_t, 4> nDice{};
  uint32_t dwStatus = 0;
  uint32_t dwStatusStamp = 0;
  // -1 stands for no chair on turn; test it with IsValidChair before using it as an index.
  int32_t nCurrentChair = -1;
  uint32_t dwTurnStamp = 0;
  // 0 means that no turn is being timed.
  uint32_t dwTurnStart = 0;
  uint32_t dwRoundStart = 0;
  PerChair nTurnTime{};
  PerChair nChairStates{};
  PerChair nChairExtraA{};
  PerChair nChairExtraB{};
  PerChair nChairExtraC{};
  int32_t nRecentEnabled = 0;
  // Score per unit; a chair's won score is this times its nChairUnits entry.
  int32_t nLevelAmount = 0;
  // Silver per unit. 0 switches off silver deltas, deposits and fees even in a silver game.
  int32_t nSilverStake = 0;
  int32_t nRoundEndFlags = 0;
  // Signed result of the round in stakes: a chair with -2 units at a silver stake of 100 starts
  // from a silver result of -200.
  PerChair nChairUnits{};
  PerChair nRequestCounts{};

 private:
  CRITICAL_SECTION lock_;
  std::unique_ptr<TableClock> clock_;
  std::unique_ptr<TableRandom> random_;
};
