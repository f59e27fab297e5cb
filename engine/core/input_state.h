// The input controller's state: 30 words, the param of every input event
// raised from an event action without its own param.
#pragma once

#include <cstdint>

struct InputState {
  int32_t words[30] = {};

  // Words the system callbacks read.
  static constexpr int kHoverControl = 3;  // control bound to the hovered entity
  static constexpr int kPointerX = 5, kPointerY = 6;  // logical coordinates
  static constexpr int kMoveX = 7, kMoveY = 8;  // since the previous mouse message

  static void Release(void* param) { delete static_cast<InputState*>(param); }
};
