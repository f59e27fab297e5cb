/*
 * Sends MCI command strings and checks both sides of them: the answer and error code that come
 * back, and the starts and loaded clips that the recording backend has noted. Sound files are
 * written into `folder_` first, then opened by path or under an alias, and that name addresses the
 * device until it is closed. Playback ends when a test calls FinishAll.
 */
#include <gtest/gtest.h>

#include "platform/media/mmsystem.h"
#include "sound_fixture.h"

namespace {

class MciTest : public RecordingSoundTest {
 protected:
  // Sends the command and returns its answer; the error goes to `error_`.
  std::string Send(const std::string& command) {
    // The return reads this as a C string, so mciSendString has to write one on failure too;
    // ErrorsAreReportedAndChangeNothing pins that.
    char answer[260];
    error_ = mciSendString(command.c_str(), answer, sizeof answer, nullptr);
    return answer;
  }
  // Holds the result of the latest Send only, so check it before sending again.
  MCIERROR error_ = 0;
};

// The engine's music steps: open, length, play, the looping check that
// finds the music stopped, rewind and play again, close.
TEST_F(MciTest, MusicOpensPlaysLoopsAndCloses) {
  std::string path = folder_.Write("sound/Classic/default.wav", AsText(Tone(1500)));
  Send("open " + path);
  ASSERT_EQ(error_, 0u);
  EXPECT_EQ(Send("status " + path + " length"), "1500");
  EXPECT_EQ(Send("status " + path + " mode"), "stopped");

  Send("play " + path);
  ASSERT_EQ(error_, 0u);
  EXPECT_EQ(Send("status " + path + " mode"), "playing");
  ASSERT_EQ(backend_->Starts().size(), 1u);

  backend_->FinishAll();  // the music has played to its end
  EXPECT_EQ(Send("status " + path + " mode"), "stopped");
  // A finished device stays at its end, 1500 ms, until the seek takes it back to 0.
  EXPECT_EQ(Send("status " + path + " position"), "1500");
  Send("seek " + path + " to start");
  EXPECT_EQ(error_, 0u);
  EXPECT_EQ(Send("status " + path + " position"), "0");
  Send("play " + path);
  // Starts accumulates over the test, so the replay is entry 1.
  ASSERT_EQ(backend_->Starts().size(), 2u);
  EXPECT_EQ(backend_->Starts()[1].options.start_ms, 0u);
  EXPECT_EQ(Send("status " + path + " mode"), "playing");

  Send("close " + path);
  EXPECT_EQ(error_, 0u);
  EXPECT_TRUE(backend_->Playing().empty());
  EXPECT_EQ(backend_->LoadedClips(), 0u);
  Send("status " + path + " mode");
  EXPECT_EQ(error_, MCIERR_INVALID_DEVICE_NAME);
}

TEST_F(MciTest, AliasesPositionsAndPauseResume) {
  std::string path = folder_.Write("my music.wav", AsText(Tone(2000)));
  // The quotes keep the space in the file name from splitting the path. Later commands spell the
  // alias `tune` and `TUNE`: its case does not matter.
  Send("open \"" + path + "\" type waveaudio alias Tune");
  ASSERT_EQ(error_, 0u);
  Send("play tune from 500");
  ASSERT_EQ(backend_->Starts().size(), 1u);
  EXPECT_EQ(backend_->Starts()[0].options.start_ms, 500u);
  Send("pause TUNE");
  EXPECT_EQ(Send("status tune mode"), "paused");
  EXPECT_EQ(Send("status tune position"), "500");
  Send("resume tune");
  // Resuming shows up as a second backend start, at the position where the pause left off.
  ASSERT_EQ(backend_->Starts().size(), 2u);
  EXPECT_EQ(backend_->Starts()[1].options.start_ms, 500u);
  // The clip is 2000 ms long, so 2500 lies past its end.
  Send("seek tune to 2500");
  EXPECT_EQ(error_, MCIERR_OUTOFRANGE);
  Send("open \"" + path + "\" alias tune");
  EXPECT_EQ(error_, MCIERR_DEVICE_OPEN);
}

TEST_F(MciTest, ErrorsAreReportedAndChangeNothing) {
  std::string garbage = folder_.Write("garbage.mp3x", "not music at all");
  // Two cases fix the order of checks: `dance` on an unopened name reports the name, not the verb,
  // and `loudly` is refused before the garbage file's contents are judged.
  struct Case {
    std::string command;
    MCIERROR error;
  } cases[] = {
      {"", MCIERR_MISSING_COMMAND_STRING},
      {"open " + folder_.path() + "/missing.wav", MCIERR_FILE_NOT_FOUND},
      {"open /dev/zero", MCIERR_FILE_NOT_FOUND},  // not a file: never read
      {"open " + folder_.path(), MCIERR_FILE_NOT_FOUND},
      {"open " + garbage, MCIERR_INVALID_FILE},
      {"play nothing", MCIERR_INVALID_DEVICE_NAME},
      {"dance " + garbage, MCIERR_INVALID_DEVICE_NAME},
      {"open " + garbage + " loudly", MCIERR_UNRECOGNIZED_KEYWORD},
  };
  for (const auto& c : cases) {
    // Filled beforehand, so the empty answer below proves that a failing command clears the
    // buffer.
    char answer[8] = "x";
    EXPECT_EQ(mciSendString(c.command.c_str(), answer, sizeof answer, nullptr), c.error) << c.command;
    EXPECT_STREQ(answer, "");
  }
  EXPECT_EQ(backend_->LoadedClips(), 0u);
}

TEST_F(MciTest, AnswerIsCutToItsBuffer) {
  std::string path = folder_.Write("a.wav", AsText(Tone(1234)));
  Send("open " + path + " alias a");
  // Room for two digits and the terminator: "1234" comes back as "12", and the call still
  // succeeds.
  char answer[3];
  EXPECT_EQ(mciSendString("status a length", answer, sizeof answer, nullptr), 0u);
  EXPECT_STREQ(answer, "12");
}

}  // namespace
