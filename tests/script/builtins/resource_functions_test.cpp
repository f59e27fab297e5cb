// 设置资源目录 and 动态加载.
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include "engine/util/path_split.h"
#include "engine/util/program_files.h"
#include "engine/image/palette_record.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace scripttest {
namespace {

// The resource manager is one object for the whole process, so a folder set by one test would stay
// for the next. The folder is saved when the fixture is constructed, before any test body runs,
// and put back in TearDown.
class ResourceFunctions : public BuiltinFixture {
 protected:
  void TearDown() override {
    ResourceManager::GetInstance().SetBaseDirectory(saved_.c_str());
    BuiltinFixture::TearDown();
  }
  std::string saved_ = ResourceManager::GetInstance().GetBaseDirectory();
};

TEST_F(ResourceFunctions, SetResourceFolderIsUnderTheProgramFolder) {
  ASSERT_EQ(Run("设置资源目录(\"脚本图库\"); 记录(\"on\");"), kScriptEnded);
  const std::string folder = ResourceManager::GetInstance().GetBaseDirectory();
  EXPECT_NE(folder.find("脚本图库"), std::string::npos) << folder;
  EXPECT_EQ(Records(), std::vector<std::string>{"on"});
}

TEST_F(ResourceFunctions, APathToAFileLoadsThatFileAndLeavesTheFolder) {
  // A palette file under the program folder: its name, one entry.
  const std::string folder = "resource_file_" + std::to_string(getpid());
  // The process id in the folder name keeps test runs going on at the same time out of each
  // other's files.
  const std::filesystem::path dir = std::filesystem::path(GetProgramFolder()) / folder;
  std::filesystem::create_directories(dir);
  // The layout is 32 bytes of name, 2 bytes of entry count and 3 bytes for the one entry, 37 in
  // all. The zero fill ends the 14-character name and supplies the high byte of the count, whose
  // low byte comes first.
  std::vector<char> quad(32 + 2 + 3, 0);
  std::memcpy(quad.data(), "script_palette", 14);
  quad[32] = 1;
  quad[34] = char(0xFF);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the script loads it.
  std::ofstream(dir / "one.quad", std::ios::binary).write(quad.data(), std::streamsize(quad.size()));
  const std::string before = ResourceManager::GetInstance().GetBaseDirectory();

  ASSERT_EQ(Run("设置资源目录(\"" + folder + "/one.quad\");"), kScriptEnded);
  const PaletteRecord* palette = ResourceManager::GetInstance().FindPalette("script_palette");
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->entries[0], 0xFF);
  EXPECT_EQ(ResourceManager::GetInstance().GetBaseDirectory(), before);
  std::filesystem::remove_all(dir);
}

TEST_F(ResourceFunctions, LoadOnDemandRegistersEachImageByItsFileName) {
  ResourceManager& resources = ResourceManager::GetInstance();
  // Registrations outlive a test, so this first makes sure that the name is still unknown.
  // Otherwise the check after the script would prove nothing.
  ASSERT_EQ(resources.GetImageId(SplitPathFileName("按需一.png")), 0u);
  // The first path has a folder part, yet the image is found below by its file name alone. The
  // test creates neither file, so registering a name does not depend on the image being there.
  ASSERT_EQ(Run("动态加载(\"牌/按需一.png\", \"按需二.bmp\");"), kScriptEnded);
  const uint32_t first = resources.GetImageId(SplitPathFileName("按需一.png"));
  EXPECT_NE(first, 0u);
  EXPECT_NE(resources.GetImageId(SplitPathFileName("按需二.bmp")), 0u);
  // Known names are not registered again.
  EXPECT_EQ(GameBase::FindImageResource("牌/按需一.png", nullptr, 1), first);
}

TEST_F(ResourceFunctions, BothNeedAValue) {
  // Each function gets a script of its own, because the first failure would stop a shared one. The
  // messages are expected in the order the scripts were started.
  ASSERT_EQ(Compile("脚本开始 甲(); 设置资源目录(); 脚本结束; 脚本开始 乙(); 动态加载(); 脚本结束;"), 2);
  EXPECT_EQ(Start("甲"), kScriptError);
  EXPECT_EQ(Start("乙"), kScriptError);
  host.Tick();
  EXPECT_EQ(Popups(), (std::vector<std::string>{CallFailure("甲", "设置资源目录", "参数不足!"),
                                                CallFailure("乙", "动态加载", "参数不足!")}));
}

}  // namespace
}  // namespace scripttest
