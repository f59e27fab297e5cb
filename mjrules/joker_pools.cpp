#include "mjrules/joker_pools.h"

#include <climits>

int32_t MJ_AddCounts(int32_t a, int32_t b) {
  if (a < 0 || b < 0) return 0;
  const int64_t sum = int64_t{a} + b;
  return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

int32_t MJ_TakeFromSmaller(int32_t* count1, int32_t* count2, int32_t tag1, int32_t tag2) {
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

int32_t MJ_DrawFromTwoCounts(int32_t* saved1, int32_t* saved2, int32_t* pool1, int32_t* pool2,
                             int32_t n) {
  *saved1 = *pool1;
  *saved2 = *pool2;
  int32_t taken = 0;
  while (taken < n && MJ_TakeFromSmaller(pool1, pool2, 1, 2) != 0) ++taken;
  return taken;
}

int32_t MJ_SetTwoValues(int32_t a, int32_t b, int32_t* pool1, int32_t* pool2) {
  *pool1 = a;
  *pool2 = b;
  return 1;
}
