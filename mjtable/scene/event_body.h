// The body of a server game event as the scene reads it: little-endian
// 32-bit words by number, and the checks every event makes before a value
// indexes a record.
#pragma once

#include <cstdint>
#include <span>

#include "mjtable/scene/tile_record.h"
#include "platform/core/le_bytes.h"

class MJEventBody {
 public:
  explicit MJEventBody(std::span<const uint8_t> body) : body_(body) {}
  // The body holds at least `words` words.
  bool Holds(size_t words) const { return body_.size() / 4 >= words; }
  // Word n; 0 past the end (callers check Holds first).
  int32_t Word(size_t n) const { return int32_t(LoadLe32(body_, 4 * n)); }
  std::span<const uint8_t> Bytes() const { return body_; }

 private:
  std::span<const uint8_t> body_;
};

// A real tile's code (not the unknown face, not an empty entry).
inline constexpr bool IsTileCode(int32_t code) { return code >= 0 && code < kMJTileCodeCount; }
