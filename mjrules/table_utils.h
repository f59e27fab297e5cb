// Free helpers the table models and the tile library share: random values
// and dice, the wall's random permutation, elapsed time, score levels,
// flag-word and list tests, and the wall position of replacement draws.
// None of them holds state (the random generator is the C runtime's).
#pragma once

#include <cstdint>

#include "platform/core/collections.h"
#include "platform/core/wintypes.h"

constexpr int32_t MJ_LEVEL_COUNT = 20;
extern const int32_t LevelThresholds[MJ_LEVEL_COUNT];
extern const int32_t LevelAmounts[MJ_LEVEL_COUNT];

// --- Random values (seeded from the time in seconds) ---
// rand() modulo n; 0 for n of 0.
int32_t GetRandomValue(int32_t n);
int32_t GetRandomInRange(int32_t a, int32_t b);
// Seeds with time + 1000 * k and throws two dice 1..6; answers 1.
int32_t ThrowDice(int32_t* die1, int32_t* die2, int32_t k);
// A random permutation of 0..n-1, each new value inserted behind those
// placed so far; answers 1, or 0 for n above 32768 (array untouched).
int32_t ShuffleSequence(CDWordArray& array, int32_t n, int32_t k);

// --- Time ---
int32_t CalcElapsedTime(DWORD startTick, int32_t* secondsOut, int32_t* minutesOut, int32_t cap);

// --- Levels and amounts ---
int32_t FindLevelIndex(int32_t value, int32_t multiplier);
int32_t GetLevelAmount(const int32_t* values, int32_t unused, int32_t n, int32_t multiplier);
int32_t CalcBaseAmount(const int32_t* values, int32_t x, int32_t n);

// --- Flag words ---
BOOL AllHaveFlag(const DWORD* words, int32_t n, DWORD mask);
BOOL AllHaveFlag2(const DWORD* words, int32_t n);
BOOL AllHaveFlag4(const DWORD* words, int32_t n);
BOOL AllHaveFlag4000(const DWORD* words, int32_t n);
BOOL AnyHasFlag(const DWORD* words, int32_t n, DWORD mask);

// --- Lists of 32-bit values, -1 marking an empty entry ---
void FillInvalid(int32_t* list, int32_t n);
int32_t CountValid(const int32_t* list, int32_t n);
int32_t SumArray(const int32_t* list, int32_t n);
BOOL HasNoDuplicates(const int32_t* list, int32_t n);
BOOL ContainsValue(const int32_t* list, int32_t n, int32_t value);
BOOL IsSubsetOf(const int32_t* list1, int32_t count1, const int32_t* list2, int32_t count2);
BOOL IsSameSet(const int32_t* list1, int32_t count1, const int32_t* list2, int32_t count2);

// --- Wall positions ---
// The wall position of the counter-th replacement draw behind `base` on a
// ring of ringSize positions in stacks of two, stepping over `skip`.
// Answers -1 (counter untouched) for a ring size below 1.
int32_t StepRingIndex(int32_t base, int32_t skip, int32_t ringSize, int32_t* counter,
                      int32_t* skipped);
