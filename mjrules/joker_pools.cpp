/*
 * Adds two counts in 64 bits, capping the sum at INT32_MAX.
 */
#include "mjrules/joker_pools.h"

#include <climits>

int32_t MJ_AddCounts(int32_t a, int32_t b) {
  if (a < 0 || b < 0) return 0;
  const int64_t sum = int64_t{a} + b;
  return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}
