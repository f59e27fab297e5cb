/*
 * Checks the log from the formatting of one line up to the daily file on disk. The OzlLogLine
 * cases call the formatting functions directly with a made-up time. The LogFolder cases point
 * MJ_MODULE_DIR at a temporary folder, call OzlLogInit with a name and flags, log, and read the
 * file back. Since the log's settings are global, each of these cases calls OzlLogInit first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "messaging/ozl_log.h"
#include "messaging/split_join.h"
#include "platform/core/time.h"

namespace fs = std::filesystem;

namespace {

// Gives the program a folder of its own, so the daily file lands there.
class LogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder.
    folder_ = fs::temp_directory_path() / ("ozl-log-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    setenv("MJ_MODULE_DIR", folder_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("MJ_MODULE_DIR");
    fs::remove_all(folder_);
  }
  // Opens the file in binary mode so that the carriage returns can be checked byte for byte. A
  // file that does not exist gives an empty text, which the case without the file flag relies on.
  std::string ReadToday(const char* name) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::ifstream in(folder_ / OzlLogFileName(name, now).GetString(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path folder_;
};

}  // namespace

TEST(OzlLogLine, FormatsDateTimeAndLineEnd) {
  SYSTEMTIME t;
  t.wYear = 2026, t.wMonth = 12, t.wDay = 10, t.wHour = 13, t.wMinute = 5, t.wSecond = 9;
  EXPECT_EQ(OzlFormatLogLine(t, "packet length error! len = 4001", 0xA001D),
            "2026/12/10  13:05:09  packet length error! len = 4001\r\n");
  // With the file flag alone no line end is added.
  EXPECT_EQ(OzlFormatLogLine(t, "x", OZL_LOG_FILE), "2026/12/10  13:05:09  x");
  EXPECT_STREQ(OzlLogFileName("Game", t), "Game20261210.log");
  // Just after midnight the date, and so the file, is the next day's.
  SYSTEMTIME next = t;
  next.wDay = 11, next.wHour = 0, next.wMinute = 0, next.wSecond = 1;
  EXPECT_STREQ(OzlLogFileName("Game", next), "Game20261211.log");
}

TEST(OzlLogLine, CutsOverlongTextAndKeepsTheLineEnd) {
  SYSTEMTIME t;
  t.wYear = 2026, t.wMonth = 1, t.wDay = 2;
  std::string text(10000, 'a');
  std::string line = OzlFormatLogLine(t, text, OZL_LOG_CRLF);
  // The cut falls on the text and not on the finished line, so the line end still fits within the
  // buffer size less one for the terminator.
  EXPECT_EQ(line.size(), OZL_LOG_BUFFER_SIZE - 1);
  EXPECT_EQ(line.substr(line.size() - 3), "a\r\n");
  // A GBK double-byte character is never cut in half.
  std::string gbk(5000, '\xB0');
  line = OzlFormatLogLine(t, gbk, 0);
  // Date, time and their spaces take 22 bytes; what follows must be an even number, that is, whole
  // pairs.
  EXPECT_EQ((line.size() - 22) % 2, 0u);
}

TEST_F(LogFolder, ManyThreadsWriteWholeLinesToTheDailyFile) {
  OzlLogInit("MsgLog", 0xA001D);
  constexpr int kThreads = 8, kLines = 150;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) OzlLog("thread %d line %d %s", t, i, std::string(200, char('a' + t)).c_str());
    });
  }
  for (auto& thread : threads) thread.join();
  // An overlong message is cut, not overrun.
  OzlLog("%s", std::string(9000, 'z').c_str());
  std::string text = ReadToday("MsgLog");
  // Text mode on disk: the "\r\n" line end is stored as 0D 0D 0A.
  std::istringstream lines(text);
  std::string line;
  int counted = 0, long_lines = 0;
  std::vector<int> next(kThreads, 0);
  while (std::getline(lines, line)) {
    if (line.find("zzz") != std::string::npos) {
      ++long_lines;
      EXPECT_EQ(line.size(), OZL_LOG_BUFFER_SIZE - 1);  // 4095 bytes of line, one more CR, no LF
      continue;
    }
    int year, month, day, hour, minute, second, t = -1, i = -1, used = 0;
    // Eight conversions are expected: six for date and time, then thread and line number. The %n
    // does not count as one; it stores where the repeated letters begin.
    ASSERT_EQ(std::sscanf(line.c_str(), "%4d/%2d/%2d  %2d:%2d:%2d  thread %d line %d %n", &year,
                          &month, &day, &hour, &minute, &second, &t, &i, &used),
              8)
        << line.substr(0, 80);
    ASSERT_EQ(line.substr(0, 22).find_first_not_of("0123456789/: "), std::string::npos);
    ASSERT_TRUE(t >= 0 && t < kThreads);
    // getline removes only the line feed, so both carriage returns of 0D 0D 0A remain. A line
    // mixed with another thread's text would fail here.
    EXPECT_EQ(line.substr(size_t(used)), std::string(200, char('a' + t)) + "\r\r");
    EXPECT_EQ(i, next[t]++);  // each thread's lines in its own order
    ++counted;
  }
  EXPECT_EQ(counted, kThreads * kLines);
  EXPECT_EQ(long_lines, 1);
}

TEST_F(LogFolder, WritesNoFileWithoutTheFileFlag) {
  OzlLogInit("MsgQuiet", OZL_LOG_CRLF);
  OzlLog("nothing");
  EXPECT_TRUE(ReadToday("MsgQuiet").empty());
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(LogFolder, PieceJoinerReportsAnOverlongPiece) {
  OzlLogInit("MsgJoin", 0xA001D);
  std::vector<BYTE> stream(4 + 4001, 0);
  // The piece length is stored low byte first: 0xA1 + 0x0F * 256 = 4001, one more than the limit
  // of 4000 passed to JoinPieces.
  stream[0] = 0xA1, stream[1] = 0x0F;  // 4001
  COzlBuffer out;
  EXPECT_EQ(JoinPieces(stream, out, 4000), 0u);
  std::string text = ReadToday("MsgJoin");
  EXPECT_NE(text.find("  packet length error! len = 4001\r\r\n"), std::string::npos) << text;
}
