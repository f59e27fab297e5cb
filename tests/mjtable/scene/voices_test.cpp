// The seats' voices: which file each action call and each thrown tile
// plays, from which seat's folder, and when nothing plays.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "mjrules/rule_flags.h"
#include "mjtable/scene/mj_scene.h"
#include "mjtable/scene/tile_codes.h"
#include "mjtable/seat_painter.h"
#include "tests/mjtable/support/record_scene.h"
#include "tests/platform/media/sound_fixture.h"

namespace mj_test {
namespace {

class VoicePainter : public CMJSeatPainter {
 public:
  void SetFolder(int view, const std::string& folder) { MutableBlock(view).strVoiceFolder = folder; }
};

class VoiceScene : public CMJScene {
 public:
  DWORD GetRuleFlags() override { return MJ_RULE_JOKERS | MJ_RULE_SUBSTITUTE; }
  void LogLine(const char* text) override { log.emplace_back(text); }
  std::vector<std::string> log;
};

class Voices : public RecordingSoundTest {
 protected:
  void SetUp() override {
    RecordingSoundTest::SetUp();
    app.info = &info;
    app.painter = &painter;
    app.chair = 0;
    info.SetApp(&app);
    painter.SetApp(&app);
    scene.SetApp(&app);
    for (int v = 0; v < 4; ++v) painter.SetFolder(v, folder_.path() + "/seat" + std::to_string(v) + "/");
  }
  // A file of the seat's folder whose sound tells it apart from every other.
  std::string Voice(int view, const std::string& file) {
    const std::string bytes = AsText(Tone(40 + 10 * uint32_t(tones_++), 300 + 50 * view));
    folder_.Write("seat" + std::to_string(view) + "/" + file, bytes);
    return bytes;
  }
  // The sound the backend was last asked to play; every voice is finished
  // so that the next one is not refused as overlapping.
  std::string Last() {
    const auto starts = backend_->Starts();
    backend_->FinishAll();
    return starts.empty() ? std::string() : AsText(starts.back().bytes);
  }
  size_t Played() const { return backend_->Starts().size(); }

  FakeMJApp app;
  WordGameInfo info;
  VoicePainter painter;
  VoiceScene scene;
  int tones_ = 0;
};

TEST_F(Voices, NamesOfTheVoiceCodes) {
  const char* const expected[] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                                  "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
  for (int code = 0; code < 14; ++code) EXPECT_STREQ(scene.GetSoundName(code), expected[code]) << code;
  EXPECT_STREQ(scene.GetSoundName(-1), "");
  EXPECT_STREQ(scene.GetSoundName(14), "");
}

TEST_F(Voices, ActionCallPlaysFromTheSeatsOwnFolder) {
  const std::string left = Voice(0, "peng1.wav");
  const std::string right = Voice(2, "peng1.wav");
  scene.PlaySeatSound(2, "peng1");
  EXPECT_TRUE(Last() == right);
  scene.PlaySeatSound(0, scene.GetSoundName(CMJScene::kVoicePeng));
  EXPECT_TRUE(Last() == left);
  EXPECT_EQ(Played(), 2u);
}

TEST_F(Voices, TileVoiceIsNamedByShapeAndValue) {
  struct Case {
    int32_t code;
    const char* file;
  };
  // Dots, bamboo and characters; a wind and a dragon; a flower and a season.
  const Case cases[] = {{0, "1.wav"},     {44, "19.wav"},  {80, "29.wav"},  {108, "31.wav"},
                        {112, "35.wav"},  {136, "41.wav"}, {151, "58.wav"}};
  for (const Case& c : cases) {
    const std::string bytes = Voice(3, c.file);
    scene.PlayTileVoice(3, c.code);
    EXPECT_TRUE(Last() == bytes) << c.code;
  }
}

TEST_F(Voices, SubstituteSpeaksAsTheWildTileUnlessTheHandSaysOtherwise) {
  info.SetWord(34, 0);  // one dot is wild
  int32_t substitute = -1;
  for (int32_t code = 0; code < kMJTileCodeCount && substitute < 0; ++code)
    if (scene.IsSubstituteTile(code)) substitute = code;
  ASSERT_GE(substitute, 0);
  const std::string wild = Voice(1, "1.wav");
  const std::string own = Voice(1, std::to_string(mj_tiles::Index(substitute)) + ".wav");
  scene.PlayTileVoice(1, substitute);
  EXPECT_TRUE(Last() == wild);
  info.SetWord(31, 1);
  scene.PlayTileVoice(1, substitute);
  EXPECT_TRUE(Last() == own);
}

TEST_F(Voices, NothingPlaysWhenSilentForAnUnknownFaceOrAnOverlongPath) {
  Voice(3, "hu0.wav");
  Voice(3, "5.wav");
  app.silent = 1;
  scene.PlaySeatSound(3, "hu0");
  scene.PlayTileVoice(3, 4);
  EXPECT_EQ(Played(), 0u);
  app.silent = 0;
  scene.PlayTileVoice(3, kMJUnknownTile);
  scene.PlayTileVoice(3, kMJNoTile);
  EXPECT_EQ(Played(), 0u);
  // A folder that leaves no room in the path buffer plays nothing and says so.
  painter.SetFolder(3, folder_.path() + "/" + std::string(CMJScene::kVoicePathSize, 'x') + "/");
  scene.PlaySeatSound(3, "hu0");
  scene.PlayTileVoice(3, 4);
  EXPECT_EQ(Played(), 0u);
  EXPECT_EQ(scene.log.size(), 2u);
  // Without a painter there is no folder to play from.
  app.painter = nullptr;
  EXPECT_EQ(scene.GetSeatSoundFolder(3), "");
  EXPECT_EQ(scene.GetSeatSoundFolder(7), "");
}

// The generated voice folders hold a playable file for every name the table
// plays, in every seat voice set, and the program's effects and the game's
// sound files are all there.
TEST_F(Voices, GeneratedVoiceSetsHoldEveryFileTheTablePlays) {
  const std::string root = std::string(MJ_ASSET_DIR) + "/";
  auto playable = [&](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    const media::ClipId clip = backend_->Load(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    const bool ok = clip != 0 && backend_->LengthMs(clip) > 0;
    if (clip) backend_->Unload(clip);
    return ok;
  };
  for (const char* set : {"soundPt/00/", "soundPt/10/", "soundPy/00/", "soundPy/10/"}) {
    const std::string folder = root + "sound/" + set;
    for (int code = 0; code < 14; ++code)
      EXPECT_TRUE(playable(folder + scene.GetSoundName(code) + ".wav")) << set << code;
    for (int32_t tile = 0; tile < kMJTileCodeCount; ++tile)
      EXPECT_TRUE(playable(folder + std::to_string(scene.GetTileVoiceIndex(tile)) + ".wav")) << set << tile;
  }
  for (int id = 29000; id <= 29015; ++id) EXPECT_TRUE(playable(root + "res/sound/" + std::to_string(id) + ".wav")) << id;
  for (int id = 29100; id <= 29108; ++id) EXPECT_TRUE(playable(root + "res/sound/" + std::to_string(id) + ".wav")) << id;
  // The game's own files: the dice of a new hand and the clock's last seconds.
  EXPECT_TRUE(playable(root + "sound/dice.wav"));
  for (int seconds = 0; seconds <= 5; ++seconds)
    EXPECT_TRUE(playable(root + "sound/" + std::to_string(seconds) + ".wav")) << seconds;
}

}  // namespace
}  // namespace mj_test
