#include "platform/gdi/glyph_cache.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<const gdi::Glyph> GlyphOf(size_t bytes, uint8_t ink) {
  auto g = std::make_shared<gdi::Glyph>();
  g->coverage.assign(bytes, ink);
  return g;
}

// Glyphs asked for again stay; the others make room; a glyph still held
// by whoever draws it stays whole after the cache lets it go.
TEST(GlyphCache, KeepsItsBudgetAndTheGlyphsInUse) {
  const size_t cost = gdi::GlyphCache::CostOf(*GlyphOf(1000, 0));
  gdi::GlyphCache cache(cost * 10);
  const auto held = cache.Keep(0, GlyphOf(1000, 7));
  for (uint64_t key = 1; key <= 100; ++key) {
    cache.Keep(key, GlyphOf(1000, uint8_t(key)));
    ASSERT_NE(cache.Find(1), nullptr) << key;  // drawn with every new one
    EXPECT_LE(cache.bytes(), cache.budget());
  }
  EXPECT_EQ(cache.Find(0), nullptr);
  EXPECT_EQ(cache.Find(2), nullptr);
  EXPECT_EQ(held->coverage, std::vector<uint8_t>(1000, 7));
}

TEST(GlyphCache, AGlyphRenderedTwiceKeepsTheFirst) {
  gdi::GlyphCache cache(1 << 20);
  const auto first = cache.Keep(5, GlyphOf(10, 1));
  const auto second = cache.Keep(5, GlyphOf(10, 2));
  EXPECT_EQ(first, second);
  EXPECT_EQ(cache.bytes(), gdi::GlyphCache::CostOf(*first));
}

}  // namespace
