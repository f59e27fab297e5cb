/*
 * Loads bass.dll by path and calls its entry points through GetProcAddress, with a recording
 * backend in place of real audio so that starts, stops and loaded clips can be counted. Each test
 * first calls InstallSoundLibrary, which picks the API variant. LoadAndStart then writes the file,
 * loads the module and calls BASS_Init and BASS_Start. From there a sample handle yields a channel
 * handle, and playing the channel shows up as a voice in backend_. The fixture's module_ is shared
 * by the lookups and by the teardown that frees the library.
 */
#include <gtest/gtest.h>

#include "platform/core/modules.h"
#include "platform/media/sound_library.h"
#include "sound_fixture.h"

namespace {

using namespace media;

// Keeps module_ null until LoadAndStart succeeds in loading, so a test that never loads the
// library skips BASS_Free and FreeLibrary at the end.
class SoundLibraryTest : public RecordingSoundTest {
 protected:
  // The order matters: BASS_Free has to be looked up and called while the module is still loaded,
  // and the base teardown comes last so that the recording backend stays installed until the
  // library has let go of it.
  void TearDown() override {
    if (module_) {
      plat::ProcAs<BassFree>(GetProcAddress(module_, "BASS_Free"))();
      FreeLibrary(module_);
    }
    plat::UnregisterModule(kSoundLibraryFile);
    RecordingSoundTest::TearDown();
  }
  template <class F>
  F Entry(const char* name) {
    // EXPECT is used because an ASSERT cannot return from a function with a result. The name is
    // streamed so a missing entry point can be told from the others.
    FARPROC proc = GetProcAddress(module_, name);
    EXPECT_TRUE(proc) << name;
    return plat::ProcAs<F>(proc);
  }
  // Loads the library from the program folder and starts it as the engine does.
  void LoadAndStart() {
    // The contents don't matter, but the file must exist: a registered module alone does not load,
    // as the first test shows.
    folder_.Write("bass.dll", "stand-in");
    module_ = LoadLibrary((folder_.path() + "\\bass.dll").c_str());
    ASSERT_TRUE(module_);
    // Device -1 is the default output and 44100 the output rate in Hz.
    ASSERT_TRUE(Entry<BassInit>("BASS_Init")(-1, 44100, 0, nullptr, nullptr));
    ASSERT_TRUE(Entry<BassStart>("BASS_Start")());
  }
  HMODULE module_ = nullptr;
};

// Loading needs both the file and the registration, so each half is tried without the other. The
// teardown unregisters a second time after this test, so unregistering a name that is already gone
// has to be tolerated.
TEST_F(SoundLibraryTest, AbsentWhenTheFileIsMissingOrNoModuleIsRegistered) {
  InstallSoundLibrary();
  EXPECT_EQ(LoadLibrary((folder_.path() + "/bass.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  plat::UnregisterModule(kSoundLibraryFile);
  folder_.Write("bass.dll", "stand-in");
  EXPECT_EQ(LoadLibrary((folder_.path() + "/bass.dll").c_str()), nullptr);
}

TEST_F(SoundLibraryTest, CurrentApiPlaysSamplesThroughChannels) {
  InstallSoundLibrary();
  LoadAndStart();
  // The engine tells the two APIs apart by the old play call.
  EXPECT_EQ(GetProcAddress(module_, "BASS_SamplePlayEx"), nullptr);
  // Only the presence of these names is checked here; none of them is called in this test.
  for (const char* name : {"BASS_GetVersion", "BASS_StreamCreateFile", "BASS_StreamFree", "BASS_ChannelGetInfo",
                           "BASS_ChannelFlags", "BASS_ChannelSetAttribute", "BASS_ChannelGetAttribute",
                           "BASS_ChannelIsSliding", "BASS_ChannelGetData", "BASS_ChannelPause",
                           "BASS_ChannelStop", "BASS_ChannelGetLength", "BASS_ChannelGetPosition",
                           "BASS_ChannelSetPosition", "BASS_ChannelSeconds2Bytes", "BASS_ChannelBytes2Seconds",
                           "BASS_SampleFree", "BASS_Stop", "BASS_Free"}) {
    EXPECT_TRUE(GetProcAddress(module_, name)) << name;
  }
  auto wave = Tone(400);
  std::string path = folder_.Write("sound/hu.wav", AsText(wave));
  auto load = Entry<BassSampleLoad>("BASS_SampleLoad");
  auto get_channel = Entry<BassSampleGetChannel>("BASS_SampleGetChannel");
  auto play = Entry<BassChannelPlay>("BASS_ChannelPlay");
  auto active = Entry<BassChannelIsActive>("BASS_ChannelIsActive");

  // A file is loaded with length 0, an image in memory with its real size. The 3 is the most
  // playbacks the sample may have at once.
  SampleHandle from_file = load(FALSE, path.c_str(), 0, 0, 3, kSampleOverPosition);
  SampleHandle from_memory = load(TRUE, wave.data(), 0, DWORD(wave.size()), 3, kSampleOverPosition);
  ASSERT_TRUE(from_file);
  ASSERT_TRUE(from_memory);
  // Both a missing path and seven bytes that are no WAV image give handle 0 instead of a sample.
  EXPECT_EQ(load(FALSE, (folder_.path() + "/none.wav").c_str(), 0, 0, 3, 0), 0u);
  EXPECT_EQ(load(TRUE, "garbage", 0, 7, 3, 0), 0u);

  ChannelHandle channel = get_channel(from_file, FALSE);
  ASSERT_TRUE(play(channel, TRUE));
  EXPECT_EQ(active(channel), kChannelPlaying);
  ASSERT_EQ(backend_->Starts().size(), 1u);
  // The backend receives the WAV image byte for byte, header included, not just decoded samples.
  EXPECT_EQ(backend_->Starts()[0].bytes, wave);
  // Ends the voice from the backend's side, as when a tone runs out; the channel must then read as
  // stopped with no stop call from the caller.
  backend_->FinishAll();
  EXPECT_EQ(active(channel), kChannelStopped);
}

TEST_F(SoundLibraryTest, AFourthPlaybackReplacesTheOldestOfThree) {
  InstallSoundLibrary();
  LoadAndStart();
  auto wave = Tone(400);
  SampleHandle sample =
      Entry<BassSampleLoad>("BASS_SampleLoad")(TRUE, wave.data(), 0, DWORD(wave.size()), 3, kSampleOverPosition);
  auto get_channel = Entry<BassSampleGetChannel>("BASS_SampleGetChannel");
  auto play = Entry<BassChannelPlay>("BASS_ChannelPlay");
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(play(get_channel(sample, FALSE), TRUE)) << i;
  // Four starts and one stop leave three voices. The stopped one must be starts[0], the first
  // begun.
  auto starts = backend_->Starts();
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_EQ(backend_->Stops(), std::vector<VoiceId>{starts[0].voice});
  EXPECT_EQ(backend_->Playing().size(), 3u);

  // Without the flag a fourth is refused.
  SampleHandle strict = Entry<BassSampleLoad>("BASS_SampleLoad")(TRUE, wave.data(), 0, DWORD(wave.size()), 1, 0);
  // With a maximum of 1 and no flags, the first playback takes the only slot, so the next request
  // for a channel returns 0 while it is still playing.
  ASSERT_TRUE(play(get_channel(strict, FALSE), TRUE));
  EXPECT_EQ(get_channel(strict, FALSE), 0u);
}

TEST_F(SoundLibraryTest, OldPlayCallPlaysAtTheGivenVolume) {
  InstallSoundLibrary(SoundLibraryApi::kWithOldPlayCall);
  LoadAndStart();
  auto play_ex = Entry<BassSamplePlayEx>("BASS_SamplePlayEx");
  ASSERT_TRUE(play_ex);
  auto wave = Tone(400);
  SampleHandle sample =
      Entry<BassSampleLoad>("BASS_SampleLoad")(TRUE, wave.data(), 0, DWORD(wave.size()), 3, kSampleOverPosition);
  // The arguments after the sample are start, frequency, volume, pan and loop. -1 keeps the
  // sample's own frequency and loop setting, and -101, just outside the pan range of -100 to 100,
  // keeps its default pan, which arrives as 0.
  ASSERT_TRUE(play_ex(sample, 0, -1, 50, -101, -1));
  ASSERT_EQ(backend_->Starts().size(), 1u);
  EXPECT_EQ(backend_->Starts()[0].options.volume, 50);
  EXPECT_EQ(backend_->Starts()[0].options.pan, 0);
}

TEST_F(SoundLibraryTest, NothingPlaysOnceFreedAndStaleHandlesAreRefused) {
  InstallSoundLibrary();
  LoadAndStart();
  auto wave = Tone(400);
  auto load = Entry<BassSampleLoad>("BASS_SampleLoad");
  SampleHandle sample = load(TRUE, wave.data(), 0, DWORD(wave.size()), 3, 0);
  ChannelHandle channel = Entry<BassSampleGetChannel>("BASS_SampleGetChannel")(sample, FALSE);
  ASSERT_TRUE(Entry<BassChannelPlay>("BASS_ChannelPlay")(channel, TRUE));
  ASSERT_TRUE(Entry<BassStop>("BASS_Stop")());
  EXPECT_TRUE(backend_->Playing().empty());
  // BASS_Free drops the loaded clips but leaves the module loaded, so the entry points can still
  // be called and must answer with failure.
  ASSERT_TRUE(Entry<BassFree>("BASS_Free")());
  EXPECT_EQ(backend_->LoadedClips(), 0u);
  EXPECT_FALSE(Entry<BassChannelPlay>("BASS_ChannelPlay")(channel, TRUE));
  EXPECT_EQ(load(TRUE, wave.data(), 0, DWORD(wave.size()), 3, 0), 0u);
  // A handle that was never given out reads as stopped, not as an error.
  EXPECT_EQ(Entry<BassChannelIsActive>("BASS_ChannelIsActive")(12345), kChannelStopped);
  // Initialised again for the teardown's Free.
  ASSERT_TRUE(Entry<BassInit>("BASS_Init")(-1, 44100, 0, nullptr, nullptr));
}

}  // namespace
