// 设置资源目录 and 动态加载.
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include "engine/util/path_split.h"

namespace scripttest {
namespace {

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

TEST_F(ResourceFunctions, LoadOnDemandRegistersEachImageByItsFileName) {
  ResourceManager& resources = ResourceManager::GetInstance();
  ASSERT_EQ(resources.GetImageId(SplitPathFileName("按需一.png")), 0u);
  ASSERT_EQ(Run("动态加载(\"牌/按需一.png\", \"按需二.bmp\");"), kScriptEnded);
  const uint32_t first = resources.GetImageId(SplitPathFileName("按需一.png"));
  EXPECT_NE(first, 0u);
  EXPECT_NE(resources.GetImageId(SplitPathFileName("按需二.bmp")), 0u);
  // Known names are not registered again.
  EXPECT_EQ(GameBase::FindImageResource("牌/按需一.png", nullptr, 1), first);
}

TEST_F(ResourceFunctions, BothNeedAValue) {
  ASSERT_EQ(Compile("脚本开始 甲(); 设置资源目录(); 脚本结束; 脚本开始 乙(); 动态加载(); 脚本结束;"), 2);
  EXPECT_EQ(Start("甲"), kScriptError);
  EXPECT_EQ(Start("乙"), kScriptError);
  host.Tick();
  EXPECT_EQ(Popups(), (std::vector<std::string>{CallFailure("甲", "设置资源目录", "参数不足!"),
                                                CallFailure("乙", "动态加载", "参数不足!")}));
}

}  // namespace
}  // namespace scripttest
