// The general built-ins: waiting, colours, starting scripts, the screen
// size, and their failures.
#include <gtest/gtest.h>

#include "builtin_fixture.h"

namespace scripttest {
namespace {

using GeneralFunctions = BuiltinFixture;

TEST_F(GeneralFunctions, ColoursTakeTheLowByteOfEachPart) {
  // The first part is the lowest byte and the third the highest: 1 + 2 * 256 + 3 * 65536 = 197121.
  // A part of 256 has a low byte of 0, so c is 0. The four values go out in one call and make one
  // record.
  ASSERT_EQ(Run("a = 颜色(255, 0, 0); b = RGB(0, 1, 0); c = 红黄绿(256, 0, 0); d = 颜色(1, 2, 3);"
                "记录(a, b, c, d);"),
            kScriptEnded);
  EXPECT_EQ(Records(), std::vector<std::string>{"255,256,0,197121"});
}

TEST_F(GeneralFunctions, TheScreenSizeIsTheEngineView) {
  // The results are the value list the next call passes on.
  ASSERT_EQ(Run("函数 获取当前屏幕大小; 函数 记录;"), kScriptEnded);
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0], std::to_string(scene.GetViewWidth()) + "," + std::to_string(scene.GetViewHeight()));
}

TEST_F(GeneralFunctions, AWaitSuspendsUntilTheEngineRaisesItsEvent) {
  // Even a wait of 0 suspends the script, so "after" cannot appear before the engine has run some
  // frames.
  ASSERT_EQ(Run("记录(\"before\"); 等待(0); 记录(\"after\");"), kScriptSuspended);
  EXPECT_EQ(Records(), std::vector<std::string>{"before"});
  EXPECT_EQ(interpreter->GetRunningScriptCount(), 1u);
  Frames(2);
  EXPECT_EQ(Records(), (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(interpreter->GetRunningScriptCount(), 0u);
}

TEST_F(GeneralFunctions, AWaitLastsItsTime) {
  ASSERT_EQ(Run("WAIT(100); 记录(\"done\");"), kScriptSuspended);
  // Two frames of 30 come to 60, short of the 100 asked for. Three more bring the total to 150,
  // past the end of the wait.
  Frames(2, 30);
  EXPECT_TRUE(Records().empty());
  Frames(3, 30);
  EXPECT_EQ(Records(), std::vector<std::string>{"done"});
}

TEST_F(GeneralFunctions, RunScriptStartsAScriptWithTheFurtherValuesAsItsArguments) {
  ASSERT_EQ(Compile("脚本开始 S(a, b); 记录(b, a); 脚本结束;"), 1);
  // The started script runs to its end inside the call, so its record comes before the starter's.
  // It receives a = 1 and b = 2 and records them in reverse, which shows that the arguments were
  // bound by position.
  ASSERT_EQ(Run("x = 触发脚本(\"S\", 1, 2); 记录(x);"), kScriptEnded);
  // The value list is left as it was: x is the name passed.
  EXPECT_EQ(Records(), (std::vector<std::string>{"2,1", "S"}));
}

TEST_F(GeneralFunctions, AScriptStartedByRunScriptThatWaitsLetsTheStarterGoOn) {
  ASSERT_EQ(Compile("脚本开始 慢(); 等待(50); 记录(\"slow\"); 脚本结束;"), 1);
  // Run reports the starter alone: it ends although the script it started is still waiting.
  ASSERT_EQ(Run("RUNSCRIPT(\"慢\"); 记录(\"starter\");"), kScriptEnded);
  EXPECT_EQ(Records(), std::vector<std::string>{"starter"});
  Frames(3);
  EXPECT_EQ(Records(), (std::vector<std::string>{"starter", "slow"}));
}

TEST_F(GeneralFunctions, TooFewArgumentsStopTheScriptWithTheMessage) {
  // 颜色 gets two of its three values and the other functions get none.
  const char* cases[][2] = {{"颜色(1, 2);", "颜色"}, {"等待();", "等待"}, {"触发脚本();", "触发脚本"},
                            {"时间戳();", "时间戳"}, {"播放音效();", "播放音效"}};
  int n = 0;
  for (const auto& [body, function] : cases) {
    scene.popups.clear();
    interpreter->records.clear();
    // A name compiled again keeps its first script: a fresh name each time.
    const std::string name = "测" + std::to_string(n++);
    // The 记录(1) after the faulty call would leave a record if the script went on, so the empty
    // record list below proves that it stopped.
    ASSERT_EQ(Compile("脚本开始 " + name + "();\n" + body + " 记录(1);\n脚本结束;"), 1);
    EXPECT_EQ(Start(name), kScriptError) << body;
    host.Tick();
    ASSERT_FALSE(Popups().empty()) << body;
    EXPECT_EQ(Popups()[0], CallFailure(name, function, "参数不足!")) << body;
    EXPECT_TRUE(Records().empty()) << body;
  }
}

TEST_F(GeneralFunctions, StartingAMissingScriptIsReportedAndTheStarterGoesOn) {
  // Unlike a call with missing arguments, this is reported without stopping the caller: the script
  // ends normally and "on" is recorded.
  ASSERT_EQ(Run("触发脚本(\"无\"); 记录(\"on\");"), kScriptEnded);
  EXPECT_EQ(Records(), std::vector<std::string>{"on"});
  EXPECT_EQ(Popups(), std::vector<std::string>{"<break;break;>   脚本运行错误,无不存在!<break;break>"});
}

}  // namespace
}  // namespace scripttest
