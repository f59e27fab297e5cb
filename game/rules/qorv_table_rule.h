// CQorvTableRule: this game's rules model on the library's table models:
// the wild tile (财神) from the dice and the break, 飘, the twelve scoring
// items and the win search with wild tiles, settlement and the records the
// server sends (hand data, table snapshot, hand result).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "game/rules/game_records.h"
#include "game/rules/hu_type_table.h"
#include "mjrules/table/table.h"

// The game's table parameters (the values the scene passes).
inline constexpr uint32_t kQorvRuleFlags = 0x80003001;
inline constexpr uint32_t kQorvHuCheckFlags = 0x3007;
inline constexpr int32_t kQorvTiles = 136;
inline constexpr int32_t kQorvChairs = 4;
// A turn's and a claim window's seconds unless the room sets its own.
inline constexpr int32_t kQorvThrowSeconds = 20;
inline constexpr int32_t kQorvClaimSeconds = 10;

// Sizes of the records the model fills.
inline constexpr int32_t kStatusBlockBytes = 196;
inline constexpr int32_t kHandDataBytes = 948;
inline constexpr int32_t kTableSnapshotBytes = 5072;
inline constexpr int32_t kHandResultBytes = 3224;
inline constexpr int32_t kHuSummaryWords = 43;

// Scoring items (rows of HuTypeTable).
enum HuItem : int32_t {
  kItemBasic = 0,
  kItemNoJoker = 1,     // 无花
  kItemJokerPair = 2,   // 靠响
  kItemSingleWait = 3,  // 单吊
  kItemRobGang = 4,     // 拉杠
  kItemHeavenly = 5,    // 天胡
  kItemEarthly = 6,     // 地胡
  kItemThreeJokers = 7, // 3财
  kItemDice = 8,        // 双头子
  kItemLastDrawn = 9,   // 上把流局
  kItemGangRun = 10,    // 杠开
  kItemPiao = 11,       // 财飘
};

// Flag bits this game sets in word 0 of a hu detail.
inline constexpr DWORD kHuFlagHeavenly = 0x100;
inline constexpr DWORD kHuFlagEarthly = 0x200;
inline constexpr DWORD kHuFlagNoJoker = 0x10000;
inline constexpr DWORD kHuFlagConcealed = 0x10000000;
inline constexpr DWORD kHuFlagSingleTile = 0x20000000;

// Words of the score breakdown: twelve {item, count, multiplier} per chair,
// then one word.
inline constexpr int32_t kBreakdownWords = 145;
inline constexpr int32_t kBreakdownChairWords = 36;

class CQorvTableRule : public CMJTableEx {
 public:
  using Counters = CMJTable::Counters;

  CQorvTableRule(int32_t tableNo, int32_t baseValue, int32_t levelFactor, int32_t chairCount,
                 uint32_t ruleFlags, int32_t option, int32_t requestLimit, int32_t tileCount,
                 int32_t copiesPerTile, int32_t tileSetValue, int32_t reservedCount,
                 int32_t indexCount, int32_t indexBase, int32_t indexCount2,
                 const int32_t* optionBlock, int32_t throwSeconds, int32_t optionA, int32_t optionB,
                 int32_t bidLimit, int32_t bidFloor, int32_t bidStartAmount, int32_t claimSeconds,
                 int32_t value100, uint32_t huCheckFlags, uint32_t huCheckFlags2,
                 MJTileAttrFn shape, MJTileAttrFn value, MJIndexTestFn isFlower,
                 MJIndexTestFn isHonour, MJIndexTestFn isJoker, MJSubstituteFn substitute);
  // The model with exactly the values the game's scene passes.
  CQorvTableRule();
  // The same with a room's own seconds for a turn and a claim window.
  CQorvTableRule(int32_t throwSeconds, int32_t claimSeconds);
  ~CQorvTableRule() override;

  static int32_t TileShapeCallback(int32_t id, DWORD flags);
  static int32_t TileValueCallback(int32_t id, DWORD flags);
  // 0 when equal; 1, 2 or 3 when `to` follows `from` by that many chairs
  // (by number, mod 4); -1 for a chair outside 0..3.
  static int32_t ChairDistance(int32_t from, int32_t to);

