// CMJTable: the first mahjong layer of the table model: the wall, the deal
// from the break position, the joker, per-chair tile counters and the
// queries between tile ids, wall positions and tile indexes.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "mjrules/table/game_table.h"

// These sizes are built into the snapshot offsets below: the reserved list takes words 142 to 173
// and the option block 118 to 133.
inline constexpr int32_t kReservedIds = 32;
inline constexpr int32_t kMaxBids = 32;
inline constexpr int32_t kOptionBlock = 16;
// Word offsets of the mahjong part of the table snapshot
// (CMJTable::FillTableInfo), after the base table's words.
namespace TableWord {
// Offsets are plain numbers, not sums of the sizes, so widening one field means renumbering each
// one after it.
inline constexpr int32_t kTileCount = 111;
inline constexpr int32_t kCopiesPerTile = 112;
inline constexpr int32_t kTileSetValue = 113;
inline constexpr int32_t kReservedCount = 114;
inline constexpr int32_t kIndexCount = 115;
inline constexpr int32_t kIndexBase = 116;
inline constexpr int32_t kIndexCount2 = 117;
inline constexpr int32_t kOptionValues = 118;  // the option block
inline constexpr int32_t kThrowSeconds = 134;
inline constexpr int32_t kOptionA = 135;
inline constexpr int32_t kOptionB = 136;
inline constexpr int32_t kBidLimit = 137;
inline constexpr int32_t kBidFloor = 138;
inline constexpr int32_t kBidStartAmount = 139;
inline constexpr int32_t kStartChair = 140;
inline constexpr int32_t kSecondStartChair = 141;
inline constexpr int32_t kReservedList = 142;
// Ends at word 685, giving 512 words for all chairs together.
inline constexpr int32_t kHandIds = 174;  // kTileCounters per chair
inline constexpr int32_t kBidCount = 686;
// Room for 32 bids of 7 words is 224 words, and 687 + 224 = 911 is where the next field starts.
inline constexpr int32_t kBids = 687;     // kBidWords per bid
inline constexpr int32_t kBidAmount = 911;
inline constexpr int32_t kBreakPosition = 912;
inline constexpr int32_t kJokerPosition = 913;
inline constexpr int32_t kJokerId = 914;
inline constexpr int32_t kScoreTotal = 915;
inline constexpr int32_t kCounters2 = 916;  // kTileCounters per chair
inline constexpr int32_t kChairWords = 1428;
inline constexpr int32_t kLastWord = 1436;
}  // namespace TableWord
// AddBid fills chair, pass mark and amount; the remaining words of a bid start at zero.
inline constexpr int32_t kBidWords = 7;
// Snapshot words of the mahjong part; the complete model's follow.
inline constexpr int32_t kMJTableInfoWords = 1441;

// Game-specific layers change behaviour through the virtual methods. GetTileShape and GetTileValue
// matter most, since counters, joker matching and scoring all build on them.
class CMJTable : public CGameTable {
 public:
  using Counters = std::array<int32_t, kTileCounters>;
  using Ids64 = std::span<int32_t, kThrowIds>;

  // The option block is copied during construction, so the caller need not keep it alive
  // afterwards.
  CMJTable(int32_t tableNo, int32_t baseValue, int32_t levelFactor, int32_t chairCount,
           uint32_t ruleFlags, int32_t option, int32_t requestLimit, int32_t tileCount,
           int32_t copiesPerTile, int32_t tileSetValue, int32_t reservedCount, int32_t indexCount,
           int32_t indexBase, int32_t indexCount2, const int32_t* optionBlock, int32_t throwSeconds,
           int32_t optionA, int32_t optionB, int32_t bidLimit, int32_t bidFloor,
           int32_t bidStartAmount);
  ~CMJTable() override;

  // The folder of test.ini; empty means the program's folder.
  void SetTestIniFolder(std::string folder) { testIniFolder_ = std::move(folder); }
  // Where the model's log lines go (standard error by default).
  void SetLogSink(std::function<void(const std::string&)> sink) { log_ = std::move(sink); }

  void Reset(int32_t full) override;
  int32_t SetupRound() override;
  int32_t InitRoundState(PrevRecord prev) override;
  int32_t GetTableInfoSize() const override;
  int32_t FillTableInfo(Record record, int32_t chair, int32_t hide) override;
  int32_t GetEndInfoSize() const override;
  int32_t GetFirstRoundMark(PrevRecord prev) override;

