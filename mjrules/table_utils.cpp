/*
 * Provides the free functions behind the tables: time-seeded random numbers and shuffles, level
 * and stake lookup, flag tests, and checks on lists of tile ids. The random functions reseed the
 * shared C generator on each call, so they also disturb any other user of std::rand. In several
 * list helpers, -1 marks an empty slot. The caller owns the arrays and must pass counts that match
 * them, since most loops trust the count.
 */
#include "mjrules/table_utils.h"

#include <cstdlib>
#include <ctime>

#include "mjrules/zero_dwords.h"
#include "platform/core/time.h"

// Must stay ascending, as FindLevelIndex searches from the top; the index found also selects the
// entry in LevelAmounts.
const int32_t LevelThresholds[MJ_LEVEL_COUNT] = {0,    10,    30,    60,    100,   200,  400,
                                                 640,  920,   1240,  2140,  4640,  7390, 10390,
                                                 13640, 20640, 35640, 51640, 68640, 86640};
const int32_t LevelAmounts[MJ_LEVEL_COUNT] = {1,  2,  3,  4,  5,   10,  12,  14,  16,  18,
                                              50, 55, 60, 65, 70, 150, 160, 170, 180, 190};

namespace {

constexpr int32_t kLargestShuffle = 32768;

// Time counts in whole seconds, so calls in the same second with equal k restart the same
// sequence. Each step of k moves the seed by 1000, which separates draws made together.
void SeedFromTime(int32_t k) {
  const int64_t seed = static_cast<int64_t>(std::time(nullptr)) + int64_t{1000} * k;
  std::srand(static_cast<unsigned>(seed));
}

int32_t Smallest(const int32_t* values, int32_t n) {
  if (!values || n < 1) return 0;  // nothing to read
  int32_t smallest = values[0];
  for (int32_t i = 1; i < n; ++i) {
    if (values[i] < smallest) smallest = values[i];
  }
  return smallest;
}

}  // namespace

int32_t GetRandomValue(int32_t n) {
  SeedFromTime(0);
  if (n == 0) return 0;
  return std::rand() % n;
}

// Both ends are included: 3 and 7 give a span of 5 and results 3 to 7. The span is 64 bits wide so
// that distant ends do not overflow.
int32_t GetRandomInRange(int32_t a, int32_t b) {
  if (a == b) return b;
  SeedFromTime(0);
  const int64_t span = int64_t{b} - a + 1;
  // Happens when b is a - 1, and would otherwise divide by zero.
  if (span == 0) return a;
  return static_cast<int32_t>(a + std::rand() % span);
}

int32_t ThrowDice(int32_t* die1, int32_t* die2, int32_t k) {
  SeedFromTime(k);
  const int32_t first = std::rand() % 6 + 1;
  const int32_t second = std::rand() % 6 + 1;
  if (die1) *die1 = first;
  if (die2) *die2 = second;
  return 1;
}

// Draws values until each of 0 to n - 1 has come up once, skipping repeats. Entries already in the
// array are kept behind the new ones: adding three values to an array holding 9 may give 2, 0, 1,
// 9. Too large an n returns 0 and changes nothing.
int32_t ShuffleSequence(CDWordArray& array, int32_t n, int32_t k) {
  if (n > kLargestShuffle) return 0;
  SeedFromTime(k);
  if (n < 1) return 1;
  std::vector<uint8_t> used(static_cast<size_t>(n), 0);
  for (int32_t placed = 0; placed < n;) {
    const int32_t value = std::rand() % n;
    if (used[static_cast<size_t>(value)]) continue;
    used[static_cast<size_t>(value)] = 1;
    // Grow by one (new entries zeroed), move the tail up, insert at `placed`.
    const int32_t size = array.GetSize();
    const int32_t at = placed < size ? placed : size;
    array.SetSize(size + 1);
    // Fetched anew in each round, because growing the array can move its storage.
    DWORD* data = array.GetData();
    ZeroDwords(data + size, 1);
    // Runs from the end downwards so that no entry is overwritten before it has been moved.
    for (int32_t i = size; i > at; --i) data[i] = data[i - 1];
    data[at] = static_cast<DWORD>(value);
    ++placed;
  }
  return 1;
}

// A start tick of 0 means no start time: the outputs become 0 and so does the result.
int32_t CalcElapsedTime(DWORD startTick, int32_t* secondsOut, int32_t* minutesOut, int32_t cap) {
  int32_t seconds = 0;
  int32_t result = 0;
  if (startTick != 0) {
    // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFC18 to 2000 is 3000
    // ms, or 3 seconds.
    const DWORD elapsed = (GetTickCount() - startTick) / 1000;
    seconds = elapsed > static_cast<DWORD>(INT32_MAX) ? 0 : static_cast<int32_t>(elapsed);
    // A time past the cap counts as 0, not as the cap, and the result is still 1.
    if (seconds > cap) seconds = 0;
    result = 1;
  }
  if (secondsOut) *secondsOut = seconds;
  if (minutesOut) *minutesOut = seconds / 60;
  return result;
}

