// The engine-drawn scene fed server events as bytes: a seated or watching
// application (own chair 0) started as the program starts, with its sound
// library and its WAV resources beside it, and seat voice folders of
// generated tones, so that every voice and effect lands on the recording
// sound backend, through the program's own paths, in the order it was
// played.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/sound_player.h"
#include "mjtable/scene/mj_scene.h"
#include "mjtable/seat_painter.h"
#include "platform/core/le_bytes.h"
#include "platform/media/mmsystem.h"
#include "platform/media/sound_library.h"
#include "tests/mjtable/support/art_scene.h"
#include "tests/mjtable/support/hand_counts.h"
#include "tests/mjtable/support/seated_scene.h"
#include "tests/platform/media/sound_fixture.h"

namespace mj_test {

class WatchableApp : public FakeMJApp {
 public:
  int IsWatching() override { return watching; }
  int watching = 0;
};

// The application as the program has it for its sounds: its folder is the
// generated art's, and an effect goes through its table's sound library.
class SoundingApp : public WatchableApp {
 public:
  CString GetExeDir() override { return CString((std::string(MJ_ASSET_DIR) + "/").c_str()); }
  CMJSceneLink* GetGameScene() override { return scene; }
  void PlaySoundResourceId(UINT id, DWORD flags) override { CMJGameApp::PlaySoundResourceId(id, flags); }
  CMJSceneLink* scene = nullptr;
};

class VoiceFolders : public CMJSeatPainter {
 public:
  void SetFolder(int view, const std::string& folder) { MutableBlock(view).strVoiceFolder = folder; }
};

class EventScene : public ArtScene {
 public:
  void AppendChat(const char* markup) override { chat.emplace_back(markup); }
  void OnClockTimeout() override { ++timeouts; }
  void OnSortButton() override {
    ++sorts;
    CMJScene::OnSortButton();
  }
  void PlayWinEffect(int view) override { wins.push_back(view); }
  // The game's flower rows where a test needs them; none in this layer.
  int GetFlowerCapacity() override { return flower_capacity; }
  int flower_capacity = 0;

  std::vector<std::string> chat;
  std::vector<int> wins;
  int timeouts = 0;
  int sorts = 0;
};

// A body of 32-bit words.
class Body {
 public:
  explicit Body(size_t words) : bytes_(4 * words, 0) {}
  Body& Set(size_t n, int32_t v) {
    StoreLe32(bytes_.data() + 4 * n, uint32_t(v));
    return *this;
  }
  std::span<const uint8_t> Span() const { return bytes_; }
  Body Cut(size_t words) const {
    Body b(words);
    std::copy(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(std::min(4 * words, bytes_.size())), b.bytes_.begin());
    return b;
  }

 private:
  std::vector<uint8_t> bytes_;
};

class EventSceneTest : public ::testing::Test {
 protected:
  static constexpr SIZE kScreen{1024, 768};
  static constexpr int kChairOfView[4] = {1, 2, 3, 0};

  void SetUp() override {
    backend = std::make_shared<media::RecordingBackend>();
    media::SetAudioBackend(backend);
    // What the program's start does for its sounds: the library to load
    // and its WAV resources.
    media::InstallSoundLibrary();
    app.InstallSoundResources();
    app.scene = &scene;
    app.painter = &painter;
    painter.SetApp(&app);
    info.SetWord(18, 15);  // seconds to throw
    info.SetWord(39, 8);   // seconds to claim
    ASSERT_NO_FATAL_FAILURE(StartSeatedScene(scene, app, info, host, kScreen));
    ASSERT_TRUE(scene.Entities().Sound().Library().IsLoaded()) << "the table loads the sound library";
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MJ_ASSET_DIR) + "/res/sound")) {
      std::ifstream in(entry.path(), std::ios::binary);
      effects[std::string(std::istreambuf_iterator<char>(in), {})] = "s" + entry.path().stem().string();
    }
    for (int v = 0; v < 4; ++v) {
      painter.SetFolder(v, folder.path() + "/seat" + std::to_string(v) + "/");
      for (const char* name : {"peng1", "chi1", "gang1", "gang2", "hua1"}) Voice(v, std::string(name) + ".wav");
    }
  }
  void TearDown() override {
    PlaySound(nullptr, nullptr, SND_PURGE);
    media::SetAudioBackend(nullptr);
  }

  // A voice file of the seat, told apart from every other sound.
  void Voice(int view, const std::string& file) {
    const std::vector<uint8_t> tone = Tone(30 + uint32_t(voices.size()), 300);
    folder.Write("seat" + std::to_string(view) + "/" + file, AsText(tone));
    voices[AsText(tone)] = "v" + std::to_string(view) + ":" + file.substr(0, file.size() - 4);
  }
  // What was heard since the last call: "v<view>:<voice>" or "s<effect id>".
  std::vector<std::string> Heard() {
    std::vector<std::string> heard;
    const auto starts = backend->Starts();
    for (size_t i = heard_; i < starts.size(); ++i) {
      const std::string bytes = AsText(starts[i].bytes);
      std::string label = "?";
      if (auto v = voices.find(bytes); v != voices.end()) label = v->second;
      if (auto e = effects.find(bytes); e != effects.end()) label = e->second;
      heard.push_back(label);
    }
    heard_ = starts.size();
    backend->FinishAll();
    return heard;
  }

  MJTileRecord& Hand(int view, int i) { return *scene.GetTileRecord(kAreaHandStanding, view, i); }
  MJTileRecord& Mark(int view) { return *scene.GetTileRecord(kAreaThrownMark, view, 0); }
  // Standing visible records of a seat.
  int Standing(int view) { return StandingTiles(scene, view); }
  // Thirteen tiles at every seat; the own ones known, the others not.
  void DealAll(const std::vector<int32_t>& own) {
    for (int v = 0; v < 4; ++v)
      for (int i = 1; i <= 13; ++i) {
        MJTileRecord& r = Hand(v, i);
        r.bVisible = r.bStanding = 1;
        r.nCode = v == kMJViewOwn ? own[size_t(i - 1)] : kMJUnknownTile;
        r.nFace = v == kMJViewOwn ? kFaceUp : kFaceSide;
      }
  }
  void Frame() {
    scene.RedrawPart(kRedrawAll);
    host.Frame(clock, 30);
  }
  Rgb At(int x, int y) const { return HostRgb(host, x, y); }
  double LightShare(const RECT& r) const { return HostLightShare(host, r); }
  void Save(const std::string& name) { ASSERT_TRUE(SaveHostPng(host, kScreen, ShotPath(folder, name))); }

  std::shared_ptr<media::RecordingBackend> backend;
  TempFolder folder;
  SoundingApp app;
  WordGameInfo info;
  VoiceFolders painter;
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  EventScene scene;
  // Sounds by their bytes: the seats' voices, and the program's effects
  // ("s<id>" for res/sound/<id>.wav).
  std::map<std::string, std::string> voices, effects;
  size_t heard_ = 0;
};

}  // namespace mj_test
