// The program's WAV resources as the media layer finds them.
#include <gtest/gtest.h>

#include "framework/sound_utils.h"
#include "framework/support/test_game_app.h"
#include "platform/media/sound_fixture.h"
#include "platform/media/sound_resources.h"
#include "platform/win/input.h"

namespace fw_test {
namespace {

TEST(SoundResources, FoundBesideTheProgramByTypeAndIdAndKept) {
  TempFolder folder;
  ProgramFolder program(folder.path());
  folder.Write("res/sound/29014.wav", "RIFF....WAVE");
  TestGameApp app;
  app.InstallSoundResources();
  auto bytes = media::FindResourceBytes(nullptr, MAKEINTRESOURCE(29014), "sound");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "RIFF....WAVE");
  // Kept for the run, as a module's resources are: the file may go.
  std::filesystem::remove(folder.path() + "/res/sound/29014.wav");
  auto again = media::FindResourceBytes(nullptr, MAKEINTRESOURCE(29014), "sound");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->data(), bytes->data());
  // Other types, named resources and missing ids are not there.
  EXPECT_FALSE(media::FindResourceBytes(nullptr, MAKEINTRESOURCE(29014), "WAVE"));
  EXPECT_FALSE(media::FindResourceBytes(nullptr, "click", "sound"));
  EXPECT_FALSE(media::FindResourceBytes(nullptr, MAKEINTRESOURCE(29015), "sound"));
}

// A resource the program lacks is played as no sound: the one playing stops,
// as the system's own voice does, instead of running on under the new cue.
TEST(SoundResources, AMissingResourceStopsTheSoundThatPlays) {
  TempFolder folder;
  ProgramFolder program(folder.path());
  const std::vector<uint8_t> wave = Tone(500);
  folder.Write("res/sound/29014.wav", AsText(wave));
  auto backend = std::make_shared<media::RecordingBackend>(false);
  media::SetAudioBackend(backend);
  TestGameApp app;
  app.InstallSoundResources();

  PlaySoundResourceId(29014, SND_ASYNC);
  ASSERT_EQ(backend->Playing().size(), 1u);
  const media::VoiceId first = backend->Playing()[0];
  EXPECT_EQ(backend->Starts()[0].bytes, wave);

  PlaySoundResourceId(29999, SND_ASYNC);
  EXPECT_TRUE(backend->Playing().empty());
  EXPECT_EQ(backend->Stops(), std::vector<media::VoiceId>{first});
  EXPECT_EQ(backend->Starts().size(), 1u) << "nothing else starts";

  PlaySound(nullptr, nullptr, SND_PURGE);
  media::SetResourceFinder(nullptr);
  media::SetAudioBackend(nullptr);
}

}  // namespace
}  // namespace fw_test
