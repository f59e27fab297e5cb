// The engine-drawn scene on the headless display with the generated art,
// on a seated fake application (own chair 0) and a hand-moved clock.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "mjrules/rule_flags.h"
#include "mjtable/scene/mj_scene.h"
#include "tests/engine/support/headless_host.h"
#include "tests/mjtable/support/record_scene.h"
#include "tests/mjtable/support/seated_scene.h"
#include "tests/support/shot_path.h"
#include "tests/support/temp_folder.h"

namespace mj_test {

class ArtScene : public CMJScene {
 public:
  std::string GetProgramFolder() override { return std::string(MJ_ASSET_DIR) + "/"; }
  DWORD GetRuleFlags() override { return MJ_RULE_JOKERS; }
  int GetTileCount() override { return 136; }
  std::string GetGameIniPath() override { return ini_path; }
  std::string ini_path;
  void LogLine(const char* text) override { log.emplace_back(text); }
  // The deal's steps and the clock's end, with the engine time they came at.
  void OnThrowSound(int view) override {
    steps.push_back({"seat" + std::to_string(view), enginetest::FakeClock::now});
    CMJScene::OnThrowSound(view);
  }
  void ScheduleFlowerReveal() override { steps.push_back({"dealt", enginetest::FakeClock::now}); }
  void OnClockTimeout() override { steps.push_back({"timeout", enginetest::FakeClock::now}); }
  int ExecuteChi(const MJTileList& tiles) override {
    std::vector<int32_t> chosen;
    for (int32_t t : tiles)
      if (t != kMJNoTile) chosen.push_back(t);
    chows.push_back(chosen);
    return 0;
  }
  std::vector<std::vector<int32_t>> chows;

  struct Step {
    std::string what;
    uint32_t at;
    bool operator==(const Step&) const = default;
  };
  std::vector<std::string> log;
  std::vector<Step> steps;
};

struct Rgb {
  int r, g, b;
};

// The headless engine screen read as colours, for checks at computed rectangles.
inline Rgb HostRgb(const enginetest::HeadlessHost& host, int x, int y) {
  const uint32_t p = host.Pixel(x, y);
  return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
}

// Share of the rectangle's pixels that are bright, like a tile face (the
// cloth and the tile backs are dark).
inline double HostLightShare(const enginetest::HeadlessHost& host, const RECT& r) {
  int light = 0, all = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x, ++all) {
      const Rgb c = HostRgb(host, x, y);
      light += c.r + c.g + c.b > 3 * 150;
    }
  return all ? double(light) / all : 0;
}

// Writes the screen's top-left `size` as a PNG; false when it cannot.
inline bool SaveHostPng(const enginetest::HeadlessHost& host, SIZE size, const std::string& path) {
  std::vector<uint8_t> rgb;
  rgb.reserve(size_t(size.cx) * size_t(size.cy) * 3);
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      const Rgb c = HostRgb(host, x, y);
      rgb.insert(rgb.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(size.cx);
  image.height = png_uint_32(size.cy);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

class ArtSceneTest : public ::testing::Test {
 protected:
  void Open(SIZE size) {
    screen = size;
    info.SetWord(34, 108);  // the east wind is wild
    ASSERT_NO_FATAL_FAILURE(StartSeatedScene(scene, app, info, host, screen));
  }

  Rgb At(int x, int y) const { return HostRgb(host, x, y); }
  double LightShare(const RECT& r) const { return HostLightShare(host, r); }
  void Save(const std::string& name) { ASSERT_TRUE(SaveHostPng(host, screen, ShotPath(folder, name))); }
  void Frame() { host.Frame(clock, 1000); }

  SIZE screen{};
  FakeMJApp app;
  WordGameInfo info;
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  ArtScene scene;
  TempFolder folder;
};

}  // namespace mj_test
