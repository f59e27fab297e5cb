/*
 * Replaces global operator new and delete with malloc and free and, while an AllocationCap stands,
 * notes the largest request and throws std::bad_alloc for one above the cap, through two globals
 * that a second cap would overwrite.
 */
#include "allocation_cap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> g_cap{0};  // 0: no cap
std::atomic<size_t> g_largest{0};

void* Allocate(size_t size) {
  const size_t cap = g_cap.load(std::memory_order_relaxed);
  if (cap != 0) {
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
    // The request is noted before it is refused, so Largest() reports it too.
    if (size > cap) throw std::bad_alloc();
  }
  // malloc(0) may return null, which would read as failure.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

AllocationCap::AllocationCap(size_t bytes) {
  g_largest = 0;
  g_cap = bytes;
}
AllocationCap::~AllocationCap() { g_cap = 0; }
size_t AllocationCap::Largest() { return g_largest; }

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