  // The default leaves the request untouched and returns 1.
  virtual int32_t MakeAutoThrow(MJThrowRequest& request);
  virtual int32_t AssignBankerGroups();
  virtual int32_t CalcBreakPosition();
  virtual int32_t CalcJokerPosition();
  virtual int32_t GetJokerTile();
  virtual int32_t GetBanker();
  virtual int32_t GetBankerOf(PrevRecord prev);
  virtual int32_t IsStatus200Clear() const;
  virtual int32_t FindNextHolder(int32_t chair) const;
  virtual int32_t ShuffleWall();
  virtual int32_t BuildWall(std::span<const int32_t> ids);
  virtual int32_t LoadTestDeal(std::vector<int32_t>& ids);
  virtual int32_t TestIniInt(const char* key, int32_t* value);
  virtual int32_t GetDealCount() const;
  virtual int32_t DealHands();
  virtual int32_t CheckWall() const;
  virtual int32_t FindWallIndex(int32_t id) const;
  virtual int32_t GetWallTileId(int32_t position) const;
  virtual int32_t CountHandTiles(int32_t chair) const;
  virtual int32_t IsHeldBy(int32_t chair, int32_t id) const;
  virtual int32_t HasTiles64(int32_t chair, std::span<const int32_t> ids) const;
  virtual int32_t HasTiles(int32_t chair, std::span<const int32_t> ids) const;
  virtual int32_t CollectHandIds(int32_t chair, std::span<int32_t> out) const;
  virtual int32_t GetFirstHandTile(int32_t chair) const;
  virtual int32_t GetTileOwner(int32_t id) const;
  virtual int32_t GetTileState(int32_t id) const;
  virtual int32_t SetTileState(int32_t id, int32_t state);
  virtual int32_t SetTileOwner(int32_t id, int32_t chair);
  virtual int32_t MoveTileToChair(int32_t id, int32_t chair);
  virtual int32_t ThrowCards(int32_t chair, std::span<const int32_t> ids);
  virtual int32_t RemoveTileCountById(int32_t chair, int32_t id);
  virtual int32_t AddTileCountById(int32_t chair, int32_t id);
  virtual int32_t RemoveTileCount(int32_t chair, int32_t position);
  virtual int32_t AddTileCount(int32_t chair, int32_t position);
  virtual int32_t IsJokerTile(int32_t id) const;
  virtual int32_t CountIds(std::span<const int32_t> ids, std::span<int32_t> counters) const;
  virtual int32_t SortIdsByIndex(std::span<const int32_t> marks, std::span<const int32_t> ids,
                                 std::span<int32_t> out) const;
  virtual int32_t TakeIdsForCounts(std::span<const int32_t> counts, Ids64 out, int32_t chair) const;
  // Marks the tile it finds as taken in the copy, so repeated calls with the same copy give
  // different tiles.
  virtual int32_t TakeIdOfIndex(std::vector<MJWallTile>& copy, int32_t chair, int32_t index) const;
  virtual int32_t FindIdByIndex(int32_t index) const;
  virtual int32_t GetIndexOfId(int32_t id) const;
  virtual int32_t CountNonZero(std::span<const int32_t> counters) const;
  virtual int32_t CountNonZero2(std::span<const int32_t> counters) const;
  virtual int32_t SumCounts(std::span<const int32_t> counters) const;
  virtual int32_t SumCounts2(std::span<const int32_t> counters) const;
  virtual int32_t FirstNonZero(std::span<const int32_t> counters) const;
  virtual int32_t FirstNonZero2(std::span<const int32_t> counters) const;
  virtual int32_t GetTileShape(int32_t id) const;
  virtual int32_t GetTileValue(int32_t id) const;
  // The hooks do nothing here but return a constant: -1 for this one, 1 for TileHookA, TileHookB,
  // TileHookC and BidHook, and 0 for ScoreHookA and ScoreHookB.
  virtual int32_t TileHookMinus1(int32_t a, int32_t b);
  virtual int32_t SameMaskedBits(uint32_t a, uint32_t b, uint32_t mask) const;
  virtual int32_t TileHookA(int32_t a, int32_t b, int32_t c);
  virtual uint32_t AfterThrowStatus();
  virtual int32_t PassTurn();
  virtual int32_t TileHookB(int32_t a, int32_t b, int32_t c);
  virtual int32_t TileHookC();
  virtual int32_t CountScore(int32_t chair, std::span<const int32_t> ids, int32_t x) const;
  virtual int32_t ScoreHookA(int32_t a, int32_t b, int32_t c);
  virtual int32_t AddScore(int32_t chair, std::span<const int32_t> ids, int32_t x);
  virtual int32_t ScoreHookB(int32_t a, int32_t b, int32_t c);
  virtual int32_t TileScore(int32_t id) const;
  virtual int32_t ClearRoundFlags(int32_t a, int32_t b, int32_t c);
  // The done pointer may be null. A refused bid returns 0 and reports bidding as not finished.
  virtual int32_t AddBid(const MJClaimRequest& request, int32_t* done);
  virtual int32_t FinishBids();
  virtual int32_t BidHook(int32_t a);
  virtual int32_t IsTurnTimeUp(int32_t chair) const;
  virtual int32_t ValidateThrow(int32_t chair, std::span<const int32_t> requestIds, int32_t a,
                                int32_t b, Ids64 out);

