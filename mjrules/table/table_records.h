// Records shared by the table models: the user at a table, a wall position,
// a claimed meld and the request records that claims and throws arrive in.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// Chairs a base table can hold; the mahjong layer keeps four.
inline constexpr int32_t kMaxTableChairs = 8;
inline constexpr int32_t kMJChairs = 4;
// Counters per chair, indexed by tile index.
inline constexpr int32_t kTileCounters = 64;

// Answers of CGameTable::StartRound.
inline constexpr int32_t kStartOk = 1;
inline constexpr int32_t kStartEmptyChair = -10010;
inline constexpr int32_t kStartTooLittleSilver = -10001;
inline constexpr int32_t kStartScoreTooLow = -10100;
inline constexpr int32_t kStartScoreTooHigh = -10200;

// Status word bits.
inline constexpr uint32_t kStatusPlaying = 0x1;
inline constexpr uint32_t kStatusBidding = 0x2;
inline constexpr uint32_t kStatusOwnTurn = 0x100;
inline constexpr uint32_t kStatus200 = 0x200;
inline constexpr uint32_t kStatusClaimsOpen = 0x400;
inline constexpr uint32_t kStatus1000 = 0x1000;
inline constexpr uint32_t kStatusRoundOver = 0x1000000;
inline constexpr uint32_t kStatusRobMnGang = 0x2000000;
inline constexpr uint32_t kStatusRobPnGang = 0x4000000;
inline constexpr uint32_t kStatusSpecial3 = 0x8000000;

// Round-end flags.
inline constexpr int32_t kEndBankerGroup = 0x1;
inline constexpr int32_t kEndDraw = 0x2;
inline constexpr int32_t kEndLost = 0x4;
inline constexpr int32_t kEndWon = 0x8;
// How the round was won (from the last winner's detail), and by more than one.
inline constexpr int32_t kEndOnDiscard = 0x1000000;
inline constexpr int32_t kEndSelfDrawn = 0x2000000;
inline constexpr int32_t kEndRobbedGang = 0x4000000;
inline constexpr int32_t kEndSeveralWinners = 0x10000000;

// Chair flags and chair states.
inline constexpr uint32_t kChairPlaysSilver = 0x4;
inline constexpr int32_t kChairReady = 0x1;
inline constexpr int32_t kChairMarked = 0x2;

// Flags of the result head.
inline constexpr int32_t kHeadNotAllSilver = 0x1;
inline constexpr int32_t kHeadThresholdReached = 0x2;

// Wall tile states.
inline constexpr int32_t kTileInWall = 0;
inline constexpr int32_t kTileHeld = 1;
inline constexpr int32_t kTileThrown = -1;
inline constexpr int32_t kTileTakenByLookup = -2;
inline constexpr int32_t kTilePeng = 10;
inline constexpr int32_t kTileGang = 12;
inline constexpr int32_t kTileChi = 14;
inline constexpr int32_t kTileFlower = 16;
inline constexpr int32_t kTileClaimedPeng = 30;
inline constexpr int32_t kTileClaimedGang = 32;
inline constexpr int32_t kTileClaimedChi = 34;
inline constexpr int32_t kTileNotInWall = -999999;

// Claim option bits.
inline constexpr int32_t kClaimPeng = 1;
inline constexpr int32_t kClaimGang = 2;
inline constexpr int32_t kClaimChi = 4;
inline constexpr int32_t kClaimHu = 8;
inline constexpr int32_t kClaimFlower = 16;
// Claim flag: the chair may claim alone.
inline constexpr int32_t kClaimAlone = 32;

// Win kinds (hu request word 6 and detail word 0).
inline constexpr int32_t kHuOnDiscard = 1;
inline constexpr int32_t kHuSelfDrawn = 2;
inline constexpr int32_t kHuRobGang = 4;

// One user at a table. Derived models may keep more; the table deletes the
// record through this class.
struct TableUser {
  virtual ~TableUser() = default;
  uint32_t dwUserId = 0;
  int32_t nWord2 = 0;
  int32_t nWord3 = 0;
  int32_t nLooker = 0;  // non-zero: watches
  int32_t nScore = 0;
  int32_t nSilver = 0;
  int32_t nLevel = 0;
  int32_t nPlayMinutes = 0;
  int32_t nWord9 = 0;   // with nValue, seeds the wall shuffle
  int32_t nValue = 0;   // answered by GetUserValue
};

// One wall position.
struct MJWallTile {
  int32_t nId = -1;
  int32_t nShape = 0;
  int32_t nValue = 0;
  int32_t nState = kTileInWall;
  int32_t nOwner = -1;
  int32_t nSpare1 = -1;
  int32_t nSpare2 = 0;
};

// One claimed meld: pengs and chis hold the two hand tiles then the claimed
// tile; gangs hold four tiles.
struct MJMeld {
  int32_t nIds[4] = {-1, -1, -1, -1};
  int32_t nSource = -1;
  int32_t nSpare1 = 0;
  int32_t nSpare2 = 0;
};

// A claim, gang, flower or win request. For a win request nIds[0] holds the
// win kind (1 discard, 2 self-drawn, 4 robbing) and nIds[1] the robbed gang's
// kind (1 exposed, 2 added).
struct MJClaimRequest {
  int32_t nHead[3] = {0, 0, 0};
  int32_t nChair = -1;
  int32_t nSource = -1;  // a flower request carries the flower here
  int32_t nTile = -1;
  int32_t nIds[3] = {-1, -1, -1};
  int32_t nOption = 0;
};

// A throw request: 64 tile ids from word 26.
inline constexpr int32_t kThrowIds = 64;
struct MJThrowRequest {
  int32_t nHead[3] = {0, 0, 0};
  int32_t nChair = -1;
  int32_t nWords4[16] = {};
  int32_t nCount = 0;
  int32_t nWords21[4] = {};
  int32_t nAuto = 0;
  int32_t nIds[kThrowIds] = {};
};
static_assert(sizeof(MJThrowRequest) == 90 * 4);

// One banker bid.
struct MJBid {
  int32_t nChair = 0;
  int32_t nPass = 0;
  int32_t nAmount = 0;
  int32_t nSpare[4] = {};
};

// Level titles by level.
using LevelTitleMap = std::map<int32_t, std::string>;
