/*
 * Exercises the free helper functions for levels and base amounts, flag words, id lists, ring
 * positions, shuffling, random values and elapsed time. They share no state, so each test stands
 * alone. Results fixed by the input are compared exactly, while those from random numbers or the
 * clock are held to a range. Many cases probe empty, negative or oversized input, where the
 * helpers return a defined value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mjrules/mjrules.h"
#include "platform/core/time.h"

TEST(TableUtils, LevelIndexAndAmounts) {
  struct Case {
    int32_t value, multiplier, index;
  };
  // The multiplier scales the steps, so 100 at 10 lands on index 1 just as 10 at 1 does. Zero and
  // negative values give 0, and the index stays at 19 however large the value: 86640 is the first
  // to reach it.
  const Case cases[] = {{1, 1, 0},     {10, 1, 1},      {86640, 1, 19}, {86639, 1, 18},
                        {100, 10, 1},  {0, 1, 0},       {-5, 1, 0},     {9, 1, 0},
                        {2140, 1, 10}, {INT32_MAX, 1000, 19}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindLevelIndex(c.value, c.multiplier), c.index) << c.value << " x" << c.multiplier;
  }
  const int32_t deposits[] = {250, 900, 40};
  EXPECT_EQ(GetLevelAmount(deposits, 0, 3, 1), 3);    // smallest 40: index 2
  EXPECT_EQ(GetLevelAmount(deposits, 0, 1, 1), 10);   // the first alone: 250, index 5
  EXPECT_EQ(GetLevelAmount(deposits, 0, 0, 1), 1);    // nothing read
}

TEST(TableUtils, BaseAmount) {
  const int32_t small[] = {50, 900};
  EXPECT_EQ(CalcBaseAmount(small, 25, 2), 3);  // 50 counts as 100: base 1
  EXPECT_EQ(CalcBaseAmount(small, 0, 2), 1);
  const int32_t large[] = {900, 1000};
  // The smallest deposit, 900, gives 9, which drops to the power of two below it. The 400 further
  // down gives 4, already a power of two, and stays.
  EXPECT_EQ(CalcBaseAmount(large, 0, 2), 8);  // q 9, base 8
  EXPECT_EQ(CalcBaseAmount(large, 19, 2), 16);
  const int32_t pow2[] = {400};
  EXPECT_EQ(CalcBaseAmount(pow2, 0, 1), 4);
}

TEST(TableUtils, FlagWords) {
  const DWORD words[] = {0x4006, 0x4002, 0x4004};
  // The third word, 0x4004, lacks 0x2; with a count of 2 it is not looked at and the answer turns
  // true.
  EXPECT_FALSE(AllHaveFlag2(words, 3));
  EXPECT_TRUE(AllHaveFlag2(words, 2));
  EXPECT_TRUE(AllHaveFlag4000(words, 3));
  EXPECT_FALSE(AllHaveFlag4(words, 3));
  // With a count of 0, the "all" test is true and the "any" test false.
  EXPECT_TRUE(AllHaveFlag(words, 0, 0x1));
  EXPECT_TRUE(AnyHasFlag(words, 3, 0x6));
  EXPECT_FALSE(AnyHasFlag(words, 3, 0x1));
  EXPECT_FALSE(AnyHasFlag(words, 0, 0));
}

TEST(TableUtils, Lists) {
  int32_t list[4] = {1, 2, 3, 4};
  FillInvalid(list, 3);
  EXPECT_EQ(list[2], -1);
  EXPECT_EQ(list[3], 4);
  // Only the 4 is left, because -1 marks an empty slot. SumArray knows no such mark: 3 - 1 + 7 =
  // 9.
  EXPECT_EQ(CountValid(list, 4), 1);
  const int32_t sums[] = {3, -1, 7};
  EXPECT_EQ(SumArray(sums, 3), 9);
  EXPECT_EQ(SumArray(sums, 0), 0);

  const int32_t a[] = {5, -1, -1, 7}, b[] = {5, 7, 5};
  // The two -1 entries are not duplicates, and searching for -1 finds nothing although it is in
  // the list.
  EXPECT_TRUE(HasNoDuplicates(a, 4));
  EXPECT_FALSE(HasNoDuplicates(b, 3));
  EXPECT_TRUE(ContainsValue(a, 4, 7));
  EXPECT_FALSE(ContainsValue(a, 4, -1));
  EXPECT_FALSE(ContainsValue(a, 0, 5));

  // Order does not matter. IsSubsetOf looks for the second list inside the first: an empty second
  // list passes, and -2 is an ordinary value that must be found, unlike -1.
  const int32_t x[] = {1, 2, -1}, y[] = {2, 1, -1}, z[] = {1, 2}, w[] = {1, 2, 2}, bad[] = {-2};
  EXPECT_TRUE(IsSameSet(x, 3, y, 3));
  EXPECT_FALSE(IsSameSet(z, 2, w, 3));
  EXPECT_TRUE(IsSubsetOf(w, 3, z, 2));
  EXPECT_TRUE(IsSubsetOf(z, 2, x, 0));
  EXPECT_FALSE(IsSubsetOf(x, 3, bad, 1));
}

TEST(TableUtils, ReplacementDrawPositions) {
  struct Case {
    int32_t base, skip, ring, counter;
    int32_t position, skipped, counterAfter;
  };
  // From base 10, counters 0 to 3 give 8, 9, 6, 7: pairs going backwards, each read forwards. From
  // base 1 the first step wraps, 1 - 2 + 136 = 135. When the position is the one to skip, the next
  // one up is used and the counter rises by two: 135 becomes 0, and 7 becomes 8.
  const Case cases[] = {
      {1, -1, 136, 0, 135, 0, 1},   {1, 135, 136, 0, 0, 1, 2},   {10, -1, 136, 0, 8, 0, 1},
      {10, -1, 136, 1, 9, 0, 2},    {10, -1, 136, 2, 6, 0, 3},   {10, -1, 136, 3, 7, 0, 4},
      {10, 7, 136, 3, 8, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << " counter " << c.counter);
    int32_t counter = c.counter, skipped = -1;
    EXPECT_EQ(StepRingIndex(c.base, c.skip, c.ring, &counter, &skipped), c.position);
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_EQ(counter, c.counterAfter);
  }
  // A counter that runs far past one ring still lands inside the ring.
  for (int32_t counter = 0; counter < 1000;) {
    // The loop header has no step of its own: this call advances the counter, and the loop ends
    // because of it.
    const int32_t position = StepRingIndex(3, -1, 136, &counter, nullptr);
    ASSERT_GE(position, 0);
    ASSERT_LT(position, 136);
  }
  int32_t counter = 0;
  // An empty ring gives -1 and leaves the counter where it was.
  EXPECT_EQ(StepRingIndex(3, -1, 0, &counter, nullptr), -1);
  EXPECT_EQ(counter, 0);
}

TEST(TableUtils, ShufflePlacesANewPermutationInFront) {
  CDWordArray array;
  array.Add(777);
  array.Add(888);
  ASSERT_EQ(ShuffleSequence(array, 136, 0), 1);
  ASSERT_EQ(array.GetSize(), 138);
  // Sorting a copy proves that each of 0 to 135 occurs once, whatever their order, and leaves the
  // array intact for the checks on its tail.
  std::vector<DWORD> values(array.begin(), array.begin() + 136);
  std::sort(values.begin(), values.end());
  for (DWORD v = 0; v < 136; ++v) EXPECT_EQ(values[v], v);
  EXPECT_EQ(array[136], 777u);  // earlier entries moved up behind
  EXPECT_EQ(array[137], 888u);

  CDWordArray big;
  EXPECT_EQ(ShuffleSequence(big, 40000, 0), 0);  // would never complete there
  EXPECT_EQ(big.GetSize(), 0);
}

TEST(TableUtils, RandomValuesStayInRange) {
  for (int k = 0; k < 4; ++k) {
    int32_t d1 = 0, d2 = 0;
    EXPECT_EQ(ThrowDice(&d1, &d2, k), 1);
    EXPECT_TRUE(d1 >= 1 && d1 <= 6 && d2 >= 1 && d2 <= 6);
  }
  // Both ends of the range can be returned, whereas GetRandomValue(7) stays below 7. A reversed
  // range gives its first argument.
  EXPECT_EQ(GetRandomInRange(4, 4), 4);
  const int32_t r = GetRandomInRange(3, 5);
  EXPECT_TRUE(r >= 3 && r <= 5);
  const int32_t v = GetRandomValue(7);
  EXPECT_TRUE(v >= 0 && v < 7);
  // n of 0 was a division by zero; an empty range likewise.
  EXPECT_EQ(GetRandomValue(0), 0);
  EXPECT_EQ(GetRandomInRange(5, 4), 5);
}

TEST(TableUtils, ElapsedTime) {
  int32_t seconds = -1, minutes = -1;
  // A start of 0 means nothing to measure: the call returns 0 and overwrites both outputs with 0.
  EXPECT_EQ(CalcElapsedTime(0, &seconds, &minutes, 100), 0);
  EXPECT_EQ(seconds, 0);
  EXPECT_EQ(minutes, 0);
  const DWORD start = GetTickCount() - 125000;
  EXPECT_EQ(CalcElapsedTime(start, &seconds, &minutes, 1000), 1);
  // The clock may move on between the two readings, so 125 is a lower bound, and the minutes are
  // compared with the seconds actually returned.
  EXPECT_GE(seconds, 125);
  EXPECT_EQ(minutes, seconds / 60);
  EXPECT_EQ(CalcElapsedTime(start, &seconds, &minutes, 60), 1);
  // Past the cap the seconds become 0, not 60, and the call still returns 1.
  EXPECT_EQ(seconds, 0);  // above the cap
}

TEST(TableUtils, ZeroDwords) {
  DWORD words[4] = {1, 2, 3, 4};
  EXPECT_EQ(ZeroDwords(words, 3), 0);
  EXPECT_EQ(words[2], 0u);
  EXPECT_EQ(words[3], 4u);
  // A negative count is accepted and clears nothing.
  EXPECT_EQ(ZeroDwords(words, -1), 0);
}
