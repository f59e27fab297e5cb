/*
 * Plays sounds through PlaySound and sndPlaySound from files, memory images and resources, and
 * reads from the recording backend which clips were started, stopped and freed. One system sound
 * plays at a time: a new one replaces it unless SND_NOSTOP is given, and SND_PURGE ends it.
 * Malformed sounds must be refused before anything starts. The last test calls ReadWaveFormat
 * directly on edited copies of a generated wave, without a backend.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/media/mmsystem.h"
#include "platform/media/sound_resources.h"
#include "sound_fixture.h"

namespace {

using PlaySoundTest = RecordingSoundTest;

TEST_F(PlaySoundTest, AsyncStartsAndNoStopLeavesThePlayingSoundAlone) {
  // The two tones differ in their bytes, so comparing `bytes` tells which of them the backend was
  // given.
  auto first = Tone(500, 440);
  auto second = Tone(300, 880);
  std::string a = folder_.Write("a.wav", AsText(first));
  std::string b = folder_.Write("b.wav", AsText(second));

  ASSERT_TRUE(sndPlaySound(a.c_str(), SND_ASYNC | SND_NODEFAULT));
  ASSERT_EQ(backend_->Starts().size(), 1u);
  EXPECT_EQ(backend_->Starts()[0].bytes, first);

  // 0x11: asynchronously without interrupting a playing sound.
  EXPECT_FALSE(PlaySound(b.c_str(), nullptr, SND_ASYNC | SND_NOSTOP | SND_FILENAME));
  // The refused call started nothing, and the first voice is still the one playing.
  EXPECT_EQ(backend_->Starts().size(), 1u);
  EXPECT_EQ(backend_->Playing(), std::vector<media::VoiceId>{backend_->Starts()[0].voice});

  // Once the first has ended, the same call plays.
  backend_->FinishAll();
  EXPECT_TRUE(PlaySound(b.c_str(), nullptr, SND_ASYNC | SND_NOSTOP | SND_FILENAME));
  ASSERT_EQ(backend_->Starts().size(), 2u);
  EXPECT_EQ(backend_->Starts()[1].bytes, second);
}

TEST_F(PlaySoundTest, ANewSoundReplacesThePlayingOneAndPurgeStopsIt) {
  std::string a = folder_.Write("a.wav", AsText(Tone(500, 440)));
  std::string b = folder_.Write("b.wav", AsText(Tone(500, 660)));
  ASSERT_TRUE(sndPlaySound(a.c_str(), SND_ASYNC));
  // Without SND_NOSTOP the second call stops the first sound instead of failing.
  ASSERT_TRUE(sndPlaySound(b.c_str(), SND_ASYNC));
  auto starts = backend_->Starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(backend_->Stops(), std::vector<media::VoiceId>{starts[0].voice});
  EXPECT_EQ(backend_->LoadedClips(), 1u);  // the replaced sound's clip is freed

  EXPECT_TRUE(PlaySound(nullptr, nullptr, SND_PURGE));
  EXPECT_TRUE(backend_->Playing().empty());
  EXPECT_EQ(backend_->LoadedClips(), 0u);
}

TEST_F(PlaySoundTest, SynchronousPlayReturnsWhenTheSoundHasEnded) {
  std::string a = folder_.Write("a.wav", AsText(Tone(200)));
  ASSERT_TRUE(PlaySound(a.c_str(), nullptr, SND_SYNC | SND_FILENAME));
  EXPECT_TRUE(backend_->Playing().empty());
  EXPECT_TRUE(backend_->Stops().empty());  // it ended by playing out
}

TEST_F(PlaySoundTest, MemoryImageIsCopiedToTheLengthItsHeaderDeclares) {
  auto image = Tone(100);
  image.resize(image.size() + 16, 0xEE);  // bytes behind the image are not read as sound
  // With SND_MEMORY the name argument points at the image itself. No length goes with it, so the
  // end has to come from the size in the RIFF header, which does not count the 16 added bytes.
  ASSERT_TRUE(sndPlaySound(reinterpret_cast<LPCSTR>(image.data()), SND_ASYNC | SND_NODEFAULT | SND_MEMORY | SND_NOSTOP));
  ASSERT_EQ(backend_->Starts().size(), 1u);
  EXPECT_EQ(backend_->Starts()[0].bytes.size(), image.size() - 16);
}

TEST_F(PlaySoundTest, ResourceSoundsComeThroughTheFinder) {
  auto wave = Tone(100, 550);
  HMODULE program = reinterpret_cast<HMODULE>(0x400000);
  // The finder captures `wave` and `program` by reference, so it must be removed before this
  // test's locals go.
  media::SetResourceFinder([&](HMODULE module, LPCSTR name, LPCSTR type) -> std::optional<std::span<const uint8_t>> {
    // A numeric resource id travels in the pointer's value, so `name` is compared as an integer
    // and not read as a string.
    if (module == program && reinterpret_cast<uintptr_t>(name) == 29001 && std::string(type) == "WAVE") {
      return std::span<const uint8_t>(wave);
    }
    return std::nullopt;
  });
  // 0x40015: resource, no stop, asynchronous.
  EXPECT_TRUE(PlaySound(reinterpret_cast<LPCSTR>(uintptr_t(29001)), program, SND_RESOURCE | SND_NOSTOP | SND_ASYNC));
  // The finder has no 29002, so the call fails and starts nothing; the single start counted below
  // is the first call's.
  EXPECT_FALSE(PlaySound(reinterpret_cast<LPCSTR>(uintptr_t(29002)), program, SND_RESOURCE | SND_ASYNC));
  // Removed ahead of the ASSERT, which would leave the test early on failure.
  media::SetResourceFinder(nullptr);
  ASSERT_EQ(backend_->Starts().size(), 1u);
  EXPECT_EQ(backend_->Starts()[0].bytes, wave);
}

TEST_F(PlaySoundTest, BadSoundsFailWithoutPlaying) {
  auto truncated = Tone(100);
  // The RIFF header takes 12 bytes and the fmt chunk's own header 8, so its 16-byte body spans 20
  // to 36 and a cut at 30 falls inside it.
  truncated.resize(30);  // the fmt chunk runs past the end
  auto no_data = Tone(100);
  no_data[36] = 'x';  // "data" becomes "xata"
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "hello, not a sound"},
      {"truncated", AsText(truncated)},
      {"no data chunk", AsText(no_data)},
  };
  for (const auto& c : cases) {
    std::string path = folder_.Write(std::string(c.name) + ".wav", c.bytes);
    EXPECT_FALSE(sndPlaySound(path.c_str(), SND_ASYNC)) << c.name;
  }
  EXPECT_FALSE(sndPlaySound((folder_.path() + "/missing.wav").c_str(), SND_ASYNC));
  // Three letters match RIFF and the fourth does not; the other eight bytes are zero.
  const uint8_t not_riff[12] = {'R', 'I', 'F', 'X'};
  EXPECT_FALSE(sndPlaySound(reinterpret_cast<LPCSTR>(not_riff), SND_ASYNC | SND_MEMORY));
  EXPECT_TRUE(backend_->Starts().empty());
}

TEST(WaveFormat, ReadsChunksInAnyOrderAndCutsAnOverlongDataChunk) {
  auto wave = Tone(1000, 440, 8000);  // 8000 samples, 16000 bytes
  auto format = media::ReadWaveFormat(wave);
  ASSERT_TRUE(format);
  // 8000 samples at 8000 per second make 1000 ms.
  EXPECT_EQ(format->LengthMs(), 1000u);
  EXPECT_EQ(format->channels, 1);

  // A writer that never patched the data size: the data ends with the file.
  auto unpatched = wave;
  // Bytes 40 to 43 hold the data chunk's size. It now claims 0xFFFFFFFF, so the reader has to stop
  // at the end of the file: 16044 - 44 = 16000 bytes.
  unpatched[40] = unpatched[41] = unpatched[42] = unpatched[43] = 0xFF;
  auto cut = media::ReadWaveFormat(unpatched);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->data_bytes, 16000u);

  // An odd-sized chunk before fmt is padded to an even size.
  std::vector<uint8_t> odd(wave.begin(), wave.begin() + 12);
  // The size says 3 but the body takes 4 bytes with its padding. A reader that skipped only 3
  // would look for the fmt chunk one byte early.
  const uint8_t list_chunk[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  odd.insert(odd.end(), std::begin(list_chunk), std::end(list_chunk));
  // The chunk goes in between the 12-byte RIFF header and fmt. The RIFF size is not raised for the
  // 12 added bytes, yet the full 1000 ms must still be found.
  odd.insert(odd.end(), wave.begin() + 12, wave.end());
  auto padded = media::ReadWaveFormat(odd);
  ASSERT_TRUE(padded);
  EXPECT_EQ(padded->LengthMs(), 1000u);
}

}  // namespace
