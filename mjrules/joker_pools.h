// The two joker pools of a win test: jokers taken out of a hand, one count
// per joker face. A pool below 0 counts as empty.
#pragma once

#include <cstdint>

// a + b when both are 0 or more, else 0.
int32_t MJ_AddCounts(int32_t a, int32_t b);
// Saves both pools, then takes up to n jokers one at a time, each from the
// smaller non-empty pool (pool 1 on a tie); answers how many were taken.
inline int32_t MJ_DrawFromTwoCounts(int32_t* saved1, int32_t* saved2, int32_t* pool1, int32_t* pool2,
                                    int32_t n);
// Puts saved values back; answers 1.
inline int32_t MJ_SetTwoValues(int32_t a, int32_t b, int32_t* pool1, int32_t* pool2);
// Takes one from the smaller non-empty count (count 1 on a tie) and answers
// that count's tag; 0 when both are empty.
inline int32_t MJ_TakeFromSmaller(int32_t* count1, int32_t* count2, int32_t tag1, int32_t tag2);

// Defined here: a win search takes and puts back jokers at every step.
inline int32_t MJ_TakeFromSmaller(int32_t* count1, int32_t* count2, int32_t tag1, int32_t tag2) {
  const bool has1 = *count1 > 0;
  const bool has2 = *count2 > 0;
  if (has1 && (!has2 || *count1 <= *count2)) {
    --*count1;
    return tag1;
  }
  if (has2) {
    --*count2;
    return tag2;
  }
  return 0;
}

inline int32_t MJ_DrawFromTwoCounts(int32_t* saved1, int32_t* saved2, int32_t* pool1, int32_t* pool2,
                             int32_t n) {
  *saved1 = *pool1;
  *saved2 = *pool2;
  int32_t taken = 0;
  while (taken < n && MJ_TakeFromSmaller(pool1, pool2, 1, 2) != 0) ++taken;
  return taken;
}

inline int32_t MJ_SetTwoValues(int32_t a, int32_t b, int32_t* pool1, int32_t* pool2) {
  *pool1 = a;
  *pool2 = b;
  return 1;
}
