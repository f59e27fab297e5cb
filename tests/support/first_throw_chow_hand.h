// A scripted hand whose first throw offers the own chair (0) a chow: chair
// 1 deals and throws its lone 9p (44), which the own 7p 8p (42 43) chow;
// nobody else may claim it, so the table waits for the own answer. The own
// chair waits on the west wind alone and draws it (117): the draw
// completes its hand.
#pragma once

#include <cstdint>

namespace testsupport {

inline constexpr int32_t kFirstThrowChowTile = 44;
inline constexpr int32_t kFirstThrowChowDraw = 117;

inline constexpr const char* kFirstThrowChowScript = R"(
hand
banker 1
dice 3 4
wild 114
chair 1 0 1 2 3 4 5 15 16 17 76 77 78 36 44
chair 0 41 42 43 18 19 20 21 22 23 109 116 123 110
chair 2 6 7 8 9 10 11 12 13 14 24 25 26 27
chair 3 45 46 47 48 49 50 51 52 54 55 56 57 58
draws 117 31 32 33
)";

}  // namespace testsupport
