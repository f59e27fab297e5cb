/*
 * Connects the table's clock and random interfaces to the tick count, the library's time-seeded
 * generators and, for hexadecimal ids, the standard random device.
 */
#include "mjrules/table/table_sources.h"

#include <random>

#include "mjrules/mjrules.h"
#include "platform/core/time.h"

uint32_t SystemTableClock::Now() const { return GetTickCount(); }

int32_t SystemTableRandom::Value(int32_t n) { return n > 0 ? GetRandomValue(n) : 0; }

void SystemTableRandom::Dice(int32_t k, int32_t& die1, int32_t& die2) { ::ThrowDice(&die1, &die2, k); }

std::vector<int32_t> SystemTableRandom::Permutation(int32_t n, int32_t k) {
  CDWordArray values;
  // Above 32768 the shuffle refuses and adds nothing, so the result is empty, as it is for n below
  // 1.
  if (n > 0) ShuffleSequence(values, n, k);
  std::vector<int32_t> out;
  out.reserve(size_t(values.GetSize()));
  for (int i = 0; i < values.GetSize(); ++i) out.push_back(int32_t(values.GetAt(i)));
  return out;
}

void SystemTableRandom::HexId(std::span<char, 30> out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device device;
  for (char& c : out) c = kDigits[device() % 16];
}
