/*
 * Zeroes the words in turn; a null pointer is left alone whatever n says.
 */
#include "mjrules/zero_dwords.h"

int32_t ZeroDwords(DWORD* words, int32_t n) {
  if (words == nullptr) return 0;
  for (int32_t i = 0; i < n; ++i) words[i] = 0;
  return 0;
}
