// A scripted hand whose first own draw completes the own hand: chair 1
// deals and throws first; nothing it holds is of use to the own chair (0),
// which waits on the 9p alone and draws it (tile 53) right after chair 1's
// throw. No bot can win on what it is dealt or draws.
#pragma once

#include <cstdint>

namespace testsupport {

inline constexpr int32_t kFirstDrawWinningTile = 53;

inline constexpr const char* kFirstDrawWinsScript = R"(
hand
banker 1
dice 3 4
wild 114
chair 1 72 73 74 75 76 77 78 79 80 81 82 83 108 109
chair 0 0 1 2 3 4 5 6 7 8 36 45 54 44
chair 2 9 10 11 12 13 14 15 16 17 110 111 112 113
chair 3 27 28 29 30 31 32 33 34 35 115 116 117 118
draws 53 84 85 86 87
)";

}  // namespace testsupport
