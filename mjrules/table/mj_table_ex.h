// CMJTableEx: the complete mahjong table model: the thirteen-tile deal from a
// dice-chosen break, the joker, whose action is open, throws and draws,
// claims and melds, claim arbitration with its time windows, win evaluation
// and the settlement hooks that a game's rules class fills. Constructing one
// installs the six tile callbacks that every tile function consults.
#pragma once

#include <array>
#include <vector>

#include "mjrules/mjrules.h"
#include "mjrules/table/mj_table.h"

// Words of the records this model fills.
inline constexpr int32_t kStatusInfoWords = 41;
// Word offsets of the status record (CMJTableEx::FillStatusInfo).
namespace StatusWord {
// Each offset is the one before it plus that field's width: the round id takes eight words, the
// dice four and the rule bits three. Widening a field shifts all that follow, and kStatusInfoWords
// must stay one more than kLastWord.
inline constexpr int32_t kRoundId = 0;  // 32 bytes
inline constexpr int32_t kRoundCount = 8;
inline constexpr int32_t kSilverStake = 9;
inline constexpr int32_t kLevelAmount = 10;
inline constexpr int32_t kBanker = 11;
inline constexpr int32_t kBankerRun = 12;
inline constexpr int32_t kCurrentChair = 13;
inline constexpr int32_t kStatus = 14;
inline constexpr int32_t kQuickWin = 15;  // left as the caller filled it unless the banker can win at once
inline constexpr int32_t kStartChair = 16;
inline constexpr int32_t kSecondStartChair = 17;
inline constexpr int32_t kThrowSeconds = 18;
inline constexpr int32_t kOptionA = 19;
inline constexpr int32_t kOptionB = 20;
inline constexpr int32_t kAllFlag4 = 21;
inline constexpr int32_t kAllFlag4000 = 22;
// Four words, 23 to 26: the first pair of dice, then the second pair, which is 0 and 0 without the
// second-dice rule.
inline constexpr int32_t kDice = 23;
inline constexpr int32_t kAnyChairValue1 = 27;
// The opposite of the rule bit it comes from: 1 when MJ_RULE_NO_CHI is not set.
inline constexpr int32_t kChiAllowed = 28;
inline constexpr int32_t kRuleBit29 = 29;  // and rule bits 30 and 31 after it
inline constexpr int32_t kBreakPosition = 32;
inline constexpr int32_t kJokerPosition = 33;
inline constexpr int32_t kJokerId = 34;
inline constexpr int32_t kJokerId2 = 35;
// The tile id at kJokerPosition, or -1 when that position is negative.
inline constexpr int32_t kIndicator = 36;
inline constexpr int32_t kReplacementCount = 37;
inline constexpr int32_t kDrawPosition = 38;
inline constexpr int32_t kClaimSeconds = 39;
inline constexpr int32_t kLastWord = 40;  // always 2
}  // namespace StatusWord
// Sizes the record only. The meld vectors in the table have no such limit.
inline constexpr int32_t kMeldsPerKind = 6;
inline constexpr int32_t kThrownPerChair = 36;
inline constexpr int32_t kMeldWords = 7;
// Five meld kinds, each with its melds and one further word per chair, then two id lists laid out
// in the same way. For four chairs that is 5 * (4 * 6 * 7 + 4) + 2 * (4 * 36 + 4) = 860 + 296 =
// 1156 words.
inline constexpr int32_t kChairMeldsWords =
    5 * (kMJChairs * kMeldsPerKind * kMeldWords + kMJChairs) + 2 * (kMJChairs * kThrownPerChair + kMJChairs);
inline constexpr int32_t kTableExInfoWords = 2679;
inline constexpr int32_t kTableExEndWords = 208;

