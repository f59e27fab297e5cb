#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/media/mmsystem.h"
#include "platform/media/sdl_mixer_backend.h"
#include "sound_fixture.h"

namespace {

// SDL's dummy driver consumes sound at the device's rate, so these run as
// long as their tones.
class SdlMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = media::SdlMixerBackend::Open("dummy");
    ASSERT_TRUE(backend_);
  }
  // The system sound holds the backend it played on: release it, so the
  // next test can open the mixer again.
  void TearDown() override {
    PlaySound(nullptr, nullptr, SND_PURGE);
    media::SetAudioBackend(nullptr);
  }
  std::shared_ptr<media::SdlMixerBackend> backend_;
};

TEST_F(SdlMixerTest, GeneratedWavePlaysToItsEnd) {
  EXPECT_EQ(backend_->DriverName(), "dummy");
  auto wave = Tone(250, 440, 44100);  // the mixer's own rate: no resampling
  media::ClipId clip = backend_->Load(wave);
  ASSERT_TRUE(clip);
  EXPECT_EQ(backend_->LengthMs(clip), 250u);
  media::VoiceId voice = backend_->Start(clip, {});
  ASSERT_TRUE(voice);
  EXPECT_TRUE(backend_->IsPlaying(voice));
  ASSERT_TRUE(backend_->Wait(voice, 10000));
  EXPECT_FALSE(backend_->IsPlaying(voice));
  EXPECT_EQ(backend_->PositionMs(voice), 250u);  // every sample went through the mixer
}

TEST_F(SdlMixerTest, StopEndsAVoiceEarlyAndUnloadEndsItsVoices) {
  media::ClipId clip = backend_->Load(Tone(5000, 440, 22050));
  ASSERT_TRUE(clip);
  media::VoiceId first = backend_->Start(clip, {});
  media::VoiceOptions later;
  later.start_ms = 1000;
  media::VoiceId second = backend_->Start(clip, later);
  ASSERT_TRUE(first && second);
  backend_->Stop(first);
  EXPECT_TRUE(backend_->Wait(first, 0));
  EXPECT_LT(backend_->PositionMs(first), 5000u);
  EXPECT_TRUE(backend_->IsPlaying(second));
  EXPECT_GE(backend_->PositionMs(second), 1000u);
  backend_->Unload(clip);
  EXPECT_TRUE(backend_->Wait(second, 0));
  EXPECT_EQ(backend_->Start(clip, {}), 0u);
}

// Voices are mono 22050 Hz files, held at the mixer's 44100 Hz stereo: a
// loaded clip costs that, not the conversion's worst-case buffer (a
// client that had spoken every tile held tens of megabytes too many).
TEST_F(SdlMixerTest, ALoadedClipHoldsWhatItsSoundFills) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps books of its own";
#endif
  const auto wave = Tone(1000, 440, 22050);
  constexpr size_t kSecondHeld = 44100 * 2 * 2;
  auto heap = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  const size_t before = heap();
  std::vector<media::ClipId> clips;
  for (int i = 0; i < 8; ++i) clips.push_back(backend_->Load(wave));
  const size_t grown = heap() - before;
  EXPECT_LT(grown, clips.size() * kSecondHeld * 5 / 4);
  for (media::ClipId c : clips) {
    EXPECT_EQ(backend_->LengthMs(c), 1000u);
    backend_->Unload(c);
  }
}

TEST_F(SdlMixerTest, RefusesWhatItCannotDecode) {
  const std::string text = "RIFF\x04\0\0\0WAVEjunk";
  EXPECT_EQ(backend_->Load(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size())), 0u);
  EXPECT_EQ(backend_->Load({}), 0u);
}

TEST_F(SdlMixerTest, PlaySoundRunsThroughTheMixer) {
  media::SetAudioBackend(backend_);
  auto wave = Tone(150, 440, 22050);
  EXPECT_TRUE(sndPlaySound(reinterpret_cast<LPCSTR>(wave.data()), SND_SYNC | SND_MEMORY));
}

// SDL's device threads in this process: an open device's thread wakes for
// every buffer, playing or not.
int AudioThreads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    count += name.rfind("SDLAudio", 0) == 0;
  }
  return count;
}

TEST(SdlMixerIdle, TheDeviceClosesWhileNothingPlaysAndOpensForTheNextSound) {
  auto backend = media::SdlMixerBackend::Open("dummy", 100);
  ASSERT_TRUE(backend);
  const media::ClipId clip = backend->Load(Tone(100, 440, 44100));
  ASSERT_TRUE(clip);
  // Music loops: the device stays however long the idle time has passed.
  media::VoiceOptions loop;
  loop.loop = true;
  const media::VoiceId music = backend->Start(clip, loop);
  ASSERT_TRUE(music);
  EXPECT_FALSE(backend->WaitDeviceClosed(400));
  EXPECT_EQ(AudioThreads(), 1);
  backend->Stop(music);
  // Silence: the device goes, and with it the thread that woke the process.
  ASSERT_TRUE(backend->WaitDeviceClosed(10000));
  EXPECT_EQ(AudioThreads(), 0);
  // The next sound opens it again, and the clip plays whole.
  const media::VoiceId again = backend->Start(clip, {});
  ASSERT_TRUE(again);
  EXPECT_TRUE(backend->DeviceOpen());
  ASSERT_TRUE(backend->Wait(again, 10000));
  EXPECT_EQ(backend->PositionMs(again), 100u);
  ASSERT_TRUE(backend->WaitDeviceClosed(10000));
  // A held output keeps the device and the voice where it is, silent or not.
  backend->HoldOutput(true);
  const media::VoiceId held = backend->Start(clip, {});
  ASSERT_TRUE(held);
  EXPECT_FALSE(backend->WaitDeviceClosed(400));
  EXPECT_TRUE(backend->IsPlaying(held));
  EXPECT_EQ(backend->PositionMs(held), 0u);
  backend->HoldOutput(false);
  EXPECT_TRUE(backend->Wait(held, 10000));
}

// The mixer's channels are gone with the closed device: closing the
// backend then must not halt them.
TEST(SdlMixerIdle, ABackendWhoseDeviceClosedForIdlenessClosesCleanly) {
  auto backend = media::SdlMixerBackend::Open("dummy", 50);
  ASSERT_TRUE(backend);
  const media::ClipId clip = backend->Load(Tone(50, 440, 44100));
  ASSERT_TRUE(clip);
  const media::VoiceId voice = backend->Start(clip, {});
  ASSERT_TRUE(voice);
  ASSERT_TRUE(backend->Wait(voice, 10000));
  ASSERT_TRUE(backend->WaitDeviceClosed(10000));
  backend.reset();
  // A new backend opens the device afresh.
  EXPECT_TRUE(media::SdlMixerBackend::Open("dummy", 50));
}

}  // namespace
