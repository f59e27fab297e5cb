// Music and effects on the recording backend, through the sound library
// and through the multimedia fallback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_base.h"
#include "engine/resource/resource_manager.h"
#include "engine/sound/sound_player.h"
#include "platform/core/modules.h"
#include "platform/media/sound_resources.h"
#include "platform/win/input.h"
#include "../../platform/media/sound_fixture.h"

namespace {

// Checks which sounds reach the recording backend when a SoundPlayer plays effects and music, with
// the sound library loaded and without it. SetUp writes two tones into the player's sound folder,
// and Started() returns the bytes of each start, so a test compares what was played with the tones
// themselves. Tests that need the library call LoadLibraryOf first; the others run on the
// fallback. Module registration and the resource finder live outside the fixture, so TearDown
// resets both before the base fixture goes.
class SoundPlayerTest : public RecordingSoundTest {
 protected:
  void SetUp() override {
    RecordingSoundTest::SetUp();
    folder_.Write("sounds/ding.wav", AsText(ding_));
    folder_.Write("sounds/dong.wav", AsText(dong_));
    player_.SetSoundFolder((folder_.path() + "/sounds/").c_str());
  }
  void TearDown() override {
    player_.Library().UnloadSoundDll();
    plat::UnregisterModule(media::kSoundLibraryFile);
    media::SetResourceFinder(nullptr);
    RecordingSoundTest::TearDown();
  }
  // The file's text is only a placeholder: InitSoundDll needs a bass.dll in the folder it is
  // given, while the functions behind it come from InstallSoundLibrary. Both must be in place
  // before the call.
  bool LoadLibraryOf(media::SoundLibraryApi api) {
    media::InstallSoundLibrary(api);
    folder_.Write("bass.dll", "stand-in");
    return player_.InitSoundDll(folder_.path().c_str());
  }
  // The images started so far, in order.
  std::vector<std::vector<uint8_t>> Started() const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& s : backend_->Starts()) out.push_back(s.bytes);
    return out;
  }

  // The frequencies differ so that the byte images differ and a comparison shows which sound
  // played. SetUp writes no file for chime_, so a test has to supply it as a resource.
  std::vector<uint8_t> ding_ = Tone(50, 440), dong_ = Tone(50, 660), chime_ = Tone(50, 880);
  SoundPlayer player_;
};

TEST_F(SoundPlayerTest, WithoutTheLibraryEffectsFallBackInTheOrderAsked) {
  // The finder captures this, so it must not outlive the fixture; TearDown clears it. The name is
  // compared as a pointer because MAKEINTRESOURCE packs the number 7 into the pointer value, which
  // is no string to read.
  media::SetResourceFinder([this](HMODULE, LPCSTR name, LPCSTR) -> std::optional<std::span<const uint8_t>> {
    if (name == MAKEINTRESOURCE(7)) return std::span<const uint8_t>(chime_);
    return std::nullopt;
  });
  EXPECT_FALSE(player_.InitSoundDll(folder_.path().c_str()));  // no bass.dll beside the program
  EXPECT_EQ(player_.PlayEffectInFolder("dong.wav"), 0u);
  backend_->FinishAll();  // the fallback plays one sound at a time
  player_.PlayEffectFile((folder_.path() + "/sounds/ding.wav").c_str());
  backend_->FinishAll();
  player_.PlayEffectResource(7, "WAVE");
  EXPECT_EQ(Started(), (std::vector<std::vector<uint8_t>>{dong_, ding_, chime_}));
}

TEST_F(SoundPlayerTest, TheLibraryCachesSamplesAndPlaysThemWithEitherApi) {
  for (auto api : {media::SoundLibraryApi::kCurrent, media::SoundLibraryApi::kWithOldPlayCall}) {
    SCOPED_TRACE(int(api));
    ASSERT_TRUE(LoadLibraryOf(api));
    EXPECT_EQ(player_.Library().GetState() & sound_state::kOldPlayCall,
              api == media::SoundLibraryApi::kWithOldPlayCall ? sound_state::kOldPlayCall : 0u);
    // Both passes share one backend, so only the starts after this count belong to the current
    // pass.
    const size_t before = backend_->Starts().size();
    player_.PlayEffectInFolder("ding.wav");
    player_.PlayEffectInFolder("dong.wav");
    player_.PlayEffectInFolder("ding.wav");  // found in the table, not loaded again
    EXPECT_EQ(player_.Library().SampleCount(), 2u);
    const auto started = Started();
    ASSERT_EQ(started.size(), before + 3);
    EXPECT_EQ(std::vector(started.begin() + long(before), started.end()),
              (std::vector<std::vector<uint8_t>>{ding_, dong_, ding_}));
    player_.Library().UnloadSoundDll();
  }
}

TEST_F(SoundPlayerTest, AfterUnloadingEffectsNoLongerReachTheLibrary) {
  ASSERT_TRUE(LoadLibraryOf(media::SoundLibraryApi::kCurrent));
  const media::SampleHandle sample = player_.LoadEffect((folder_.path() + "/sounds/ding.wav").c_str());
  ASSERT_NE(sample, 0u);
  player_.Library().UnloadSoundDll();
  plat::UnregisterModule(media::kSoundLibraryFile);
  // The handle was valid until the unload. A stale one has to be refused with false, without
  // reaching the unloaded library.
  EXPECT_FALSE(player_.PlaySample(sample));
  EXPECT_EQ(player_.LoadEffect("x.wav"), 0u);
  player_.PlayEffectInFolder("dong.wav");  // the fallback
  EXPECT_EQ(Started(), (std::vector<std::vector<uint8_t>>{dong_}));
}

