// Rendered glyphs of every font, within a budget of bytes. A glyph handed
// out stays valid while its holder keeps it, even once the cache has let
// it go. When the budget is exceeded the cache drops the glyphs nobody
// asked for since its last sweep (then any, oldest sweep first), down to
// three quarters of the budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace gdi {

struct Glyph {
  int left = 0;    // bitmap position from the pen, x to the right
  int top = 0;     // and y upwards (FreeType's convention)
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;  // rows x width, 0..255
  int advance = 0;                // unrotated advance in pixels
};

class GlyphCache {
 public:
  explicit GlyphCache(size_t budget_bytes) : budget_(budget_bytes) {}

  // The glyph kept under `key`, or null.
  std::shared_ptr<const Glyph> Find(uint64_t key);
  // Keeps `glyph` under `key` unless one is kept there already; answers
  // the one kept.
  std::shared_ptr<const Glyph> Keep(uint64_t key, std::shared_ptr<const Glyph> glyph);

  size_t bytes();  // what the kept glyphs cost
  size_t budget() const { return budget_; }

  // A glyph's cost: its coverage and the bookkeeping around it.
  static size_t CostOf(const Glyph& g) { return sizeof(Glyph) + g.coverage.size() + kEntryOverhead; }

 private:
  static constexpr size_t kEntryOverhead = 64;
  struct Entry {
    std::shared_ptr<const Glyph> glyph;
    size_t cost = 0;
    bool used = false;  // asked for since the last sweep
  };
  void Sweep();

  const size_t budget_;
  std::mutex lock_;
  std::unordered_map<uint64_t, Entry> entries_;
  size_t bytes_ = 0;
};

// Advances of characters in their fonts, by the same keys as the glyphs:
// a few bytes each, so many more of them are kept. Once full it starts
// again from nothing; an advance costs little to read again.
class AdvanceCache {
 public:
  explicit AdvanceCache(size_t most) : most_(most) {}
  bool Find(uint64_t key, int* advance);
  void Keep(uint64_t key, int advance);

 private:
  const size_t most_;
  std::mutex lock_;
  std::unordered_map<uint64_t, int> advances_;
};

}  // namespace gdi
