// HuTypeTable: the game's twelve scoring items with their names and
// multipliers, as the rules read them and the result screens print them.
#pragma once

#include <array>
#include <cstdint>

#include "game/rules/wire_record.h"

inline constexpr int32_t kHuTypeCount = 12;
inline constexpr int32_t kHuTypeNameBytes = 32;

struct HuTypeEntry {
  uint32_t id;
  const char* name;  // GBK
  uint32_t multiplier;
};

extern const std::array<HuTypeEntry, kHuTypeCount> kHuTypes;

// The multiplier of item `id`; 0 for an id outside the table.
uint32_t HuTypeMultiplier(int32_t id);

// The table as its wire bytes: twelve rows of {id, 32 bytes of name,
// multiplier}.
class HuTypeTable : public game_wire::WireRecord<kHuTypeCount * (8 + kHuTypeNameBytes)> {
 public:
  static constexpr size_t kRowBytes = 8 + kHuTypeNameBytes;
  HuTypeTable();
  uint32_t Id(int32_t row) const { return uint32_t(Row(row, 0)); }
  uint32_t Multiplier(int32_t row) const { return uint32_t(Row(row, 4 + kHuTypeNameBytes)); }
  // The row's name up to its terminating zero (empty outside the table).
  std::string_view Name(int32_t row) const;

 private:
  int32_t Row(int32_t row, size_t at) const {
    return row >= 0 && row < kHuTypeCount ? I32(kRowBytes * size_t(row) + at) : 0;
  }
};
