// A scene on the headless host for the widget tests, with the recording
// sound backend, sounds found by resource id, and the game events the
// scene received.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/core/game_base.h"
#include "engine/core/input_state.h"
#include "platform/media/sound_resources.h"
#include "../../platform/media/sound_fixture.h"
#include "../support/event_scene.h"
#include "../support/headless_host.h"

namespace enginetest {

class WidgetTest : public RecordingSoundTest {
 protected:
  void SetUp() override {
    RecordingSoundTest::SetUp();
    media::SetResourceFinder([this](HMODULE, LPCSTR name, LPCSTR) -> std::optional<std::span<const uint8_t>> {
      const auto it = sounds_.find(uintptr_t(name));
      if (it == sounds_.end()) return std::nullopt;
      return std::span<const uint8_t>(it->second);
    });
    ASSERT_EQ(host.Attach(scene), 1);
    host.InitScreen(240, 160);
    host.Start();
  }
  void TearDown() override {
    media::SetResourceFinder(nullptr);
    RecordingSoundTest::TearDown();
  }
  EntityManager& M() { return scene.Entities(); }
  // The game events raised since the last call.
  std::vector<uint32_t> Take() { return scene.Take(); }
  // A sound resource of that id; its tone tells it apart.
  const std::vector<uint8_t>& AddSound(uint32_t id) { return sounds_[id] = Tone(20, 300 + int(id) * 10); }
  // Waves started so far, each finished so that the next can start.
  std::vector<std::vector<uint8_t>> Played() {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& s : backend_->Starts()) out.push_back(s.bytes);
    return out;
  }
  void Click(int32_t x, int32_t y) {
    scene.OnMouseMove(0, x, y);
    scene.OnLButtonDown(1, x, y);
    scene.OnLButtonUp(0, x, y);
  }

  FakeClock clock;
  HeadlessHost host;
  EventScene scene;
  std::map<uintptr_t, std::vector<uint8_t>> sounds_;
};

}  // namespace enginetest
