// The qorv program, started by the hall, plays an unattended hand in a
// program folder of its own while no file it writes may grow past a limit,
// as on a full disk (a file size limit, its signal ignored: a write past it
// fails). The hand goes on to its end; no screenshot, picture, report, log
// or settings file is left empty or in part, nor a file written aside; and
// each kind of failure is told once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "platform/core/gbk.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "support/temp_folder.h"
#include "tests/game/app/program_table.h"
#include "tests/game/support/png_reader.h"

namespace {

namespace fs = std::filesystem;

// The hand and the exit, after the start: the plain build on a quiet machine.
constexpr uint32_t kHandMs = 30000;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The client behind a file size limit of `blocks` × 512 bytes, its
// standard error with its standard output, which the hall passes on.
std::string LimitedClient(const fs::path& folder, int blocks) {
  const fs::path script = folder / "qorv-limited";
  std::ofstream(script) << "#!/bin/sh\ntrap '' XFSZ\nulimit -f " << blocks << "\nexec '" << MJ_QORV_PROGRAM
                        << "' \"$@\" 2>&1\n";
  fs::permissions(script, fs::perms::owner_all);
  return script.string();
}

TEST(FullDisk, TheHandGoesOnAndNoFileIsLeftEmptyOrInPart) {
  struct Case {
    const char* what;
    int blocks;
    bool log_fits;  // the log takes its lines; pictures do not fit
  } cases[] = {{"nothing fits", 0, false}, {"8 KiB", 16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gameserver::GameServer server;
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server, qorv_test::kQuickHand));
    TempFolder folder;
    const fs::path program = fs::path(folder.path()) / "program", shots = fs::path(folder.path()) / "shots";
    fs::create_directories(program);
    fs::create_directories(shots);
    qorv_test::MakeProgramFolder(program);
    std::vector<std::string> args = qorv_test::HallArgs(server.port(), 1001, 0);
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i] == "--client") args[i + 1] = LimitedClient(folder.path(), c.blocks);
    // The start, the hand and the exit each within the quiet figure at the
    // program's pace.
    testsupport::Pace pace;
    const ULONGLONG launched = GetTickCount64();
    testsupport::PipedProgram hall(
        MJ_HALL_PROGRAM, args,
        {"MJ_MODULE_DIR=" + program.string(), "QORV_SHOTS=" + shots.string(), "QORV_AUTOPLAY_HANDS=1"},
        pace.Ms(qorv_test::kStartWaitMs));
    ASSERT_TRUE(hall.Started());
    ASSERT_TRUE(qorv_test::WaitForStart(server, pace, launched)) << hall.Seen();
    ASSERT_TRUE(hall.WaitForLine("client exited with code 0", pace.Ms(kHandMs))) << hall.Seen();
    EXPECT_TRUE(hall.WaitForLine("hand 1:")) << "the hand was played to its end\n" << hall.Seen();
    server.Stop();

    // What was written is whole: a picture reads, a report ends.
    for (const auto& entry : fs::directory_iterator(shots)) {
      const std::string name = entry.path().filename().string();
      const std::string bytes = ReadFile(entry.path());
      if (entry.path().extension() == ".png") {
        qorv_test::PngPicture picture;
        EXPECT_TRUE(picture.Load(entry.path().string())) << name;
      } else {
        EXPECT_EQ(entry.path().extension(), ".json") << "left behind: " << name;
        EXPECT_TRUE(!bytes.empty() && (bytes.back() == '}' || bytes.back() == ']')) << name;
      }
    }
    EXPECT_FALSE(fs::exists(shots / "cloth.png")) << "a cloth does not fit in 8 KiB";
    std::string logs;
    const std::set<std::string> linked = {"skins", "res", "sound", "bass.dll", "system", "temp"};
    if (fs::exists(program / "temp")) {
      EXPECT_TRUE(fs::is_empty(program / "temp")) << "a notice left behind";
    }
    for (const auto& entry : fs::directory_iterator(program)) {
      const std::string name = entry.path().filename().string();
      if (linked.count(name)) continue;
      const std::string bytes = ReadFile(entry.path());
      EXPECT_FALSE(bytes.empty()) << "an empty " << name;
      if (entry.path().extension() == ".log") {
        EXPECT_TRUE(bytes.ends_with("\r\n")) << "a torn line in " << name;
        logs += GbkToUtf8(bytes);
      } else {
        EXPECT_EQ(name, "Qorv.ini") << "left behind";
      }
    }
    if (c.log_fits) {
      // Three pictures could not be written, then the cloth: each kind told once.
      EXPECT_EQ(Count(logs, "not saved, nor the next ones"), 1u) << logs;
      EXPECT_EQ(Count(logs, "cloth.png not saved"), 1u) << logs;
    } else {
      EXPECT_EQ(logs, "");
      EXPECT_EQ(Count(hall.Seen(), "cannot be written"), 1u) << "the log's failure, once\n" << hall.Seen();
    }
  }
}

}  // namespace
