/*
 * Finds melds, discards and scores in the fixed layouts of the snapshot and the hand result by
 * computing byte offsets. The meld and score readers check their indexes first and answer -1s or
 * zeros for one out of range, as an offset computed from it could land in another field.
 */
#include "game/rules/game_records.h"

namespace {
constexpr size_t kMeldBytes = 28;
constexpr int32_t kMeldsPerList = 6;
// Snapshot: five meld kinds of 4 x 6 melds and 4 counts, then discards and
// flowers of 4 x 36 ids and 4 counts, from byte 196.
constexpr size_t kSnapshotMelds = 196;
// (4 x 6 x 7 + 4) x 4 = 688 bytes a kind, its four counts last. The discards therefore start at
// 196 + 5 x 688 = 3636, where CQorvGameInfo also writes them.
constexpr size_t kKindBytes = (kMJChairs * kMeldsPerList * 7 + kMJChairs) * 4;
constexpr size_t kSnapshotDiscards = kSnapshotMelds + 5 * kKindBytes;
constexpr int32_t kDiscardsPerChair = 36;
}  // namespace

MeldEntry TableSnapshotRecord::Meld(int32_t kind, int32_t chair, int32_t i) const {
  MeldEntry m{{-1, -1, -1, -1}, -1};
  if (kind < 0 || kind > kPnGangs || chair < 0 || chair >= kMJChairs || i < 0 || i >= kMeldsPerList)
    return m;
  const size_t at = kSnapshotMelds + kKindBytes * size_t(kind) + kMeldBytes * size_t(chair * kMeldsPerList + i);
  for (int32_t k = 0; k < 4; ++k) m.ids[k] = I32(at + 4 * size_t(k));
  m.source = I32(at + 16);
  return m;
}

int32_t TableSnapshotRecord::MeldCount(int32_t kind, int32_t chair) const {
  if (kind < 0 || kind > kPnGangs) return 0;
  return Entry(kSnapshotMelds + kKindBytes * size_t(kind) + kMeldBytes * kMJChairs * kMeldsPerList,
               chair, kMJChairs);
}

int32_t TableSnapshotRecord::Discard(int32_t chair, int32_t i) const {
  if (chair < 0 || chair >= kMJChairs) return -1;
  return Entry(kSnapshotDiscards + 4 * size_t(kDiscardsPerChair * chair), i, kDiscardsPerChair, -1);
}

int32_t TableSnapshotRecord::DiscardCount(int32_t chair) const {
  return Entry(kSnapshotDiscards + 4 * size_t(kDiscardsPerChair * kMJChairs), chair, kMJChairs);
}

ScoreTriple HandResultRecord::Triple(int32_t chair, int32_t item) const {
  if (chair < 0 || chair >= kMJChairs || item < 0 || item >= 12) return {0, 0, 0};
  // Twelve triples of three words make 36 words a chair: chair 1, item 2 is at 1620 + 4 x 42 =
  // 1788.
  const size_t at = 1620 + 4 * size_t(36 * chair + 3 * item);
  return {I32(at), I32(at + 4), I32(at + 8)};
}

MeldEntry HandResultRecord::WinnerMeld(int32_t kind, int32_t i) const {
  MeldEntry m{{-1, -1, -1, -1}, -1};
  if (kind < 0 || kind > 4 || i < 0 || i >= kMeldsPerList) return m;
  // A kind takes 6 x 28 bytes of melds and a 4-byte count, 172 in all; the fifth ends at 3060,
  // where the winner's hand begins.
  const size_t at = 2200 + 172 * size_t(kind) + kMeldBytes * size_t(i);
  for (int32_t k = 0; k < 4; ++k) m.ids[k] = I32(at + 4 * size_t(k));
  m.source = I32(at + 16);
  return m;
}

int32_t HandResultRecord::WinnerMeldCount(int32_t kind) const {
  if (kind < 0 || kind > 4) return 0;
  return I32(2200 + 172 * size_t(kind) + 168);
}
