// Fixed-size wire records of the game kept as their bytes; named fields are
// read and written little-endian, never by casting a struct onto the bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/le_bytes.h"

namespace game_wire {

using ::LoadLe32;
using ::StoreLe32;

template <size_t N>
class WireRecord {
 public:
  static constexpr size_t kSize = N;
  static_assert(N % 4 == 0, "records are made of 32-bit words");

  std::array<uint8_t, N>& bytes() { return bytes_; }
  const std::array<uint8_t, N>& bytes() const { return bytes_; }

  // The record's words as the table model fills them.
  std::vector<int32_t> Words() const {
    std::vector<int32_t> words(N / 4);
    for (size_t i = 0; i < words.size(); ++i) words[i] = int32_t(LoadLe32(bytes_.data() + 4 * i));
    return words;
  }
  void SetWords(std::span<const int32_t> words) {
    bytes_.fill(0);
    for (size_t i = 0; i < words.size() && i < N / 4; ++i)
      StoreLe32(bytes_.data() + 4 * i, uint32_t(words[i]));
  }
  // A record read from the wire: false (record untouched) unless exactly N bytes.
  bool Assign(std::span<const uint8_t> wire) {
    if (wire.size() != N) return false;
    std::copy(wire.begin(), wire.end(), bytes_.begin());
    return true;
  }

 protected:
  int32_t I32(size_t offset) const { return offset + 4 <= N ? int32_t(LoadLe32(bytes_.data() + offset)) : 0; }
  void SetI32(size_t offset, int32_t v) {
    if (offset + 4 <= N) StoreLe32(bytes_.data() + offset, uint32_t(v));
  }
  // Word `i` of a per-chair or per-entry array at `offset`; 0 (or -1 for
  // id lists) outside the array.
  int32_t Entry(size_t offset, int32_t i, int32_t count, int32_t outside = 0) const {
    return i >= 0 && i < count ? I32(offset + 4 * size_t(i)) : outside;
  }

 private:
  std::array<uint8_t, N> bytes_{};
};

}  // namespace game_wire
