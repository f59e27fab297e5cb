// The clock and random numbers a table model reads. Both are injectable so a
// round can be replayed exactly and claim windows tested without waiting.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Milliseconds, wrapping as a 32-bit tick count; callers subtract as unsigned.
class TableClock {
 public:
  virtual ~TableClock() = default;
  virtual uint32_t Now() const = 0;
};

class TableRandom {
 public:
  virtual ~TableRandom() = default;
  // A value in 0 .. n - 1 (0 for n below 1).
  virtual int32_t Value(int32_t n) = 0;
  // Two dice 1..6; k tells apart the pairs thrown in one moment.
  virtual void Dice(int32_t k, int32_t& die1, int32_t& die2) = 0;
  // A permutation of 0 .. n - 1.
  virtual std::vector<int32_t> Permutation(int32_t n, int32_t k) = 0;
  // 30 random lower-case hexadecimal digits.
  virtual void HexId(std::span<char, 30> out) = 0;
};

// The tick count of the machine.
class SystemTableClock final : public TableClock {
 public:
  uint32_t Now() const override;
};

// The library's time-seeded generators.
class SystemTableRandom final : public TableRandom {
 public:
  int32_t Value(int32_t n) override;
  void Dice(int32_t k, int32_t& die1, int32_t& die2) override;
  std::vector<int32_t> Permutation(int32_t n, int32_t k) override;
  void HexId(std::span<char, 30> out) override;
};

// A fixed clock that tests move by hand.
class ManualTableClock final : public TableClock {
 public:
  uint32_t Now() const override { return now_; }
  void Set(uint32_t now) { now_ = now; }
  void Advance(uint32_t ms) { now_ += ms; }

 private:
  uint32_t now_ = 1;
};
