// A scene that records the game events it receives, for tests that check
// which events an input or an operation raised.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/game_base.h"

namespace enginetest {

class EventScene : public GameBase {
 public:
  int OnGameEvent(EngineEvent e) override {
    events.push_back(e.id);
    return 1;
  }
  // Runs the event queue; the game events raised since the last call.
  std::vector<uint32_t> Take() {
    ProcessEvents();
    return std::exchange(events, {});
  }

  std::vector<uint32_t> events;
};

}  // namespace enginetest
