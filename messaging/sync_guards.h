// Scope guards for the library's locks and counters.
#pragma once

#include "platform/core/critical_section.h"
#include "platform/core/interlocked.h"

// A critical section that lives as long as its owner.
class COzlCriticalSection {
 public:
  COzlCriticalSection() { InitializeCriticalSection(&section_); }
  ~COzlCriticalSection() { DeleteCriticalSection(&section_); }
  COzlCriticalSection(const COzlCriticalSection&) = delete;
  COzlCriticalSection& operator=(const COzlCriticalSection&) = delete;
  CRITICAL_SECTION* Get() { return &section_; }

 private:
  CRITICAL_SECTION section_;
};

// Holds a section for its scope (also when left by an exception).
class COzlLock {
 public:
  explicit COzlLock(CRITICAL_SECTION* section) : section_(section) { EnterCriticalSection(section_); }
  explicit COzlLock(COzlCriticalSection& section) : COzlLock(section.Get()) {}
  ~COzlLock() { LeaveCriticalSection(section_); }
  COzlLock(const COzlLock&) = delete;
  COzlLock& operator=(const COzlLock&) = delete;

 private:
  CRITICAL_SECTION* section_;
};

// Decrements an interlocked counter when its scope ends.
class COzlCounterGuard {
 public:
  explicit COzlCounterGuard(LONG volatile* counter) : counter_(counter) {}
  ~COzlCounterGuard() { InterlockedDecrement(counter_); }
  COzlCounterGuard(const COzlCounterGuard&) = delete;
  COzlCounterGuard& operator=(const COzlCounterGuard&) = delete;

 private:
  LONG volatile* counter_;
};
