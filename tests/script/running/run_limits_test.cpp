// What bounds a run: its time on the user-interface thread, the length of a
// text, and memory; each failure stops only that instance.
#include <gtest/gtest.h>

#include <new>

#include "script/script_test_support.h"

namespace {

TEST(RunLimits, ARunBeyondItsTimeBudgetIsStopped) {
  ScriptFixture f;
  uint64_t now = 1000;
  // Each look at the clock finds a millisecond gone.
  f.interpreter.SetClock([&now] { return now++; });
  f.interpreter.SetTimeBudget(50);
  ASSERT_EQ(f.Compile("脚本开始 长跑(); 当 (1) { } 脚本结束; 脚本开始 短跑(); 记录(1); 脚本结束;"), 2);
  EXPECT_EQ(f.Start("长跑"), kScriptError);
  EXPECT_EQ(f.host.popups, std::vector<std::string>{"脚本长跑运行超时,已被终止!"});
  // Stopped on the first look past the deadline.
  EXPECT_EQ(now, 1000u + 52u);
  // A later run has a budget of its own.
  EXPECT_EQ(f.Start("短跑"), kScriptEnded);
  EXPECT_EQ(f.Records(), std::vector<std::string>{"1"});
}

TEST(RunLimits, ANestedRunSharesTheBudgetOfTheOutermostRun) {
  ScriptFixture f;
  uint64_t now = 0;
  f.interpreter.SetClock([&now] { return now++; });
  f.interpreter.SetTimeBudget(20);
  ASSERT_EQ(f.Compile("脚本开始 外(); 内(); 脚本结束; 脚本开始 内(); 当 (1) { } 脚本结束;"), 2);
  EXPECT_EQ(f.Start("外"), kScriptError);
  ASSERT_FALSE(f.host.popups.empty());
  EXPECT_EQ(f.host.popups[0], "脚本内运行超时,已被终止!");
  EXPECT_LT(now, 30u);
}

TEST(RunLimits, ATextThatOutgrowsTheCapStopsTheScript) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile("脚本开始 长文(); t = \"麻将\"; n = 0; 当 (1) { t = t + t; n = n + 1; 记录(n); } 脚本结束;"), 1);
  EXPECT_EQ(f.Start("长文"), kScriptError);
  EXPECT_EQ(f.host.popups,
            std::vector<std::string>{"运算+的结果超过文字长度上限" + std::to_string(ScriptValue::kMaxTextLength) + "!"});
  // 4 bytes doubled 18 times is 1 MiB: the 19th doubling is refused.
  ASSERT_FALSE(f.Records().empty());
  EXPECT_EQ(f.Records().back(), "18");
}

// 分配(): runs out of memory.
class ExhaustedMemory : public ScriptFunctionTable {
 public:
  uint32_t Call(ScriptInterpreter&, ScriptRecord& instance) override {
    if (instance.called_function.EqualsText("分配")) throw std::bad_alloc();
    return kScriptNotHandled;
  }
};

TEST(RunLimits, RunningOutOfMemoryFailsOnlyThatInstance) {
  ScriptFixture f;
  f.interpreter.SetFunctionTable(ScriptFunctionTableKind::kCreate, std::make_unique<ExhaustedMemory>());
  f.interpreter.EnableCreateFunctions();
  ASSERT_EQ(f.Compile("脚本开始 外(); 内(); 记录(\"after\"); 脚本结束;"
                      "脚本开始 内(); 分配(); 脚本结束;"
                      "脚本开始 好(); 记录(\"fine\"); 脚本结束;"),
            3);
  EXPECT_EQ(f.Start("外"), kScriptError);
  ASSERT_FALSE(f.host.popups.empty());
  EXPECT_EQ(f.host.popups[0], "脚本内内存不足,已被终止!");
  // The failed instances stay counted, as failed instances do.
  EXPECT_EQ(f.interpreter.GetRunningScriptCount(), 2u);
  EXPECT_EQ(f.Start("好"), kScriptEnded);
  EXPECT_EQ(f.Records(), std::vector<std::string>{"fine"});
}

}  // namespace
