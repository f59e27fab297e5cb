// A scene seated at chair 0 of a fake application, with its game
// info, made ready or started on a headless screen.
#pragma once

#include <gtest/gtest.h>

#include "mjtable/game_info.h"
#include "tests/engine/support/headless_host.h"
#include "tests/mjtable/support/fake_mj_app.h"

namespace mj_test {

// Attached and its screen ready, as before the game is entered.
template <class Scene>
void ReadySeatedScene(Scene& scene, FakeMJApp& app, CMJGameInfo& info, enginetest::HeadlessHost& host,
                      SIZE size) {
  app.chair = 0;
  app.screen = size;
  app.info = &info;
  info.SetApp(&app);
  scene.SetApp(&app);
  ASSERT_EQ(host.Attach(scene), 1);
  host.InitScreen(size.cx, size.cy);
}

template <class Scene>
void StartSeatedScene(Scene& scene, FakeMJApp& app, CMJGameInfo& info, enginetest::HeadlessHost& host,
                      SIZE size) {
  ASSERT_NO_FATAL_FAILURE(ReadySeatedScene(scene, app, info, host, size));
  host.Start();
}

}  // namespace mj_test
