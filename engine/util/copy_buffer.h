// Growing a plain array: the engine's growable lists (timer ids and others)
// double when full or grow by a given number of elements.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

// New capacity = capacity + extra when extra is not 0, else capacity x 2
// (at least 1, so an empty array does not stay empty). The new array is
// zeroed and starts with the old capacity's elements; the caller replaces
// the old array with it. On overflow or when memory runs out, null is
// returned and `capacity` and the old array are left as they were.
template <class T>
std::unique_ptr<T[]> CopyBuffer(const T* old, uint32_t& capacity, uint32_t extra) {
  static_assert(std::is_trivially_copyable_v<T>);
  uint64_t grown = extra != 0 ? uint64_t(capacity) + extra : uint64_t(capacity) * 2;
  if (grown == 0) grown = 1;
  if (grown > UINT32_MAX || grown * sizeof(T) > SIZE_MAX / 2) return nullptr;
  std::unique_ptr<T[]> fresh(new (std::nothrow) T[grown]);
  if (!fresh) return nullptr;
  std::memset(static_cast<void*>(fresh.get()), 0, grown * sizeof(T));
  if (old && capacity) std::memcpy(static_cast<void*>(fresh.get()), old, capacity * sizeof(T));
  capacity = static_cast<uint32_t>(grown);
  return fresh;
}