TEST_F(SoundPlayerTest, SoundNamesWithoutAFileComeFromTheResourceManagersSounds) {
  // "chime.ogg" is registered as the sound resource "chime.sound"; no file
  // of the names below exists.
  folder_.Write("res/chime.ogg", AsText(chime_));
  ResourceManager& resources = ResourceManager::GetInstance();
  resources.SetBaseDirectory((folder_.path() + "/res/").c_str());
  const uint32_t id = resources.AddResource("chime.ogg", nullptr, ".sound", 0, 1);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(LoadLibraryOf(media::SoundLibraryApi::kCurrent));
  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"chime", true},                   // a bare name
      {"sounds\\chime.sound", true},    // a .sound that is no file
      {"chime.wav", false},              // a .wav is a file or nothing
      {"chime.txt", false},              // not a sound's extension
      {"bell", false},                   // no such resource
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(player_.LoadEffect(c.name) != 0, c.found);
  }
  // A .sound that is a file plays the file.
  folder_.Write("sounds/dong.sound", AsText(dong_));
  ASSERT_NE(player_.LoadEffect((folder_.path() + "/sounds/dong.sound").c_str()), 0u);
  // No FinishAll is needed between these two plays, unlike in the fallback test, because the
  // library does not wait for one sound to end before starting another.
  player_.PlayEffectFile("chime");
  player_.PlayEffectFile((folder_.path() + "/sounds/dong.sound").c_str());
  EXPECT_EQ(Started(), (std::vector<std::vector<uint8_t>>{chime_, dong_}));
  // The resource's bytes went back once the sample held its own.
  const ResourceRecord* record = resources.FindRecord(id);
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->HasPayload());
  // The manager is a single shared instance that outlives this test, so the resource is removed to
  // keep "chime.sound" from being found by later tests.
  resources.RemoveResource(id);
}

TEST_F(SoundPlayerTest, MusicThatCannotBeOpenedIsReportedAndLeavesNoDevice) {
  EXPECT_FALSE(player_.PlayMusic("missing.mp3"));
  EXPECT_FALSE(player_.IsMusicOpen());
  EXPECT_FALSE(player_.IsMusicPlaying());
  // Unlike missing.mp3 this file exists in the sound folder, so here the failure comes from its
  // content and not from the lookup.
  folder_.Write("sounds/broken.mp3", "not a sound");
  EXPECT_FALSE(player_.PlayMusic("broken.mp3"));
  EXPECT_FALSE(player_.IsMusicOpen());
  EXPECT_TRUE(player_.PlayMusic("ding.wav"));
  EXPECT_TRUE(player_.IsMusicPlaying());
  EXPECT_EQ(Started(), (std::vector<std::vector<uint8_t>>{ding_}));
}

TEST_F(SoundPlayerTest, MutedEffectsReturnTheMuteValueAndPlayNothing) {
  // A value other than 1 shows that the calls hand back the mute value itself and not just a flag.
  player_.SetMute(3);
  EXPECT_EQ(player_.PlayEffectInFolder("ding.wav"), 3u);
  EXPECT_EQ(player_.PlayEffectFile("ding.wav"), 3u);
  EXPECT_EQ(player_.PlayEffectResource(7, "WAVE"), 3u);
  EXPECT_TRUE(backend_->Starts().empty());
}

TEST_F(SoundPlayerTest, EndedMusicRestartsAtTheNextStatusQuery) {
  player_.PlayMusic("dong.wav");
  ASSERT_TRUE(player_.IsMusicPlaying());
  ASSERT_EQ(Started().size(), 1u);
  backend_->FinishAll();
  // With the default interval, calls 1 to 100 only count, so the ended music stays silent and the
  // number of starts remains 1.
  for (int i = 0; i < 100; ++i) player_.KeepMusicLooping();
  EXPECT_EQ(Started().size(), 1u);
  player_.KeepMusicLooping();  // the 101st call asks the device
  EXPECT_EQ(Started(), (std::vector<std::vector<uint8_t>>{dong_, dong_}));
  player_.PlayMusic("ding.wav");  // closes the first device
  EXPECT_EQ(Started().back(), ding_);
  // The restarted dong_ was still playing when ding_ began, so a count of 1 proves that the
  // earlier music was stopped.
  EXPECT_EQ(backend_->Playing().size(), 1u);
}

TEST_F(SoundPlayerTest, TheScenesEventPassKeepsItsMusicLooping) {
  GameBase scene;
  // This is the scene's own player, separate from player_, so it needs its sound folder set again.
  SoundPlayer& music = scene.Entities().Sound();
  music.SetSoundFolder((folder_.path() + "/sounds/").c_str());
  // With an interval of 0 the single ProcessEvents call below is enough to query the device; the
  // default would take 101 calls.
  music.SetCheckInterval(0);
  music.PlayMusic("ding.wav");
  backend_->FinishAll();
  scene.ProcessEvents();
  EXPECT_EQ(Started(), (std::vector<std::vector<uint8_t>>{ding_, ding_}));
}

}  // namespace
