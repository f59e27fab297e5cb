// A table scene of records only, on a seated fake application whose game
// info reads words written by the test: the status block's words by number
// and the hand data past it by byte offset.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mjtable/scene/scene_base.h"
#include "platform/core/le_bytes.h"
#include "tests/mjtable/support/fake_mj_app.h"

namespace mj_test {

class WordGameInfo : public CMJGameInfo {
 public:
  static constexpr size_t kStatusBytes = 196;
  static constexpr size_t kExBytes = 5072 - kStatusBytes;

  WordGameInfo() : status_(kStatusBytes, 0), ex_(kExBytes, 0) {
    SetWord(36, -1);  // no indicator
    SetWord(34, -1);  // no wild tiles
    SetWord(35, -1);
  }
  std::span<const uint8_t> GetHandData() override { return status_; }
  std::span<const uint8_t> GetHandDataEx() override { return ex_; }
  int GetTileList(int32_t (&list)[kTileListSize]) override {
    for (int i = 0; i < kTileListSize; ++i) list[i] = own_tiles[size_t(i)];
    return 0;
  }
  int GetChairValue(int chair) override { return chair_values[size_t(chair & 3)]; }

  void SetWord(size_t n, int32_t v) { StoreLe32(status_.data() + 4 * n, uint32_t(v)); }
  void SetEx(size_t at, int32_t v) { StoreLe32(ex_.data() + at, uint32_t(v)); }

  std::array<int32_t, 32> own_tiles{};
  std::array<int, 4> chair_values{};

 private:
  std::vector<uint8_t> status_;
  std::vector<uint8_t> ex_;
};

class RecordScene : public CMJSceneBase {
 public:
  void LogLine(const char* text) override { log.emplace_back(text); }
  void UpdateHand(int view) override { updates.push_back(view); }
  void SnapBackOwnTiles() override { ++snap_backs; }
  void ClearOperationButtons(int) override { ++buttons_cleared; }
  int GetTileCount() override { return tile_count; }
  DWORD GetRuleFlags() override { return rule_flags; }

  MJTileRecord& H(int view, int i) { return *GetTileRecord(kAreaHandStanding, view, i); }
  MJTileRecord& D(int view, int i) { return *GetTileRecord(kAreaDiscards, view, i); }
  MJTileRecord& W(int p) { return *GetTileRecord(kAreaWall, 0, p); }

  std::vector<std::string> log;
  std::vector<int> updates;
  int tile_count = kTileCount;
  DWORD rule_flags = 0;
  int snap_backs = 0;
  int buttons_cleared = 0;
};

// The scene on a seated application, screen 1024 x 768, table reset.
class RecordSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.info = &info;
    app.chair = 0;
    info.SetApp(&app);
    scene.SetApp(&app);
    UseScreen(1024, 768);
  }
  void UseScreen(int w, int h) {
    app.screen = {w, h};
    scene.SetScreenSize(w, h);
    Reset();
  }
  void Reset() {
    scene.LayoutWall();
    scene.SetWallVisible(1);
    scene.ResetHands();
    scene.ResetDiscards();
    scene.ResetThrownMarks();
    scene.ResetFlowers();
  }
  // Standing visible codes of a hand from record `first`, in record order.
  std::vector<int32_t> Codes(int view, int first = 1) {
    std::vector<int32_t> codes;
    for (int i = first; i < scene.GetHandCapacity(); ++i) {
      const MJTileRecord& r = scene.H(view, i);
      if (r.bStanding && r.bVisible) codes.push_back(r.nCode);
    }
    return codes;
  }
  // Puts codes into the standing records from 1 (the drawn slot empty).
  void Deal(int view, std::vector<int32_t> codes) {
    for (int i = 1; i < scene.GetHandSize(); ++i) scene.H(view, i).bVisible = scene.H(view, i).bStanding = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
      MJTileRecord& r = scene.H(view, int(i) + 1);
      r.nCode = codes[i];
      r.bVisible = 1;
      r.bStanding = 1;
    }
  }

  FakeMJApp app;
  WordGameInfo info;
  RecordScene scene;
};

}  // namespace mj_test