// Hu-check bits: the win types CMJTableEx::ScoreHuTypes checks, each
// marked with its own bit in detail word 0.
inline constexpr DWORD kHuHeavenly = 0x100;
inline constexpr DWORD kHuEarthly = 0x200;
inline constexpr DWORD kHuBanker = 0x800;
inline constexpr DWORD kHuAllTriplets = 0x1000;
inline constexpr DWORD kHuOneSuit = 0x2000;
inline constexpr DWORD kHuSuitAndHonours = 0x4000;
inline constexpr DWORD kHuHonoursOnly = 0x8000;
inline constexpr DWORD kHuNoJoker = 0x10000;
inline constexpr DWORD kHuNaturalJoker = 0x20000;
inline constexpr DWORD kHuThreeJokers = 0x40000;
inline constexpr DWORD kHuFourJokers = 0x80000;
inline constexpr DWORD kHuAfterGang = 0x100000;
inline constexpr DWORD kHuSingleWait = 0x200000;
inline constexpr DWORD kHuLastTile = 0x400000;
// The values leave gaps, here from 0x400000 to 0x10000000. Each must stay a single bit of its own,
// so that win types can be combined in one word.
inline constexpr DWORD kHuConcealed = 0x10000000;
inline constexpr DWORD kHuSingleTile = 0x20000000;

// Extra words of the end-of-round record.
namespace EndWord {
// The blocks up to kWinnerMarks lie four words apart, so an array of more than four entries would
// run into the next block. Single words follow from kDiscarder on.
inline constexpr int32_t kMnGangCounts = 145;
inline constexpr int32_t kAnGangCounts = 149;
inline constexpr int32_t kPnGangCounts = 153;
inline constexpr int32_t kFlowerCounts = 157;
inline constexpr int32_t kHuValues = 161;
inline constexpr int32_t kWinnerMarks = 165;
inline constexpr int32_t kDiscarder = 169;
inline constexpr int32_t kWinner = 170;
inline constexpr int32_t kWinningTile = 171;
inline constexpr int32_t kBankerRun = 172;
// Carries the bank from one round to the next: GetStartChair reads it from the previous record. A
// record of 173 words or fewer does not reach it and is treated as naming no banker.
inline constexpr int32_t kNextBanker = 173;
inline constexpr int32_t kContractUser = 174;
// CalcNextBanker reads this word and falls back on nWinnerCount when the record is too short.
inline constexpr int32_t kWinnerCount = 175;
}  // namespace EndWord

class CMJTableEx : public CMJTable {
 public:
  // The order matters. The values index melds_, and the first three also index nClaimCounts, so a
  // new kind must not be put before kAnGangs without changing both the counters and GetClaimCount.
  // kMeldKinds is the number of kinds and must stay last.
  enum MeldKind { kPengs, kChis, kMnGangs, kAnGangs, kPnGangs, kMeldKinds };
  using MeldList = std::vector<MJMeld>;
  using IdList = std::vector<int32_t>;

  // The arguments up to bidStartAmount go to the base model, the next four are stored here and the
  // six functions are installed as callbacks. GetTileShape and GetTileValue call through the
  // installed pointers without testing them.
  CMJTableEx(int32_t tableNo, int32_t baseValue, int32_t levelFactor, int32_t chairCount,
             uint32_t ruleFlags, int32_t option, int32_t requestLimit, int32_t tileCount,
             int32_t copiesPerTile, int32_t tileSetValue, int32_t reservedCount, int32_t indexCount,
             int32_t indexBase, int32_t indexCount2, const int32_t* optionBlock,
             int32_t throwSeconds, int32_t optionA, int32_t optionB, int32_t bidLimit,
             int32_t bidFloor, int32_t bidStartAmount, int32_t claimSeconds, int32_t value100,
             uint32_t huCheckFlags, uint32_t huCheckFlags2, MJTileAttrFn shape, MJTileAttrFn value,
             MJIndexTestFn isFlower, MJIndexTestFn isHonour, MJIndexTestFn isJoker,
             MJSubstituteFn substitute);
  ~CMJTableEx() override;

