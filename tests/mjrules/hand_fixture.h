// Hands for the rules tests: written as "123m 456p 789s 1155z" (m, p, s the
// three suits, z the seven honours), turned into 64 counters or tile ids;
// and the game's tile callbacks, installed for the length of a test.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "mjrules/mjrules.h"

namespace mjtest {

using Counts = std::array<int32_t, MJ_COUNTER_COUNT>;

// The game's rule flags and its hu-check flags (its special-hands word).
constexpr DWORD kGameFlags = 0x80003001;
constexpr DWORD kGameSpecial = 0x3007;

// The game's shape and value callbacks forward to the library's coding.
inline int32_t GameShape(int32_t id, DWORD) { return MJ_GetShape(id); }
inline int32_t GameValue(int32_t id, DWORD) { return MJ_GetValue(id); }

// Installs the game's six callbacks; the defaults come back afterwards.
class GameCallbacks {
 public:
  GameCallbacks() {
    MJ_InstallTileCallbacks(&GameShape, &GameValue, &MJ_IsFlowerIndex, &MJ_IsHonorIndex,
                            &MJ_IsJoker, &MJ_DefaultSubstituteIndex);
  }
  ~GameCallbacks() { MJ_InstallTileCallbacks(MJ_DefaultTileCallbacks()); }
  GameCallbacks(const GameCallbacks&) = delete;
  GameCallbacks& operator=(const GameCallbacks&) = delete;
};

// Tile index of suit letter and digit.
inline int32_t IndexOf(char suit, int digit) {
  switch (suit) {
    case 'm': return digit;
    case 'p': return 10 + digit;
    case 's': return 20 + digit;
    case 'z': return 30 + digit;
    case 'f': return 40 + digit;
    default: throw std::invalid_argument("bad suit letter");
  }
}

// The indexes of a hand text, in order.
inline std::vector<int32_t> Indexes(std::string_view text) {
  std::vector<int32_t> digits, out;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      digits.push_back(ch - '0');
    } else if (ch != ' ') {
      for (int32_t d : digits) out.push_back(IndexOf(ch, d));
      digits.clear();
    }
  }
  if (!digits.empty()) throw std::invalid_argument("digits without a suit letter");
  return out;
}

inline Counts Hand(std::string_view text) {
  Counts c{};
  for (int32_t index : Indexes(text)) ++c[static_cast<size_t>(index)];
  return c;
}

// The id of copy `copy` (0-3) of an index, in the default coding.
inline int32_t Id(int32_t index, int32_t copy = 0) {
  const int32_t shape = index / 10, value = index % 10;
  if (shape < 3) return shape * 36 + copy * 9 + value - 1;
  if (shape == 3) return 108 + copy * 7 + value - 1;
  return 135 + value;
}

// Ids of a hand text, each face's copies numbered in order.
inline std::vector<int32_t> Ids(std::string_view text) {
  std::array<int32_t, MJ_COUNTER_COUNT> seen{};
  std::vector<int32_t> ids;
  for (int32_t index : Indexes(text)) ids.push_back(Id(index, seen[static_cast<size_t>(index)]++));
  return ids;
}

inline int32_t Tile(std::string_view text) { return Id(Indexes(text).at(0)); }

}  // namespace mjtest