  // Read access for callers and tests.
  const std::vector<MJWallTile>& GetWall() const { return wall_; }
  // The reference shows the live counters, so later deals, moves and throws change what it reads.
  const Counters& GetCounters(int32_t chair) const;
  int32_t GetBreakPosition() const { return nBreakPosition; }
  int32_t GetJokerPosition() const { return nJokerPosition; }
  int32_t GetJokerId() const { return nJokerId; }
  // Gives the stored chair, which is -1 until a round has been set up.
  int32_t GetStartChairValue() const { return nStartChair; }
  int32_t GetBidAmount() const { return nBidAmount; }

 protected:
  // Index of a wall record's tile, -1 when it has no counter.
  int32_t CounterIndexAt(int32_t position) const;
  int32_t WrapPosition(int32_t position) const;
  std::string TestIniPath() const;
  // A preset deal from test.ini: true with a whole permutation of the wall's
  // ids; a malformed one is logged and refused.
  bool LoadPresetDeal(std::vector<int32_t>& ids);
  void Log(const std::string& line) const;

  // At least 1, so it can serve as a divisor; once BuildWall has run, it equals the number of wall
  // records.
  int32_t nTileCount;
  int32_t nCopiesPerTile;
  int32_t nTileSetValue;
  int32_t nReservedCount;
  // Limits how far counter scans go; it may be smaller than the counter arrays but never larger.
  int32_t nIndexCount;
  // Distance between the first indexes of neighbouring shapes, at least 1 because indexes are
  // divided by it.
  int32_t nIndexBase;
  // A second scan limit, used by the counter helpers whose names end in 2.
  int32_t nIndexCount2;
  std::array<int32_t, kOptionBlock> nOptionBlock{};
  int32_t nThrowSeconds;
  // Stands before nOptionA, and the constructor's initialiser list keeps that order because
  // members are initialised as declared.
  int32_t nOptionB;
  int32_t nOptionA;
  // A bid at or above this ends the bidding at once when the highest bid wins.
  int32_t nBidLimit;
  // The counterpart for lowest-bid rules: a bid at or below this ends the bidding at once.
  int32_t nBidFloor;
  int32_t nBidStartAmount;
  // While this is -1, DealHands starts with chair 0.
  int32_t nStartChair = -1;
  int32_t nSecondStartChair = -1;
  // Empty after Reset until BuildWall fills it. Tiles are not removed or reordered during play;
  // only their state and owner change.
  std::vector<MJWallTile> wall_;
  // Held tiles per chair and index. They must agree with the owners and held states in wall_,
  // since hand counts read only these.
  std::array<Counters, kMaxTableChairs> nTileCounters{};
  // Only the first nReservedCount entries are filled by the deal; the rest stay 0, which can also
  // be a real id.
  std::array<int32_t, kReservedIds> nReservedIds{};
  // Counts passes as well as real bids, which is how AddBid notices that enough chairs have
  // spoken.
  int32_t nBidCount = 0;
  std::array<MJBid, kMaxBids> bids_{};
  // Holds the start amount until a winning bid replaces it, so it also serves as the mark that
  // bids must reach.
  int32_t nBidAmount = 0;
  int32_t nBreakPosition = 0;
  // A wall position, not an id; -1 means no joker has been chosen.
  int32_t nJokerPosition = -1;
  int32_t nJokerId = -1;
  int32_t nScoreTotal = 0;
  std::array<Counters, kMaxTableChairs> nCounters2{};
  PerChair nChairWords{};
  // Time of the last ThrowCards call, set even when the call held only empty slots, and 0 after
  // Reset.
  uint32_t dwThrowStamp = 0;
  int32_t nLastWord = 0;

 private:
  std::string testIniFolder_;
  std::function<void(const std::string&)> log_;
};