  // Overrides of the lower models.
  void Reset(int32_t full) override;
  // Needs nBreakPosition, since the first draw position is counted from the break. It works from
  // the deal size and does not look at the wall, so it has to follow any change made to DealHands.
  int32_t FinishDeal() override;
  int32_t ThrowDice() override;
  int32_t StartRound(int32_t* badChair, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6,
                     int32_t p7, int32_t p8, int32_t p9, int32_t p10, int32_t p11, int32_t p12,
                     int32_t p13, int32_t p14) override;
  // Wraps the base preparation so that the banker run advances once for the round, however often
  // GetStartChair is asked inside it.
  int32_t InitRoundState(PrevRecord prev) override;
  int32_t GetTableInfoSize() const override;
  int32_t FillTableInfo(Record record, int32_t chair, int32_t hide) override;
  int32_t GetEndInfoSize() const override;
  int32_t FillEndInfo(Record record, int32_t a, int32_t chair) override;
  int32_t ChooseBanker() override;
  // Besides answering, this updates the banker run on its first call of a preparation, so it is
  // not a plain query. A record that names no valid chair leaves the present banker as the answer.
  int32_t GetStartChair(PrevRecord prev) override;
  uint32_t SetPlaying() override;
  int32_t SettleScores(Record record, int32_t a, int32_t chair, std::span<int32_t> scores) override;
  int32_t IsBankerStay(Record record, int32_t a, int32_t chair) override;
  int32_t AdjustEndScores(Record record, int32_t a, std::span<int32_t> scores,
                          std::span<int32_t> silver) override;
  int32_t GetLoseValue(int32_t x) const override;
  int32_t MakeAutoThrow(MJThrowRequest& request) override;
  // The set-up steps depend on each other: the break needs the dice and the banker, the joker
  // position needs the break, and the joker tile needs the joker position and a laid-out wall.
  int32_t CalcBreakPosition() override;
  int32_t CalcJokerPosition() override;
  int32_t GetJokerTile() override;
  int32_t QueryGroup(PrevRecord prev) override;
  int32_t GetDealCount() const override;
  int32_t DealHands() override;
  // Returns 0 without touching the table when the chair or one of the ids is refused. On success
  // the first id is recorded as thrown, and each other chair's claim options for it are worked out
  // before the call returns.
  int32_t ThrowCards(int32_t chair, std::span<const int32_t> ids) override;
  int32_t IsJokerTile(int32_t id) const override;
  int32_t GetTileShape(int32_t id) const override;
  int32_t GetTileValue(int32_t id) const override;
  uint32_t AfterThrowStatus() override;
  int32_t PassTurn() override;
  // Refuses every throw once the round-over bit is set and leaves the remaining checks to the base
  // model.
  int32_t ValidateThrow(int32_t chair, std::span<const int32_t> requestIds, int32_t a, int32_t b,
                        Ids64 out) override;

