// The mahjong part of the table snapshot.
#include <algorithm>

#include "mjrules/table/mj_table.h"

int32_t CMJTable::GetTableInfoSize() const { return kMJTableInfoWords * 4; }

int32_t CMJTable::FillTableInfo(Record record, int32_t chair, int32_t hide) {
  if (!Fits(record, kMJTableInfoWords)) return 0;
  std::fill(record.begin(), record.begin() + kMJTableInfoWords, 0);
  CGameTable::FillTableInfo(record, chair, hide);
  record[111] = nTileCount;
  record[112] = nCopiesPerTile;
  record[113] = nTileSetValue;
  record[114] = nReservedCount;
  record[115] = nIndexCount;
  record[116] = nIndexBase;
  record[117] = nIndexCount2;
  std::copy(nOptionBlock.begin(), nOptionBlock.end(), record.begin() + 118);
  record[134] = nThrowSeconds;
  record[135] = nOptionA;
  record[136] = nOptionB;
  record[137] = nBidLimit;
  record[138] = nBidFloor;
  record[139] = nBidStartAmount;
  record[140] = nStartChair;
  record[141] = nSecondStartChair;
  // Only the banker sees the tiles kept out of the deal.
  for (int32_t i = 0; i < kReservedIds; ++i)
    record[142 + i] = chair == nBanker ? nReservedIds[i] : -1;
  std::fill(record.begin() + 174, record.begin() + 686, -1);
  if (IsValidChair(chair) && !hide)
    CollectHandIds(chair, record.subspan(174 + kTileCounters * chair, kTileCounters));
  record[686] = nBidCount;
  for (int32_t i = 0; i < kMaxBids; ++i) {
    const MJBid& b = bids_[i];
    auto w = record.subspan(687 + 7 * i, 7);
    w[0] = b.nChair;
    w[1] = b.nPass;
    w[2] = b.nAmount;
    std::copy(b.nSpare, b.nSpare + 4, w.begin() + 3);
  }
  record[911] = nBidAmount;
  record[912] = nBreakPosition;
  record[913] = nJokerPosition;
  record[914] = nJokerId;
  record[915] = nScoreTotal;
  for (int32_t c = 0; c < kMaxTableChairs; ++c)
    std::copy(nCounters2[c].begin(), nCounters2[c].end(), record.begin() + 916 + kTileCounters * c);
  std::copy(nChairWords.begin(), nChairWords.end(), record.begin() + 1428);
  record[1436] = nLastWord;
  return 1;
}
