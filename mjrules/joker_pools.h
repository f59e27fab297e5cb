// The two joker pools of a win test: jokers taken out of a hand, one count
// per joker face. A pool below 0 counts as empty.
#pragma once

#include <cstdint>

// a + b when both are 0 or more, else 0.
int32_t MJ_AddCounts(int32_t a, int32_t b);
// Saves both pools, then takes up to n jokers one at a time, each from the
// smaller non-empty pool (pool 1 on a tie); answers how many were taken.
int32_t MJ_DrawFromTwoCounts(int32_t* saved1, int32_t* saved2, int32_t* pool1, int32_t* pool2,
                             int32_t n);
// Puts saved values back; answers 1.
int32_t MJ_SetTwoValues(int32_t a, int32_t b, int32_t* pool1, int32_t* pool2);
// Takes one from the smaller non-empty count (count 1 on a tie) and answers
// that count's tag; 0 when both are empty.
int32_t MJ_TakeFromSmaller(int32_t* count1, int32_t* count2, int32_t tag1, int32_t tag2);
