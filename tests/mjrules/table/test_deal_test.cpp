// The preset deal read from test.ini: a whole wall is used as it stands,
// anything else is logged and the wall is shuffled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_folder.h"
#include "table_fixtures.h"

namespace {

// Each test gets its own temporary folder and a table that looks for test.ini there, with four
// players already seated. A test writes the file, calls Start to deal, then compares the wall with
// the expected ids. Everything the table logs is collected in log_, so an empty log_ shows that no
// preset was rejected.
class TestDeal : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.path();
    t_ = MakeGameTable();
    t_.table->SetTestIniFolder(folder_.string());
    t_.table->SetLogSink([this](const std::string& line) { log_.push_back(line); });
    SeatFour(*t_.table);
  }

  // Opening the stream truncates the file, so a call also drops any line appended earlier. The
  // temporary stream closes at the end of the statement, so the text is on disk before the table
  // reads it.
  void WriteIni(const std::string& made, const std::string& total) {
    std::ofstream(folder_ / "test.ini") << "[Card]\nMade=" << made << "\nTotal=" << total << "\n";
  }
  std::string ReadIni() {
    std::stringstream s;
    s << std::ifstream(folder_ / "test.ini").rdbuf();
    return s.str();
  }
  void Start() {
    t_.table->InitRoundState({});
    ASSERT_EQ(StartPlainRound(*t_.table), kStartOk);
  }
  // No wall is scripted, so ScriptedRandom returns the identity permutation and a shuffled wall
  // holds id p at position p. A preset in any other order would fail here.
  bool WallIsShuffle() {
    for (int32_t pos = 0; pos < 136; ++pos)
      if (t_.table->GetWall()[pos].nId != pos) return false;
    return true;
  }

  TempFolder temp_;
  std::filesystem::path folder_;
  TableUnderTest<CMJTableEx> t_;
  std::vector<std::string> log_;
};

// The preset runs backwards, 135 at position 0 down to 0 at position 135, so it cannot be mistaken
// for the identity shuffle.
TEST_F(TestDeal, WholePresetWallIsDealt) {
  std::string total;
  for (int32_t id = 135; id >= 0; --id) total += std::to_string(id) + "|";
  WriteIni("1", total);
  Start();
  for (int32_t pos = 0; pos < 136; ++pos) EXPECT_EQ(t_.table->GetWall()[pos].nId, 135 - pos);
  EXPECT_TRUE(log_.empty());
}

TEST_F(TestDeal, MalformedPresetIsLoggedAndIgnored) {
  // Holds ids 0 to 134, one short of a wall. Each case that appends a single number therefore has
  // the right length of 136 and fails on that last entry alone.
  std::string whole;
  for (int32_t id = 0; id < 135; ++id) whole += std::to_string(id) + "|";
  const struct { const char* name; std::string total; } cases[] = {
      {"not a number", "1|2|x|"},
      {"too short", "1|2|3"},
      {"an id twice", whole + "0|"},
      {"out of range", whole + "136|"},
      {"negative", whole + "-5|"},
      {"huge", whole + "99999999999999999999|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    // The same table serves all cases, so it is reset before each new round, and log_ is cleared
    // so that the expected size of 1 counts this case only.
    t_.table->Reset(0);
    WriteIni("1", c.total);
    Start();
    EXPECT_TRUE(WallIsShuffle());
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("test.ini"), std::string::npos);
  }
}

TEST_F(TestDeal, SwitchedOffOrMissingFileIsNeitherReadNorWritten) {
  // The list is too short on purpose: had it been read despite Made=0, a log line would betray it
  // at the end.
  WriteIni("0", "5|4|3|");
  const std::string before = ReadIni();
  Start();
  EXPECT_TRUE(WallIsShuffle());
  EXPECT_EQ(ReadIni(), before);
  std::filesystem::remove(folder_ / "test.ini");
  t_.table->Reset(0);
  Start();
  EXPECT_TRUE(WallIsShuffle());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "test.ini"));
  EXPECT_TRUE(log_.empty());
}

// Made decides the direction. With 1, the file's 2 replaces the caller's 9; with 0, the caller's 3
// is written to the file. A null key yields 0.
TEST_F(TestDeal, IniIntegersAreReadWhenMadeAndWrittenOtherwise) {
  WriteIni("1", "");
  std::ofstream(folder_ / "test.ini", std::ios::app) << "Banker=2\n";
  int32_t value = 9;
  EXPECT_EQ(t_.table->TestIniInt("Banker", &value), 2);
  EXPECT_EQ(value, 2);
  WriteIni("0", "");
  value = 3;
  EXPECT_EQ(t_.table->TestIniInt("Banker", &value), 3);
  EXPECT_NE(ReadIni().find("Banker=3"), std::string::npos);
  EXPECT_EQ(t_.table->TestIniInt(nullptr, &value), 0);
}

// Without a folder of its own the table looks for test.ini beside the
// program, wherever the working directory is.
TEST_F(TestDeal, IniIsLookedForInTheProgramFolder) {
  WriteIni("1", "");
  std::ofstream(folder_ / "test.ini", std::ios::app) << "Banker=2\n";
  // This becomes the working directory and holds no test.ini, so a lookup relative to it could not
  // return the 2 stored in the program folder.
  const auto elsewhere = folder_ / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  const auto working = std::filesystem::current_path();
  std::filesystem::current_path(elsewhere);
  setenv("MJ_MODULE_DIR", folder_.c_str(), 1);
  t_.table->SetTestIniFolder("");
  int32_t value = 9;
  // The result is kept so that the environment and working directory, which the whole process
  // shares, are restored before anything is checked.
  const int32_t read = t_.table->TestIniInt("Banker", &value);
  unsetenv("MJ_MODULE_DIR");
  std::filesystem::current_path(working);
  EXPECT_EQ(read, 2);
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "test.ini"));
}

}  // namespace