// Finds the highest level whose scaled threshold is reached. For value 250 and multiplier 2, level
// 5 needs 400 and level 4 needs 200, so the answer is 4.
int32_t FindLevelIndex(int32_t value, int32_t multiplier) {
  if (value < 1) return 0;
  for (int32_t i = MJ_LEVEL_COUNT - 1; i >= 0; --i) {
    if (int64_t{value} >= int64_t{LevelThresholds[i]} * multiplier) return i;
  }
  return 0;
}

int32_t GetLevelAmount(const int32_t* values, int32_t, int32_t n, int32_t multiplier) {
  return LevelAmounts[FindLevelIndex(Smallest(values, n), multiplier)];
}

// Takes the largest power of two not above the smallest value's hundreds, then scales it by x.
// With 850 and x = 20, q is 8, base grows 1, 2, 4, 8, and the result is 8 * 3 = 24.
int32_t CalcBaseAmount(const int32_t* values, int32_t x, int32_t n) {
  int32_t smallest = Smallest(values, n);
  // Keeps q at 1 or more for small, negative or absent values.
  if (smallest < 101) smallest = 100;
  const int32_t q = smallest / 100;
  int32_t base = 1;
  while (base <= q / 2) base *= 2;
  return base * (x / 10 + 1);
}

// A word must hold every bit of the mask; an empty list passes.
BOOL AllHaveFlag(const DWORD* words, int32_t n, DWORD mask) {
  for (int32_t i = 0; i < n; ++i) {
    if ((words[i] & mask) != mask) return FALSE;
  }
  return TRUE;
}
BOOL AllHaveFlag2(const DWORD* words, int32_t n) { return AllHaveFlag(words, n, 0x2); }
BOOL AllHaveFlag4(const DWORD* words, int32_t n) { return AllHaveFlag(words, n, 0x4); }
BOOL AllHaveFlag4000(const DWORD* words, int32_t n) { return AllHaveFlag(words, n, 0x4000); }

// One word must hold the whole mask by itself, and an empty list gives FALSE.
BOOL AnyHasFlag(const DWORD* words, int32_t n, DWORD mask) {
  for (int32_t i = 0; i < n; ++i) {
    if ((words[i] & mask) == mask) return TRUE;
  }
  return FALSE;
}

void FillInvalid(int32_t* list, int32_t n) {
  for (int32_t i = 0; i < n; ++i) list[i] = -1;
}

int32_t CountValid(const int32_t* list, int32_t n) {
  int32_t valid = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (list[i] >= 0) ++valid;
  }
  return valid;
}

int32_t SumArray(const int32_t* list, int32_t n) {
  uint32_t sum = 0;  // wraps round past 32 bits, and is never an overflow fault
  for (int32_t i = 0; i < n; ++i) sum += static_cast<uint32_t>(list[i]);
  return static_cast<int32_t>(sum);
}

// Empty slots may repeat, so 5, -1, -1 passes.
BOOL HasNoDuplicates(const int32_t* list, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (list[i] == -1) continue;
    for (int32_t j = i + 1; j < n; ++j) {
      if (list[j] == list[i]) return FALSE;
    }
  }
  return TRUE;
}

BOOL ContainsValue(const int32_t* list, int32_t n, int32_t value) {
  if (value < 0 || n < 1) return FALSE;
  for (int32_t i = 0; i < n; ++i) {
    if (list[i] == value) return TRUE;
  }
  return FALSE;
}

// Asks whether list2 lies within list1, not the reverse. Repeats are not counted, so 4, 4 lies
// within a list holding a single 4.
BOOL IsSubsetOf(const int32_t* list1, int32_t count1, const int32_t* list2, int32_t count2) {
  for (int32_t i = 0; i < count2; ++i) {
    if (list2[i] == -1) continue;
    if (!ContainsValue(list1, count1, list2[i])) return FALSE;
  }
  return TRUE;
}

// Compares membership, not multiplicity: 4, 4, 7 and 4, 7, 7 count as the same.
BOOL IsSameSet(const int32_t* list1, int32_t count1, const int32_t* list2, int32_t count2) {
  return (count1 == count2 && IsSubsetOf(list1, count1, list2, count2) &&
          IsSubsetOf(list2, count2, list1, count1))
             ? TRUE
             : FALSE;
}

// Walks backwards in pairs, the lower place of each pair first: base 10 in a large ring gives 8,
// 9, 6, 7 for counters 0 to 3. Without a ring or counter it returns -1.
int32_t StepRingIndex(int32_t base, int32_t skip, int32_t ringSize, int32_t* counter,
                      int32_t* skipped) {
  if (skipped) *skipped = 0;
  if (ringSize < 1 || !counter) return -1;
  const int64_t c = *counter;
  int64_t position = int64_t{base} - 2 - c + 2 * (c % 2);
  // The position is taken modulo the ring, however far below zero or past
  // the ring a bad base or counter puts it, so that no caller ever gets a
  // position outside the ring.
  position %= ringSize;
  // The remainder keeps the sign of a negative position: base 0 in a ring of 136 gives -2, which
  // becomes 134.
  if (position < 0) position += ringSize;
  // Landing on skip takes the next place and uses up two counter steps. With base 10 and skip 8,
  // the first call returns 9 and the next one 6.
  if (position == skip) {
    if (skipped) *skipped = 1;
    position = position + 1 == ringSize ? 0 : position + 1;
    ++*counter;
  }
  ++*counter;
  return static_cast<int32_t>(position);
}
