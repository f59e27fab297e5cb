// Writes that fail part way, as on a full disk: a file size limit makes
// every write past it fail (with EFBIG, the signal it would raise ignored),
// so a write may go in whole, in part or not at all.
#include "platform/core/file_writes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/temp_folder.h"

namespace {

class FileWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    old_signal_ = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit_), 0);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    signal(SIGXFSZ, old_signal_);
  }

  // No file may grow past `bytes` from now on.
  void LimitFilesTo(rlim_t bytes) {
    rlimit limit = old_limit_;
    limit.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  TempFolder folder;
  sighandler_t old_signal_ = SIG_DFL;
  rlimit old_limit_{};
};

TEST_F(FileWrites, AWholeFileThatDoesNotFitLeavesTheOldOneAndNothingElse) {
  const std::string old_text(100, 'o');
  const std::string path = folder.Write("shot.png", old_text);
  LimitFilesTo(1000);
  errno = 0;
  EXPECT_FALSE(WriteFileWhole(path, std::string(4000, 'n')));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_FALSE(WriteFileWhole(folder.path() + "/cloth.png", std::string(4000, 'n')));
  EXPECT_EQ(folder.Read("shot.png"), old_text);
  EXPECT_EQ(Entries(), std::set<std::string>{"shot.png"}) << "no empty, partial or part file";
  // A writer that fails by itself is the same.
  EXPECT_FALSE(WriteFileWhole(path, [](FILE* file) {
    std::fputs("half", file);
    return false;
  }));
  EXPECT_EQ(folder.Read("shot.png"), old_text);

  ASSERT_TRUE(WriteFileWhole(path, std::string(900, 'n')));
  EXPECT_EQ(folder.Read("shot.png"), std::string(900, 'n'));
  EXPECT_EQ(Entries(), std::set<std::string>{"shot.png"});
}

TEST_F(FileWrites, ALineThatDoesNotFitLeavesNoFileAndNoTornLine) {
  const std::string path = folder.path() + "/Game20240101.log";
  LimitFilesTo(0);
  EXPECT_FALSE(AppendToFile(path, "first line\r\n"));
  EXPECT_TRUE(Entries().empty()) << "no empty log";

  LimitFilesTo(30);
  ASSERT_TRUE(AppendToFile(path, "first line\r\n"));
  errno = 0;
  EXPECT_FALSE(AppendToFile(path, "a second line that runs past the limit\r\n"));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(folder.Read("Game20240101.log"), "first line\r\n");
  ASSERT_TRUE(AppendToFile(path, "third\r\n"));
  EXPECT_EQ(folder.Read("Game20240101.log"), "first line\r\nthird\r\n");
}

TEST_F(FileWrites, ALogThatCannotBeWrittenIsToldOnceUntilALineGoesIn) {
  const std::string path = folder.path() + "/Game20240101.log";
  // Standard error into a pipe: a file could not take it under the limit.
  auto told = [&](int lines) {
    int pipe_ends[2];
    EXPECT_EQ(pipe(pipe_ends), 0);
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(pipe_ends[1], 2);
    for (int i = 0; i < lines; ++i) AppendLogLine(path, "line\r\n");
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(pipe_ends[1]);
    std::string text;
    char chunk[512];
    for (ssize_t n; (n = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) text.append(chunk, size_t(n));
    close(pipe_ends[0]);
    size_t count = 0;
    for (size_t at = text.find("cannot be written"); at != std::string::npos; at = text.find("cannot be written", at + 1))
      ++count;
    return count;
  };
  LimitFilesTo(0);
  EXPECT_EQ(told(5), 1u);
  LimitFilesTo(old_limit_.rlim_cur);
  EXPECT_EQ(told(1), 0u);
  LimitFilesTo(0);
  EXPECT_EQ(told(3), 1u) << "told again after a line went in";
}

}  // namespace
