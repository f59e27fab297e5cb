// The mahjong part of the table snapshot.
#include <algorithm>

#include "mjrules/table/mj_table.h"

int32_t CMJTable::GetTableInfoSize() const { return kMJTableInfoWords * 4; }

// A record that is too short gives 0 and is left alone. The clearing comes before the base call so
// that the words the base class writes survive.
int32_t CMJTable::FillTableInfo(Record record, int32_t chair, int32_t hide) {
  using namespace TableWord;
  if (!Fits(record, kMJTableInfoWords)) return 0;
  std::fill(record.begin(), record.begin() + kMJTableInfoWords, 0);
  CGameTable::FillTableInfo(record, chair, hide);
  record[kTileCount] = nTileCount;
  record[kCopiesPerTile] = nCopiesPerTile;
  record[kTileSetValue] = nTileSetValue;
  record[kReservedCount] = nReservedCount;
  record[kIndexCount] = nIndexCount;
  record[kIndexBase] = nIndexBase;
  record[kIndexCount2] = nIndexCount2;
  std::copy(nOptionBlock.begin(), nOptionBlock.end(), record.begin() + kOptionValues);
  record[kThrowSeconds] = nThrowSeconds;
  record[kOptionA] = nOptionA;
  record[kOptionB] = nOptionB;
  record[kBidLimit] = nBidLimit;
  record[kBidFloor] = nBidFloor;
  record[kBidStartAmount] = nBidStartAmount;
  record[kStartChair] = nStartChair;
  record[kSecondStartChair] = nSecondStartChair;
  // Only the banker sees the tiles kept out of the deal.
  for (int32_t i = 0; i < kReservedIds; ++i)
    record[kReservedList + i] = chair == nBanker ? nReservedIds[i] : -1;
  // Each chair owns a row of 64 words, so chair 2 starts 128 words into the block. All rows start
  // as -1 and only the viewer's own row is then filled; an invalid chair or a non-zero hide leaves
  // every row at -1.
  auto hands = record.subspan(kHandIds, kMaxTableChairs * kTileCounters);
  std::fill(hands.begin(), hands.end(), -1);
  if (IsValidChair(chair) && !hide) CollectHandIds(chair, hands.subspan(kTileCounters * chair, kTileCounters));
  record[kBidCount] = nBidCount;
  // All bid slots are copied whatever nBidCount says, which keeps the later words at fixed places.
  // One bid takes seven words: chair, pass, amount and four spares.
  for (int32_t i = 0; i < kMaxBids; ++i) {
    const MJBid& b = bids_[i];
    auto w = record.subspan(kBids + kBidWords * i, kBidWords);
    w[0] = b.nChair;
    w[1] = b.nPass;
    w[2] = b.nAmount;
    std::copy(b.nSpare, b.nSpare + 4, w.begin() + 3);
  }
  record[kBidAmount] = nBidAmount;
  record[kBreakPosition] = nBreakPosition;
  record[kJokerPosition] = nJokerPosition;
  record[kJokerId] = nJokerId;
  record[kScoreTotal] = nScoreTotal;
  // Rows are kTileCounters words apart, so chair 3's counters start at word 192 of this block.
  for (int32_t c = 0; c < kMaxTableChairs; ++c)
    std::copy(nCounters2[c].begin(), nCounters2[c].end(), record.begin() + kCounters2 + kTileCounters * c);
  std::copy(nChairWords.begin(), nChairWords.end(), record.begin() + kChairWords);
  record[kLastWord] = nLastWord;
  return 1;
}
