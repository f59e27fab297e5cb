/*
 * Stores glyphs and character advances by 64-bit key, each cache under its own mutex. Find marks a
 * glyph as used, Keep adds its cost and calls Sweep once the total passes the budget, and Sweep
 * uses up those marks to choose what goes. Sweep does not lock, so its caller must hold the lock.
 */
#include "platform/gdi/glyph_cache.h"

namespace gdi {

std::shared_ptr<const Glyph> GlyphCache::Find(uint64_t key) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  it->second.used = true;
  return it->second.glyph;
}


std::shared_ptr<const Glyph> GlyphCache::Keep(uint64_t key, std::shared_ptr<const Glyph> glyph) {
  std::lock_guard<std::mutex> hold(lock_);
  auto [it, added] = entries_.try_emplace(key);
  Entry& e = it->second;
  e.used = true;
  // The first glyph stored under a key stays, so its cost is counted once.
  if (!added) return e.glyph;
  e.cost = CostOf(*glyph);
  e.glyph = std::move(glyph);
  bytes_ += e.cost;
  // Copied before Sweep, whose second pass may erase this very entry and leave `e` dangling.
  std::shared_ptr<const Glyph> kept = e.glyph;
  if (bytes_ > budget_) Sweep();
  return kept;
}

size_t GlyphCache::bytes() {
  std::lock_guard<std::mutex> hold(lock_);
  return bytes_;
}

// A clock sweep: glyphs asked for since the last sweep get another round,
// the others go; a second pass takes what it must when every glyph was in
// use.
void GlyphCache::Sweep() {
  // Going below the budget leaves room before the next sweep: 1000 gives 750.
  const size_t target = budget_ / 4 * 3;
  for (int pass = 0; pass < 2 && bytes_ > target; ++pass) {
    for (auto it = entries_.begin(); it != entries_.end() && bytes_ > target;) {
      if (it->second.used) {
        it->second.used = false;
        ++it;
        continue;
      }
      bytes_ -= it->second.cost;
      it = entries_.erase(it);
    }
  }
}

bool AdvanceCache::Find(uint64_t key, int* advance) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = advances_.find(key);
  if (it == advances_.end()) return false;
  *advance = it->second;
  return true;
}

void AdvanceCache::Keep(uint64_t key, int advance) {
  std::lock_guard<std::mutex> hold(lock_);
  if (advances_.size() >= most_) advances_.clear();
  advances_.emplace(key, advance);
}

}  // namespace gdi
