// The program's WAV resources as the media layer finds them.
#include <gtest/gtest.h>

#include "framework/support/test_game_app.h"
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

}  // namespace
}  // namespace fw_test