  // --- Construction, records and round preparation ---
  void Reset(int32_t full) override;
  virtual void ClearGameState(int32_t full);
  int32_t FinishDeal() override;
  int32_t InitRoundState(PrevRecord prev) override;
  int32_t CalcJokerPosition() override;
  int32_t GetStartInfoSize() const override;
  int32_t FillStartInfo(Record record, int32_t chair, int32_t hide) override;
  int32_t GetChairInfoSize() const override;
  int32_t FillChairInfo(Record record, int32_t chair, int32_t hide) override;
  int32_t FillStatusInfo(Record record) override;
  int32_t GetTileShape(int32_t id) const override;
  int32_t GetTileValue(int32_t id) const override;
  virtual int32_t FillClaimRecord(int32_t chair, std::span<int32_t> record, const MJHuDetail* detail);
  virtual int32_t AlwaysAccept(int32_t a, int32_t b, int32_t c);
  virtual int32_t ExtraRuleHook(int32_t a, int32_t b);
  virtual int32_t TickChairCounter(int32_t chair);

  // --- Scoring items and win search ---
  int32_t CheckHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) override;
  int32_t CheckHuWithJokers(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) override;
  int32_t EvaluateHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) override;
  int32_t GetHuResult(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) override;
  int32_t ScoreHuTypes(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) override;
  int32_t CheckNoJokerHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) override;
  int32_t CheckConcealedHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) override;
  int32_t CheckSingleTileHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind) override;
  virtual int32_t CheckSpecialHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind);
  virtual int32_t CanWinOnTile(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind);
  virtual int32_t SetHuDetailFlags(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind);
  virtual int32_t HasWildPairWithTile(int32_t chair, int32_t tile, const MJHuDetail* detail) const;
  // A pair entry of the winning tile's index and the wild face (either
  // side may be a wild tile, marked negative).
  static bool IsWildPairMeld(const MJHuMeld& meld, int32_t index, int32_t wild) {
    if (meld.nKind != MJ_MELD_PAIR || wild < 0) return false;
    const int32_t a = meld.nTiles[0], b = meld.nTiles[1];
    return (a == index && (b == wild || b == -wild)) || (b == index && (a == wild || a == -wild));
  }
  virtual int32_t IsHeavenlyHu(int32_t chair, int32_t tile, MJHuDetail* detail);
  virtual int32_t IsEarthlyHu(int32_t chair, int32_t tile, MJHuDetail* detail);
  virtual int32_t EvaluateBestWait(int32_t chair, MJHuDetail* detail);
  virtual int32_t CountHandAndMeldTiles(int32_t chair, std::span<int32_t, kTileCounters> counters,
                                        int32_t mask) const;
  virtual int32_t AppendMelds(int32_t chair, MJHuDetail* detail, int32_t mask) const;
  // Prepares the counters and runs the search: 8 when a decomposition
  // reaches the target score, else the best score found (0: no win).
  virtual int32_t CanWin(const int32_t* counters, int32_t tile, int32_t joker1, int32_t joker2,
                         DWORD ruleFlags, DWORD huCheckFlags, MJHuDetail* detail, int32_t kind,
                         int32_t chair);
  static int32_t SumPositive(const MJHuDetail* detail, int32_t n);
  static int32_t CountMeldsKind8(const MJHuDetail* detail);
  static void SortAscending(int32_t* values, int32_t n);
  static int32_t IsSameMeld(int32_t kindA, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                            int32_t a5, int32_t a6, int32_t kindB, int32_t b1, int32_t b2,
                            int32_t b3, int32_t b4, int32_t b5, int32_t b6);

  // --- 飘 ---
  int32_t OnThrowJoker(int32_t chair, int32_t tile) override;
  int32_t OnThrowOther(int32_t chair, int32_t tile) override;

  // --- Settlement and the hand result ---
  int32_t GetEndInfoSize() const override;
  int32_t FillEndInfo(Record record, int32_t a, int32_t chair) override;
  int32_t SettleScores(Record record, int32_t a, int32_t chair, std::span<int32_t> scores) override;
  int32_t TransferContract(Record record, int32_t a, int32_t b, std::span<int32_t> scores) override;
  int32_t SettleGangScores(Record record, int32_t a, int32_t b, std::span<int32_t> scores) override;
  int32_t GetScoreBonus(int32_t chair, int32_t winner, int32_t value) const override;
  int32_t AfterPeng(const MJClaimRequest& request) override;
  int32_t AfterMnGang(const MJClaimRequest& request) override;
  virtual int32_t BuildScoreBreakdown(std::span<int32_t, kBreakdownWords> breakdown) const;
  virtual int32_t FillWinnerMelds(int32_t winner, std::span<int32_t> block) const;
  // One tile from a win (听牌): some tile other than the wild one would
  // complete the chair's standing hand.
  virtual bool IsReadyHand(int32_t chair);
  virtual int32_t MultiplierProduct(int32_t chair) const;
  static int32_t IsDiceBonus(int32_t die1, int32_t die2);
  virtual int32_t CountWeighted(int32_t chair) const;
  virtual int32_t GetBankerRunFactor() const;

  // --- Dealing, drawing, throwing ---
  int32_t CalcBreakPosition() override;
  int32_t CheckWall() const override;
  int32_t CalcNextBanker(PrevRecord record) override;
  int32_t IsBankerStay(Record record, int32_t a, int32_t chair) override;
  int32_t DrawTile(int32_t chair) override;
  int32_t DrawGangTile(int32_t chair) override;
  int32_t ValidateThrow(int32_t chair, std::span<const int32_t> requestIds, int32_t a, int32_t b,
                        Ids64 out) override;
  int32_t MakeAutoThrow(MJThrowRequest& request) override;
  int32_t ThrowCards(int32_t chair, std::span<const int32_t> ids) override;

  // --- Claims ---
  int32_t GetClaimOptions(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mask) override;
  int32_t CanPeng(int32_t chair, int32_t tile) const override;
  int32_t CanChi(int32_t chair, int32_t tile) const override;
  int32_t CanHua(int32_t chair, int32_t tile) const override;
  virtual int32_t CanClaimHu(int32_t chair, int32_t tile);
  virtual int32_t ClaimPriority(int32_t claimer, int32_t discarder, int32_t options) const;
  int32_t CanClaimAlone(int32_t chair, int32_t discarder) const override;
  int32_t CanProceedAfterThrow(int32_t chair) const override;
  int32_t ValidatePeng(const MJClaimRequest& request) const override;
  int32_t ValidateChi(const MJClaimRequest& request) const override;
  int32_t ValidateMnGang(const MJClaimRequest& request) const override;
  int32_t ValidatePnGang(const MJClaimRequest& request) const override;
  int32_t MustWaitPeng(const MJClaimRequest& request) const override;
  int32_t MustWaitChi(const MJClaimRequest& request) const override;
  int32_t MustWaitMnGang(const MJClaimRequest& request) override;
  int32_t MustWaitPnGang(const MJClaimRequest& request) override;
  virtual int32_t MustWaitHu(const MJClaimRequest& request);
  int32_t ValidateHu(const MJClaimRequest& request) override;
  int32_t CanHuOnThrow(int32_t chair, int32_t discarder, int32_t tile) override;
  int32_t PassClaim(const MJClaimRequest& request) override;
  int32_t CollectWinners(int32_t chair, int32_t discarder, int32_t tile) override;
  int32_t CollectRobGang(const MJClaimRequest& request, std::span<int32_t> out) override;
  int32_t OnPeng(const MJClaimRequest& request) override;
  int32_t OnChi(const MJClaimRequest& request) override;
  int32_t OnMnGang(const MJClaimRequest& request) override;
  int32_t OnAnGang(const MJClaimRequest& request) override;
  int32_t OnPnGang(const MJClaimRequest& request) override;
  int32_t ClearSpecialOptions() override;

  // The records as the server sends them.
  HandDataRecord MakeHandData(int32_t chair, int32_t hide);
  TableSnapshotRecord MakeSnapshot(int32_t chair, int32_t hide);
  // Settles the ended hand into the seated users and answers its result.
  // `titles` names the players' new levels in the record.
  HandResultRecord SettleHand(int32_t chair, const LevelTitleMap& titles = {});

  // Read access for callers and tests.
  int32_t GetPiaoChair() const { return nPiaoChair; }
  int32_t GetPiaoLock() const { return nPiaoLock; }
  int32_t GetPiaoRun(int32_t chair) const { return InChairs(chair) ? nPiaoRun[chair] : 0; }
  int32_t GetGangRun(int32_t chair) const { return InChairs(chair) ? nGangRun[chair] : 0; }
  int32_t GetLastDrawnTile() const { return nLastDrawnTile; }
  int32_t GetLastChowedTile(int32_t chair) const { return InChairs(chair) ? nLastChowed[chair] : -1; }
  int32_t GetFeeder(int32_t chair, int32_t slot) const;
  int32_t GetPendingPriority(int32_t chair) const { return InChairs(chair) ? nPendingPriority[chair] : 0; }
  int32_t IsAnswered(int32_t chair) const { return InChairs(chair) ? nAnswered[chair] : 0; }
  int32_t GetChairCounter(int32_t chair) const { return InChairs(chair) ? nChairCounters[chair] : 0; }
  const std::array<int32_t, 4>& GetDiceHistory() const { return nDiceHistory; }
  int32_t GetPreviousRoundDrawn() const { return nPrevRoundDrawn; }
  int32_t GetPointTotal(int32_t chair) const { return InChairs(chair) ? nPointTotals[chair] : 0; }
  int32_t GetSilverTotal(int32_t chair) const { return InChairs(chair) ? nSilverTotals[chair] : 0; }
  const std::array<int32_t, kBreakdownWords>& GetScoreBreakdown() const { return nBreakdown; }
  int32_t JokerIndex() const;

  // Test hooks: the kong run and piao run a chair brings into settlement,
  // and the dice history, as a scripted hand leaves them.
  void SetRunsForTest(int32_t chair, int32_t gangRun, int32_t piaoRun);
  void SetDiceHistoryForTest(const std::array<int32_t, 4>& history, int32_t previousDrawn);

 protected:
  struct SearchState;
  // No tile lies in a counter below `from`.
  int32_t SearchWin(SearchState& s, int32_t pairMade, int32_t from);
  static bool WildPairPossible(const SearchState& s);
  static bool CanStillMakeWildPair(const SearchState& s, bool pairMade);
  int32_t TileIndex(int32_t id) const { return MJ_CalcIndex(id, dwRuleFlags); }
  bool IsTileId(int32_t id) const { return id >= 0 && id < nTileCount; }
  bool IsWildTile(int32_t id) const { return IsTileId(id) && IsJokerTile(id); }
  // A chair's counters for a win test: the drawn tile taken off when the
  // win is self-drawn and the tile is in hand; false when a tile that is
  // not the chair's own draw is wild.
  bool PrepareCounters(int32_t chair, int32_t tile, int32_t kind, Counters& counts) const;
  int32_t ScoreInto(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t kind,
                    const Counters& counts);
  bool HasActed(int32_t chair) const;
  // Records the claimer's waiting claim; false (and nothing recorded) once
  // the claim window that opened at `since` has closed.
  bool HoldClaim(int32_t claimer, int32_t priority, uint32_t since) const;
  // The claimer waits while another chair holds a better claim: records
  // the waiting claim until the window closes.
  bool WaitForHigher(int32_t claimer, int32_t discarder, uint32_t my, int32_t recorded,
                     uint32_t since) const;
  bool PassesPriorityGate(const MJClaimRequest& request, int32_t option, int32_t handIds) const;
  void LogRefusedThrow(const char* what, int32_t chair) const;

  std::array<std::array<int32_t, 49>, kMJChairs> nSeenDiscards{};
  std::array<int32_t, kMJChairs> nChairCounters{};
  // The wait queries are const in the library; the claims they hold back
  // are still recorded.
  mutable std::array<int32_t, kMJChairs> nPendingPriority{};
  mutable std::array<int32_t, kMJChairs> nAnswered{};
  std::array<std::array<int32_t, 4>, kMJChairs> nFeeders{};
  int32_t nTargetScore = 2;
  std::array<int32_t, kBreakdownWords> nBreakdown{};
  std::array<int32_t, kMJChairs> nGangRun{};
  std::array<int32_t, kMJChairs> nLastChowed{};
  std::array<int32_t, kMJChairs> nPiaoRun{};
  int32_t nPiaoChair = -1;
  int32_t nLastDrawnTile = -1;
  int32_t nPiaoLock = 0;
  std::array<int32_t, 4> nDiceHistory{-1, -1, -1, -1};
  int32_t nPrevRoundDrawn = 0;
  std::array<int32_t, kMJChairs> nPointTotals{};
  std::array<int32_t, kMJChairs> nSilverTotals{};
};
