/*
 * Keeps the scoring items in one constant array with two uses: a direct multiplier lookup by id,
 * and a constructor that packs the rows little-endian into the record's bytes, from which Name
 * reads the text back.
 */
#include "game/rules/hu_type_table.h"

#include <cstring>

const std::array<HuTypeEntry, kHuTypeCount> kHuTypes = {{
    {0, "基本胡牌", 1},
    {1, "无花", 2},
    {2, "靠响", 2},
    {3, "单吊", 2},
    {4, "拉杠", 2},
    {5, "天胡", 2},
    {6, "地胡", 2},
    {7, "3财", 2},
    {8, "双头子", 2},
    {9, "上把流局", 2},
    {10, "杠开", 2},
    {11, "财飘", 2},
}};

uint32_t HuTypeMultiplier(int32_t id) {
  return id >= 0 && id < kHuTypeCount ? kHuTypes[size_t(id)].multiplier : 0;
}

HuTypeTable::HuTypeTable() {
  for (int32_t row = 0; row < kHuTypeCount; ++row) {
    const HuTypeEntry& e = kHuTypes[size_t(row)];
    uint8_t* p = bytes().data() + kRowBytes * size_t(row);
    game_wire::StoreLe32(p, e.id);
    // The copy stops at 31 bytes, so it leaves the last byte of the 32-byte name field untouched.
    const size_t n = std::min(std::strlen(e.name), size_t(kHuTypeNameBytes - 1));
    std::memcpy(p + 4, e.name, n);
    game_wire::StoreLe32(p + 4 + kHuTypeNameBytes, e.multiplier);
  }
}

std::string_view HuTypeTable::Name(int32_t row) const {
  if (row < 0 || row >= kHuTypeCount) return {};
  const char* p = reinterpret_cast<const char*>(bytes().data() + kRowBytes * size_t(row) + 4);
  size_t n = 0;
  while (n < size_t(kHuTypeNameBytes) && p[n]) ++n;
  return std::string_view(p, n);
}
