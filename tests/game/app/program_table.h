// What the tests of the whole qorv program share: the hands the stand-in
// server deals, the start request they wait for, the folder of the
// program's pictures and the hall's command line that starts the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "platform/core/time.h"
#include "support/pace.h"
#include "support/piped_program.h"
#include "support/shot_path.h"
#include "support/temp_folder.h"

namespace qorv_test {

// Chair 1, a bot, deals and throws; then the own chair (0) is to move, and
// its automatic play waits for its clock: the hand runs a while.
inline constexpr const char* kOwnTurnHand = R"(
hand
banker 1
dice 2 5
wild 114
chair 1 0 10 20 30 40 50 60 70 80 90 100 108 109 110
chair 0 1 11 21 31 41 51 61 71 81 91 101 111 112
chair 2 2 12 22 32 42 52 62 72 82 92 102 113 115
chair 3 3 13 23 33 43 53 63 73 83 93 103 116 117
draws 4 14 24 34 44 54 64 74 84 94
)";

// The own chair deals and throws first; its automatic play throws the 8万
// (16) with the default weights, a 9万 (8 or 26) with others. Chair 3 then
// draws the red dragon its hand waits for and wins: the hand ends one own
// turn after the deal.
inline constexpr const char* kOwnChoiceHand = R"(
hand
banker 0
dice 3 4
wild 114
chair 0 16 8 26 39 57 69 61 44 82 74 84 93 86 96
chair 1 0 4 11 20 28 37 47 52 66 77 88 99 130
chair 2 1 5 12 21 29 38 48 53 67 78 89 100 131
chair 3 108 115 122 109 116 123 110 117 124 111 118 125 112
draws 119 2 3 6 7 13 14 15 17 19
)";
// Chair 1, a bot, deals itself a finished hand and wins on it before
// anybody throws: the hand ends at once.
inline constexpr const char* kQuickHand = R"(
hand
banker 1
dice 3 4
wild 114
chair 1 0 1 2 3 4 5 6 7 8 36 37 38 72 81
chair 0 9 10 11 12 13 14 15 16 17 45 46 47 90
chair 2 18 19 20 21 22 23 24 25 26 54 55 56 99
chair 3 27 28 29 30 31 32 33 34 35 63 64 65 108
draws 109 110 111 112 113 115 116 117
)";

inline constexpr uint32_t kStartRequest = 201160;
// From the hall's start to the program's start request at the table: the
// plain build on a quiet machine. A test notes what it measured into its
// pace (support/pace.h). A start is waited for this long at that pace.
inline constexpr uint64_t kQuietStartMs = 1000;
inline constexpr uint32_t kStartWaitMs = 30000;

// Waits for the program at `server` to send `request` (its start, or its
// entry), for kStartWaitMs at `pace`; notes the time since `launched`, when
// the hall was started, into the pace.
inline ::testing::AssertionResult WaitForStart(gameserver::GameServer& server, testsupport::Pace& pace,
                                               ULONGLONG launched, uint32_t request = kStartRequest) {
  if (!server.WaitForRequest(request, int(pace.Ms(kStartWaitMs))))
    return ::testing::AssertionFailure() << "no request " << request << " within " << pace.Ms(kStartWaitMs) << " ms";
  pace.Note(GetTickCount64() - launched, kQuietStartMs);
  pace.Print("the start");
  return ::testing::AssertionSuccess();
}

// The running test's picture folder: in `shots`, or kept in $MJ_SHOT_DIR.
inline std::string ProgramShotFolder(const TempFolder& shots) {
  const std::string dir =
      ShotPath(shots, std::string("qorv_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::create_directories(dir);
  return dir;
}

// A program folder of the test's (MJ_MODULE_DIR): the build's art, sounds
// and resources linked in, but for `replaced` (a path inside them, when
// given), which holds `bytes`, or is left out without them; the folders on
// its way are made.
inline void MakeProgramFolder(const std::filesystem::path& to, const std::filesystem::path& replaced = {},
                              const std::optional<std::string>& bytes = std::string()) {
  namespace fs = std::filesystem;
  struct Linker {
    static void Link(const fs::path& from, const std::vector<fs::path>& names, const fs::path& to,
                     const fs::path& replaced, const std::optional<std::string>& bytes) {
      const fs::path first = replaced.empty() ? fs::path() : *replaced.begin();
      for (const fs::path& name : names) {
        if (name != first) {
          fs::create_symlink(from / name, to / name);
        } else if (replaced.has_parent_path()) {
          fs::create_directory(to / name);
          std::vector<fs::path> inside;
          for (const auto& entry : fs::directory_iterator(from / name)) inside.push_back(entry.path().filename());
          Link(from / name, inside, to / name, replaced.lexically_relative(first), bytes);
        } else if (bytes) {
          std::ofstream(to / name, std::ios::binary) << *bytes;
        }
      }
    }
  };
  Linker::Link(MJ_ASSET_DIR, {"skins", "res", "sound", "bass.dll"}, to, replaced, bytes);
}

// The client's main window, as the hall names it in its output once the
// client announced it; 0 before.
inline uint32_t AnnouncedGameWindow(const std::string& hall_output) {
  const size_t at = hall_output.find("game window ");
  return at == std::string::npos ? 0 : uint32_t(std::stoul(hall_output.substr(at + 12)));
}

// The program the hall starts: this build's, or the one $MJ_TEST_QORV
// names, to measure another build's program the same way.
inline std::string ProgramUnderTest() {
  const char* other = std::getenv("MJ_TEST_QORV");
  return other && *other ? other : MJ_QORV_PROGRAM;
}

// The hall's options that start the program for `user` at chair `chair`
// of table 0 of the server on `port`.
inline std::vector<std::string> HallArgs(int port, uint32_t user, int chair, bool watching = false) {
  std::vector<std::string> args = {"--once",  "--client", ProgramUnderTest(), "--port", std::to_string(port),
                                   "--game",  "36",       "--user",        std::to_string(user),
                                   "--table", "0",        "--chair",       std::to_string(chair),
                                   "--title", "qorv"};
  if (watching) args.push_back("--watch");
  return args;
}

// What the player's program is started with on the X display `display`:
// no sound device, and the table it shows reported to the file `report`.
inline std::vector<std::string> PlayerEnv(const std::string& display, const std::string& report) {
  return {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "QORV_TABLE_REPORT=" + report};
}

// At a test's end: the hall, if it started, asks its program to close and
// is waited for until it tells the program's end.
inline void CloseHall(const std::unique_ptr<testsupport::PipedProgram>& hall) {
  if (!hall || !hall->Started()) return;
  hall->Say("close");
  hall->WaitForLine("client exited");
}

}  // namespace qorv_test
