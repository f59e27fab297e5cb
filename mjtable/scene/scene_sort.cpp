// The sort that keeps a hand's codes in descending tile index, wild tiles
// after all others and unknown faces last. Only codes move; positions and
// marks stay with their records.
#include <algorithm>
#include <map>
#include <vector>

#include "mjtable/scene/scene_base.h"

namespace {
// A sorted range never holds more records than the wall.
constexpr int kMaxSortRange = kWallRecords;
}  // namespace

int CMJSceneBase::CompareSortKeys(int32_t a, int32_t b) {
  if (a < b) return 1;
  if (a > b) return -1;
  return 0;
}

void CMJSceneBase::SortHand(MJTileRecord* records, int first, int last) {
  if (!records || first < 0 || last < first || last - first + 1 > kMaxSortRange) return;
  const bool wild_apart = GetGameInfo()->GetInfoField30() == 0;
  std::vector<int32_t> keys;
  keys.reserve(size_t(last - first + 1));
  // Every code of a key, in the order met; the first free one is taken next.
  std::map<int32_t, std::vector<int32_t>> slots;
  int32_t next_wild_key = -1;
  for (int r = first; r <= last; ++r) {
    const int32_t code = records[r].nCode;
    int32_t key = GetTileIndex(code);
    if (wild_apart && code != kMJUnknownTile && IsJokerTile(code)) key = next_wild_key--;
    keys.push_back(key);
    slots[key].push_back(code);
  }
  std::stable_sort(keys.begin(), keys.end(), [this](int32_t a, int32_t b) { return CompareSortKeys(a, b) < 0; });
  std::map<int32_t, size_t> taken;
  for (int r = first; r <= last; ++r) {
    const int32_t key = keys[size_t(r - first)];
    std::vector<int32_t>& codes = slots[key];
    size_t& next = taken[key];
    if (next < codes.size()) records[r].nCode = codes[next++];
  }
}
