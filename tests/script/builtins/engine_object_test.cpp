// The interpreter as the facade's engine object: made by the engine's
// registration protocol, fed the ".script" resources as they load, its
// messages shown as popups, its instances resumed and started by the
// engine's events 131 and 132.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "builtin_fixture.h"

namespace scripttest {
namespace {

using EngineObjectTest = BuiltinFixture;

TEST_F(EngineObjectTest, TheFacadeMakesItsInterpreterWithEveryTableOn) {
  // The flags are compared as a whole, so an additional table switched on would fail this as well.
  EXPECT_EQ(interpreter->GetFunctionFlags(), ScriptInterpreter::kCreateFunctions | ScriptInterpreter::kEntityFunctions |
                                                 ScriptInterpreter::kResourceFunctions);
  EXPECT_NE(interpreter->GetOwnControlId(), 0u);
  EXPECT_EQ(interpreter->GetManager(), &M());
}

TEST_F(EngineObjectTest, EachFacadeHasItsOwnAndTheResourceManagerForgetsAFreedOne) {
  {
    // Declared before its host, so that the host is destroyed first at the end of the block.
    PopupScene second;
    enginetest::HeadlessHost second_host;
    ASSERT_EQ(second_host.Attach(second), 1);
    auto* other = ResourceManager::GetInstance().GetScriptInterpreter();
    ASSERT_NE(other, nullptr);
    // Attaching the second facade makes its interpreter the one the resource manager hands out, in
    // place of the fixture's. After the block the manager holds null; it does not fall back to the
    // fixture's, which is still alive.
    EXPECT_NE(other, static_cast<ScriptInterpreterInterface*>(interpreter));
  }
  // Compiling into the freed interpreter would be a use after free.
  EXPECT_EQ(ResourceManager::GetInstance().GetScriptInterpreter(), nullptr);
}

TEST_F(EngineObjectTest, LoadingAScriptResourceCompilesItAndRunsNothing) {
  // A writable array, because mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/script_engine_XXXXXX";
  const std::string folder = std::string(mkdtemp(pattern)) + "/";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(folder + "scene.xys") << "脚本开始 开场(); 创建平面(10, 10); 记录(\"ran\"); 脚本结束;\n"
                                         "脚本开始 收场(); 脚本结束;\n";
  // Had loading run 开场, its 创建平面 would have raised this count by one, as the start below does.
  const size_t entities = M().EntityCount();
  EXPECT_NE(ResourceManager::GetInstance().AddResource((folder + "scene.xys").c_str(), nullptr, ".script", 1, 0), 0u);
  host.Tick();
  EXPECT_EQ(interpreter->GetLoadedScriptCount(), 2u);
  EXPECT_EQ(interpreter->GetRunningScriptCount(), 0u);
  EXPECT_EQ(M().EntityCount(), entities);
  EXPECT_TRUE(Records().empty());
  // Only a start runs it.
  EXPECT_EQ(Start("开场"), kScriptEnded);
  EXPECT_EQ(M().EntityCount(), entities + 1);
  EXPECT_EQ(Records(), std::vector<std::string>{"ran"});
  std::filesystem::remove_all(folder);
}

TEST_F(EngineObjectTest, MessagesBecomePopupsWhenTheEngineHandlesTheirEvent) {
  // Start is used and not Run, which ticks by itself: the error is returned at once, but its popup
  // waits for the tick.
  EXPECT_EQ(Start("无"), kScriptError);
  EXPECT_TRUE(Popups().empty());
  host.Tick();
  EXPECT_EQ(Popups(), std::vector<std::string>{"<break;break;>   脚本运行错误,无不存在!<break;break>"});
}

TEST_F(EngineObjectTest, AParallelCallStartsWhenTheEngineHandlesEvent132) {
  // Compiled on its own beforehand; Run then adds 测试 beside it.
  ASSERT_EQ(Compile("脚本开始 乙(n); 记录(n); 脚本结束;"), 1);
  ASSERT_EQ(Run("并行; 乙(7); 记录(\"甲\");"), kScriptEnded);
  // Run ticked once: the event was queued behind the caller's end.
  EXPECT_EQ(Records(), (std::vector<std::string>{"甲", "7"}));
  EXPECT_EQ(interpreter->GetRunningScriptCount(), 0u);
}

TEST_F(EngineObjectTest, ACallerWaitsForItsWaitingCalleeAndResumesAfterIt) {
  ASSERT_EQ(Compile("脚本开始 乙(); 等待(100); 传出 5; 脚本结束;"), 1);
  ASSERT_EQ(Run("x = 乙(); 记录(\"back\", x);"), kScriptSuspended);
  // The suspended caller counts as running along with the callee it waits for.
  EXPECT_EQ(interpreter->GetRunningScriptCount(), 2u);
  EXPECT_TRUE(Records().empty());
  // Five frames of 30 ms make 150 ms, enough for the wait of 100. The 5 passed out then arrives in
  // x.
  Frames(5);
  EXPECT_EQ(Records(), std::vector<std::string>{"back,5"});
  EXPECT_EQ(interpreter->GetRunningScriptCount(), 0u);
}

TEST_F(EngineObjectTest, ScriptsWaitInParallel) {
  ASSERT_EQ(Compile("脚本开始 慢(名, 毫秒); 等待(毫秒); 记录(名); 脚本结束;"), 1);
  ASSERT_EQ(Run("并行; 慢(\"一\", 90); 并行; 慢(\"二\", 30); 记录(\"开始\");"), kScriptEnded);
  EXPECT_EQ(Records(), std::vector<std::string>{"开始"});
  // Six frames make 180 ms, past both waits. The 30 ms script records before the 90 ms one,
  // although it was started second.
  Frames(6);
  EXPECT_EQ(Records(), (std::vector<std::string>{"开始", "二", "一"}));
}

}  // namespace
}  // namespace scripttest