  // Operations this model adds, in their slot order.
  virtual int32_t FillStatusInfo(Record record);
  virtual int32_t FillChairMelds(Record record) const;
  // Reads nBanker, nHuValues and the round-end flags, so it has to be asked after the win is
  // evaluated and before the next round resets them.
  virtual int32_t CalcNextBanker(PrevRecord record);
  virtual int32_t UpdateBankerRun(PrevRecord record);
  // Works on tile ids and gives the following tile within the same cycle, for example 35 to 0 and
  // 114 to 112. GetJokerTile uses it to go from the indicator to the joker.
  virtual int32_t GetNextTileId(int32_t id) const;
  virtual int32_t CountJokersInHand(int32_t chair) const;
  virtual int32_t IsFlowerTile(int32_t id) const;
  virtual uint32_t CloseClaims();
  virtual int32_t RestampTurn();
  // Changes only the status bits. GiveTurn is its counterpart for the current chair, and a
  // complete change of turn needs both.
  virtual uint32_t OpenOwnTurn(int32_t chair);
  virtual int32_t GiveTurn(int32_t chair);
  // Forwards to OpenOwnTurn, as GiveTurn2 does to GiveTurn. Overriding the plain version therefore
  // changes both, while overriding this one changes it alone.
  virtual uint32_t OpenOwnTurn2(int32_t chair);
  virtual int32_t GiveTurn2(int32_t chair);
  virtual uint32_t GiveTurnChecked(int32_t chair);
  // Gives the turn to the chair itself, or to the one after it when PassesTurnAfterGang is
  // nonzero.
  virtual int32_t ReturnTurn(int32_t chair);
  virtual int32_t IsTurnTimeUp2(int32_t chair, uint32_t* elapsed) const;
  virtual int32_t CanProceedAfterThrow(int32_t chair) const;
  // Returns a position in the wall, not a tile id, or -1 when nothing can be drawn. A caller that
  // needs the id has to look it up, unlike with DrawGangTile.
  virtual int32_t DrawTile(int32_t chair);
  // Consumes the tile at the draw position without giving it to a chair. Together with DrawTile it
  // moves nDrawPosition and nDrawnCount in step.
  virtual int32_t SkipWallTile(int32_t chair);
  // ThrowCards asks this for each chair once all options are known and records a yes as
  // kClaimAlone in nClaimFlags.
  virtual int32_t CanClaimAlone(int32_t chair, int32_t thrower) const;
  virtual int32_t IsRoundOpen() const;
  virtual int32_t ValidateClaim(const MJClaimRequest& request) const;
  virtual int32_t IsRoundOpen2() const;
  virtual int32_t ValidatePeng(const MJClaimRequest& request) const;
  virtual int32_t ValidateChi(const MJClaimRequest& request) const;
  virtual int32_t ValidateMnGang(const MJClaimRequest& request) const;
  virtual int32_t ValidateAnGang(const MJClaimRequest& request) const;
  virtual int32_t ValidatePnGang(const MJClaimRequest& request) const;
  virtual int32_t ValidateHua(const MJClaimRequest& request) const;
  virtual int32_t MustWaitPeng(const MJClaimRequest& request) const;
  virtual int32_t MustWaitChi(const MJClaimRequest& request) const;
  virtual int32_t MustWaitMnGang(const MJClaimRequest& request);
  virtual int32_t MustWaitPnGang(const MJClaimRequest& request);
  virtual int32_t ValidateHu(const MJClaimRequest& request);
  virtual int32_t CanRobMnGang(int32_t chair, int32_t source, int32_t tile);
  virtual int32_t CanRobPnGang(int32_t chair, int32_t source, int32_t tile);
  virtual int32_t CanHuOnThrow(int32_t chair, int32_t source, int32_t tile);
  virtual int32_t CanHuSelfDrawn(int32_t chair, int32_t source, int32_t tile);
  virtual int32_t PassClaim(const MJClaimRequest& request);
  virtual int32_t ClaimHookA(const MJClaimRequest& request);
  virtual int32_t SetSpecialOption(const MJClaimRequest& request);
  virtual int32_t ClaimHookB(const MJClaimRequest& request);
  virtual int32_t OnPeng(const MJClaimRequest& request);
  virtual int32_t OnChi(const MJClaimRequest& request);
  virtual int32_t OnMnGang(const MJClaimRequest& request);
  virtual int32_t OnAnGang(const MJClaimRequest& request);
  virtual int32_t OnPnGang(const MJClaimRequest& request);
  virtual int32_t OnHua(const MJClaimRequest& request);
  // Returns a tile id, or -1 when the wall is used up or no tile lies at the place reached. It
  // leaves nAfterGangCount as it is, whereas DrawTile sets it to 0.
  virtual int32_t DrawGangTile(int32_t chair);
  // Returns the first held flower in wall order, which need not be the order of drawing, or -1
  // when the hand has none.
  virtual int32_t FindFlowerInHand(int32_t chair) const;
  // Returns the id of the replacement, or -1. The flower's id travels in the request's nSource
  // field, so OnHua finds a tile there and not a chair.
  virtual int32_t ReplaceFlower(int32_t chair, int32_t flower);
  virtual int32_t AfterPeng(const MJClaimRequest& request);
  virtual int32_t AfterChi(const MJClaimRequest& request);
  virtual int32_t AfterMnGang(const MJClaimRequest& request);
  virtual int32_t AfterAnGang(const MJClaimRequest& request);
  virtual int32_t AfterPnGang(const MJClaimRequest& request);
  virtual int32_t AfterHua(const MJClaimRequest& request);
  virtual int32_t ResolveHuClaim(const MJClaimRequest& request);
  virtual int32_t CollectRobWinners(int32_t chair, int32_t source, int32_t tile);
  virtual int32_t CollectRobWinners2(int32_t chair, int32_t source, int32_t tile);
  virtual int32_t CollectWinners(int32_t chair, int32_t discarder, int32_t tile);
  virtual int32_t SelfDrawnWinner(int32_t chair, int32_t source, int32_t tile);
  // ThrowCards calls either this or OnThrowOther for a throw, never both, and does so before the
  // claim options are computed. An override that drops the base call also drops the joker counts
  // and the tracking.
  virtual int32_t OnThrowJoker(int32_t chair, int32_t tile);
  virtual int32_t OnThrowOther(int32_t chair, int32_t tile);
  // The chair is ignored here; it is passed so that an override can apply a different limit to a
  // chair. IsWallExhausted2 follows this one unless it is overridden too.
  virtual int32_t IsWallExhausted(int32_t chair) const;
  virtual int32_t IsWallExhausted2(int32_t chair) const;
  // Answers 0 here. An override with a nonzero answer makes GiveTurnChecked leave the claims open
  // and ReturnTurn pass the turn to the next chair.
  virtual int32_t PassesTurnAfterGang() const;
  // ThrowCards passes a different mode for the chair right after the thrower than for the others,
  // and stores the result in nClaimOptions.
  virtual int32_t GetClaimOptions(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CanPeng(int32_t chair, int32_t tile) const;
  virtual int32_t CanGang(int32_t chair, int32_t tile, int32_t mode) const;
  virtual int32_t CanPnGang(int32_t chair, int32_t tile) const;
  virtual int32_t CanChi(int32_t chair, int32_t tile) const;
  virtual int32_t CanHua(int32_t chair, int32_t tile) const;
  // FillStatusInfo asks this for the banker's first hand tile. As it is not const, FillStatusInfo
  // cannot be const either.
  virtual int32_t CanHuQuick(int32_t chair, int32_t tile);
  virtual int32_t CheckHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckHuWithJokers(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t EvaluateHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t GetHuResult(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t ScoreHuTypes(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t ComputeWinFlags();
  virtual int32_t GetEndCode(int32_t chair) const;
  virtual int32_t SettleWin(Record record, int32_t a, int32_t b, std::span<int32_t> scores);
  virtual int32_t TransferContract(Record record, int32_t a, int32_t b, std::span<int32_t> scores);
  virtual int32_t SettleGangScores(Record record, int32_t a, int32_t b, std::span<int32_t> scores);
  virtual int32_t ClearSpecialOptions();
  virtual int32_t ClearClaimOptions();
  virtual int32_t CollectRobGang(const MJClaimRequest& request, std::span<int32_t> out);
  virtual int32_t FindPengMeld(int32_t chair, std::span<const int32_t> ids) const;
  virtual int32_t RemovePengMeld(int32_t chair, std::span<const int32_t> ids);
  virtual int32_t FindAddedGangMeld(int32_t chair, std::span<const int32_t> ids) const;
  virtual int32_t IsSameIndex(int32_t id1, int32_t id2) const;
  virtual int32_t FindValueIndex(const IdList& list, int32_t value) const;
  virtual int32_t ShapeOfIndex(int32_t index, int32_t face) const;
  // The fixed span length means that an array of any size but five does not compile;
  // CountMeldShapes and CountNonEmpty5 ask for the same size.
  virtual int32_t CountDetailMeldShapes(int32_t chair, int32_t tile, const MJHuDetail* detail,
                                        int32_t mode, int32_t face, std::span<int32_t, 5> counts) const;
  virtual int32_t CountMeldShapes(int32_t chair, int32_t face, std::span<int32_t, 5> counts) const;
  virtual int32_t CountNonEmpty5(std::span<const int32_t, 5> counts) const;
  virtual int32_t HasMelds(int32_t chair) const;
  virtual int32_t AllMelds258(int32_t chair) const;
  virtual uint32_t MeldMask(int32_t chair) const;
  // The checks from here on share one parameter list and are separately virtual, so a game can
  // replace a single win type and keep the rest.
  virtual int32_t CheckHeavenlyHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckEarthlyHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckBankerHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckAllTripletsHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckOneSuitHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckSuitAndHonoursHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckHonoursOnlyHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckNoJokerHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckNaturalJokerHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckThreeJokersHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckFourJokersHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckAfterGangHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckSingleWaitHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckLastTileHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckConcealedHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  virtual int32_t CheckSingleTileHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);
  // The one check in this group that has no constant of its own among the kHu bits above.
  virtual int32_t CheckJokerThrowHu(int32_t chair, int32_t tile, MJHuDetail* detail, int32_t mode);

  // Read access for callers and tests.
  const MeldList& GetMelds(int32_t chair, MeldKind kind) const;
  const IdList& GetThrownList(int32_t chair) const;
  const IdList& GetFlowerList(int32_t chair) const;
  // An out-of-range chair gets 0, the same answer as a chair with nothing to claim, so the result
  // cannot show that the chair was wrong.
  int32_t GetClaimOptionsOf(int32_t chair) const { return InChairs(chair) ? nClaimOptions[chair] : 0; }
  int32_t GetClaimFlagsOf(int32_t chair) const { return InChairs(chair) ? nClaimFlags[chair] : 0; }
  int32_t GetHuValue(int32_t chair) const { return InChairs(chair) ? nHuValues[chair] : 0; }
  // Returns a reference, so a chair out of range yields chair 0's detail and not an empty one.
  // Check the chair first where that matters.
  const MJHuDetail& GetHuDetail(int32_t chair) const { return huDetails_[InChairs(chair) ? chair : 0]; }
  int32_t GetDrawPosition() const { return nDrawPosition; }
  int32_t GetDrawnCount() const { return nDrawnCount; }
  int32_t GetReplacementCount() const { return nReplacementCount; }
  int32_t GetWinner() const { return nWinner; }
  int32_t GetWinnerCount() const { return nWinnerCount; }
  int32_t GetWinningTile() const { return nWinningTile; }
  int32_t GetDiscarder() const { return nDiscarder; }
  int32_t GetBankerRun() const { return nBankerRun; }
  int32_t GetDraws(int32_t chair) const { return InChairs(chair) ? nDraws[chair] : 0; }
  int32_t GetClaimCount(MeldKind kind, int32_t source, int32_t claimer) const;

 protected:
  using Counters = CMJTable::Counters;
  // Chairs the mahjong arrays hold.
  int32_t MJChairs() const { return std::min(Chairs(), kMJChairs); }
  // The guard for every array sized by kMJChairs. It also refuses chairs the table does not have:
  // with two chairs, index 3 fails even though the arrays could hold it.
  bool InChairs(int32_t chair) const { return chair >= 0 && chair < MJChairs(); }
  bool OnDiscard(int32_t claimer, int32_t source, int32_t tile) const;
  bool OnOwnTurn(int32_t claimer, int32_t source, int32_t tile) const;
  bool JokerThrowLocked() const;
  bool ClaimWindowOpen(uint32_t since) const;
  Counters HandCopy(int32_t chair, int32_t tile, int32_t mode) const;
  void RemoveFromThrown(int32_t source, int32_t tile);
  void LoseIds(int32_t chair, std::span<const int32_t> ids);
  bool ValidClaimIds(std::span<const int32_t> ids) const;
  int32_t CollectWinnersFor(int32_t discarder, int32_t tile, int32_t mode, int32_t skip);
  int32_t CountDetailTiles(const MJHuDetail* detail, int32_t face, std::span<int32_t, 5> counts) const;
  bool DetailFirstIsMarker(const MJHuDetail* detail) const;
  int32_t HandJokers(int32_t chair, int32_t tile, int32_t mode) const;

  // In seconds. IsTurnTimeUp2 allows two more before it reports the time as up.
  int32_t nClaimSeconds;
  int32_t nValue100;
  uint32_t dwHuCheckFlags;
  uint32_t dwHuCheckFlags2;
  int32_t nSpareWords[2] = {0, 0};
  // Worked out anew by each StartRound; Reset does not touch it.
  int32_t nAnyChairValue1 = 0;
  // Starts at 1, since the present round counts as the banker's first. It survives a partial reset
  // and goes back to 1 when the bank moves.
  int32_t nBankerRun = 1;
  int32_t nJokerId2 = -1;
  // Tiles taken in ordinary order: the deal, the draws and the skipped tiles. Replacements are
  // counted apart in nReplacementCount, and the wall is exhausted when the two together reach
  // nTileCount.
  int32_t nDrawnCount = 0;
  int32_t nReplacementCount = 0;
  // Index of the next ordinary draw. Every step goes through WrapPosition, because the wall is
  // treated as a ring and the break can lie anywhere in it.
  int32_t nDrawPosition = 0;
  std::array<int32_t, kMJChairs> nClaimOptions{};
  // ThrowCards only adds bits here and does not clear those already set, so the clearing has to
  // happen before a throw.
  std::array<int32_t, kMJChairs> nClaimFlags{};
  int32_t nSpecialTile = -1;
  int32_t nSpecialChair = -1;
  int32_t nSpecialSource = -1;
  // Counts every joker a chair throws in the round, whether or not the lock rule is on, and does
  // not go back when the tracking ends.
  std::array<int32_t, kMJChairs> nJokerThrows{};
  // Changes together with nTrackedCount: -1 goes with a count of 0, and a chair with a count of at
  // least 1. Both are used only under MJ_RULE_JOKER_THROW_LOCK.
  int32_t nTrackedChair = -1;
  int32_t nTrackedCount = 0;
  // Set to 0 by a throw and by an ordinary draw. A replacement draw leaves it standing, so the
  // state after a gang lasts while the extra tile is in play.
  int32_t nAfterGangCount = 0;
  uint32_t dwSpecialStamp = 0;
  // Indexed by chair first and then by kind, the other way round from nClaimCounts, which starts
  // with the kind.
  std::array<std::array<MeldList, kMeldKinds>, kMJChairs> melds_;
  // In order of throwing, with the newest tile at the back.
  std::array<IdList, kMJChairs> thrown_;
  std::array<IdList, kMJChairs> flowers_;
  // Pengs, chis and exposed gangs a chair claimed from each source.
  std::array<std::array<std::array<int32_t, kMJChairs>, kMJChairs>, 3> nClaimCounts{};
  // Counts replacement draws as well as ordinary ones, and also a draw that stopped at the joker
  // position. The tiles of the deal are not included.
  std::array<int32_t, kMJChairs> nDraws{};
  // A value above zero marks a win. CalcNextBanker relies on that to decide whether the banker
  // keeps the bank.
  std::array<int32_t, kMJChairs> nHuValues{};
  std::array<MJHuDetail, kMJChairs> huDetails_{};
  int32_t nDiscarder = -1;
  int32_t nWinner = -1;
  // Stands in for the winner count when CalcNextBanker gets a record too short to hold one.
  int32_t nWinnerCount = 0;
  int32_t nWinningTile = -1;

 private:
  // The first `held` ids of the request, then its tile, as a meld of `kind`.
  void PushMeld(const MJClaimRequest& request, MeldKind kind, int32_t held);
  // Pong, chow and exposed gang alike: the `held` ids and the thrown tile
  // become a meld of `kind`, and the claimer's turn opens.
  void MeldThrownTile(const MJClaimRequest& request, MeldKind kind, int32_t held,
                      int32_t held_state, int32_t thrown_state);
  // Concealed and added gang alike, once the tile states are set: the meld,
  // the tile and `held` ids leave the hand, and the turn goes on.
  void MeldOwnGang(const MJClaimRequest& request, MeldKind kind, int32_t held);

  // True only between the first GetStartChair call that updates the run and the end of
  // InitRoundState, or the start of the next one if the call came from outside.
  bool bankerRunCounted_ = false;
};
