// A ceiling on single allocations through operator new in this test
// program, so that a decoder asking for gigabytes fails at once and visibly
// (std::bad_alloc) instead of taking the machine's memory.
#pragma once

#include <cstddef>

class AllocationCap {
 public:
  explicit AllocationCap(size_t bytes);
  ~AllocationCap();
  AllocationCap(const AllocationCap&) = delete;
  AllocationCap& operator=(const AllocationCap&) = delete;
  // The largest single request seen while the cap stood.
  static size_t Largest();
};
