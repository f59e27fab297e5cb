// Serial and parallel calls, suspension and resumption, and the depth limit.
#include <gtest/gtest.h>

#include "script/script_test_support.h"

namespace {

// Compiles small scripts, starts one through ScriptFixture and compares the returned status, the
// recorded values, the popups and the number of live instances. Waits and parallel calls leave
// events with the test host, and the work behind them goes on only at Pump, so checks made before
// and after it see different states. The last tests plug in function tables of their own to see
// when the interpreter asks them.
TEST(Calls, ASerialCalleeThatWaitsSuspendsItsCaller) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile(R"(
脚本开始 甲(); 记录("甲 start"); 乙(1, 2); 记录(); 脚本结束;
脚本开始 乙(a, b); 记录("乙", a, b); 等待(100); 记录("乙 resumed"); 传出 b, a; 脚本结束;)"),
            2);
  EXPECT_EQ(f.Start("甲"), kScriptSuspended);
  // Both instances count as running: 乙 is waiting, and 甲 cannot go on until 乙 returns.
  EXPECT_EQ(f.interpreter.GetRunningScriptCount(), 2u);
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"甲 start", "乙,1,2"}));
  f.Pump();
  // 乙 passes out b, a, so the 记录() without arguments in 甲 finds 2 and 1 on its value list and
  // records "2,1".
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"甲 start", "乙,1,2", "乙 resumed", "2,1"}));
  EXPECT_EQ(f.interpreter.GetRunningScriptCount(), 0u);
  EXPECT_TRUE(f.host.popups.empty());
}

TEST(Calls, AParallelCallGoesOnAtOnceAndTheCalleeStartsOnTheEvent) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile(R"(
脚本开始 甲(); 并行; 乙(5); 记录("甲 on", 缓存0); 脚本结束;
脚本开始 乙(n); 记录("乙", n); 传出 9; 脚本结束;)"),
            2);
  EXPECT_EQ(f.Start("甲"), kScriptEnded);
  // 甲 has ended before 乙 runs, so the 9 passed out by 乙 cannot reach it, and 缓存0 is recorded as
  // the bare word.
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"甲 on,缓存0"}));
  ASSERT_EQ(f.host.events.size(), 1u);
  EXPECT_EQ(f.host.events.front().first, kScriptEventStartParallel);
  f.Pump();
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"甲 on,缓存0", "乙,5"}));
  EXPECT_EQ(f.interpreter.GetRunningScriptCount(), 0u);
}

TEST(Calls, TwoParallelMarksMakeTheNextTwoCallsParallel) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile(R"(
脚本开始 甲(); 并行; 并行; 乙(); 乙(); 乙(); 记录("甲 end"); 脚本结束;
脚本开始 乙(); 记录("乙"); 脚本结束;)"),
            2);
  EXPECT_EQ(f.Start("甲"), kScriptEnded);
  // The third call ran serially, before 甲 ended.
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"乙", "甲 end"}));
  // Each mark is used up by one call, so two marks and three calls leave two events.
  EXPECT_EQ(f.host.events.size(), 2u);
  f.Pump();
  // The two records already there plus one from each parallel 乙 make four.
  EXPECT_EQ(f.Records().size(), 4u);
}

TEST(Calls, ASelfCallingScriptEndsWithAnError) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile("脚本开始 自己(); 自己(); 脚本结束;"), 1);
  EXPECT_EQ(f.Start("自己"), kScriptError);
  // The whole chain of failed levels gives one popup, not one for each level.
  EXPECT_EQ(f.host.popups,
            std::vector<std::string>{"<color=255>调用脚本<rgb=0,0,255;>自己<rgb=255,255,255>失败,串行调用被打断!"});
  // Every level failed and stays as a failed instance.
  EXPECT_EQ(f.interpreter.GetRunningScriptCount(), static_cast<uint32_t>(ScriptInterpreter::kMaxSerialCallDepth));
}

TEST(Calls, SerialCallsBelowTheLimitWork) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile("脚本开始 降(n); 如果 (n > 0) { m = n - 1; 降(m); } 记录(n); 脚本结束;"), 1);
  EXPECT_EQ(f.Start("降", "50"), kScriptEnded);
  // The calls run with n from 50 down to 0, which makes 51 nested instances with one record each.
  EXPECT_EQ(f.Records().size(), 51u);
}

TEST(Calls, StaleOrForeignEventsAreIgnored) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile("脚本开始 甲(); 等待(1); 记录(1); 脚本结束;"), 1);
  EXPECT_EQ(f.Start("甲"), kScriptSuspended);
  // The pointer is taken before Pump, while the event is still queued. After the instance ends it
  // serves only as a value to pass in and must not be dereferenced here.
  ScriptRecord* instance = f.host.events.front().second;
  // An unknown event number returns 1, whereas a known event for an instance that is gone returns
  // 0.
  EXPECT_EQ(f.interpreter.HandleScriptEvent(77, instance), 1u);
  f.Pump();
  EXPECT_EQ(f.Records(), std::vector<std::string>{"1"});
  // The instance has ended and been freed: a late copy of its event does nothing.
  EXPECT_EQ(f.interpreter.HandleScriptEvent(kScriptEventResume, instance), 0u);
  EXPECT_EQ(f.Records().size(), 1u);
}

TEST(Calls, CallFailureMessages) {
  const std::pair<uint32_t, const char*> cases[] = {
      {1, "<color=255>脚本<rgb=0,0,255;>甲<rgb=255,255,255>调用函数<rgb=0,255,0>画<rgb=255,255,255>参数不足!"},
      {10, "<color=255>脚本<rgb=0,0,255;>甲<rgb=255,255,255>调用函数<rgb=0,255,0>画<rgb=255,255,255>失败!"},
      {20, "<color=255>脚本<rgb=0,0,255;>甲<rgb=255,255,255>调用函数<rgb=0,255,0>画<rgb=255,255,255>失败,参数不合法!"},
      {30, "<color=255>调用脚本<rgb=0,0,255;>甲<rgb=255,255,255>失败,串行调用被打断!"},
  };
  for (const auto& [code, message] : cases) {
    ScriptFixture f;
    // A record with just these two names is enough to format the messages, so nothing is compiled
    // or run. Code 30 quotes only the script name, while the other three quote the called function
    // as well.
    ScriptRecord record;
    record.name = ScriptValue::Text("甲");
    record.called_function = ScriptValue::Text("画");
    EXPECT_EQ(f.interpreter.ReportCallFailure(&record, code), kScriptError);
    EXPECT_EQ(f.host.popups, std::vector<std::string>{message}) << code;
  }
}

TEST(Calls, AnEventForAnInstanceThatIsRunningIsDropped) {
  // A host that delivers the event at once, inside the run that asked for it.
  struct Reentrant : ScriptFunctionTable {
    uint32_t Call(ScriptInterpreter& interpreter, ScriptRecord& instance) override {
      if (!instance.called_function.EqualsText("自唤")) return kScriptNotHandled;
      handled = interpreter.HandleScriptEvent(kScriptEventResume, &instance);
      return kScriptGoOn;
    }
    // Starts at a value the test does not expect, so the final check for 0 also proves that Call
    // was reached.
    uint32_t handled = 99;
  };
  ScriptFixture f;
  auto table = std::make_unique<Reentrant>();
  // The table is moved into the interpreter below, so this plain pointer is the only way left to
  // read the result. It does not own the table.
  Reentrant* reentrant = table.get();
  f.interpreter.SetFunctionTable(ScriptFunctionTableKind::kCreate, std::move(table));
  f.interpreter.EnableCreateFunctions();
  ASSERT_EQ(f.Compile("脚本开始 甲(); 自唤(); 记录(1); 脚本结束;"), 1);
  EXPECT_EQ(f.Start("甲"), kScriptEnded);
  EXPECT_EQ(reentrant->handled, 0u);
  EXPECT_EQ(f.Records(), std::vector<std::string>{"1"});
}

TEST(Calls, FunctionTablesComeBeforeScriptsAndFollowTheirFlags) {
  struct Named : ScriptFunctionTable {
    explicit Named(const char* tag) : tag(tag) {}
    uint32_t Call(ScriptInterpreter&, ScriptRecord& instance) override {
      if (!instance.called_function.EqualsText("问")) return kScriptNotHandled;
      // The value list holds the arguments on entry and the results on return, so it is emptied
      // before the tag is added.
      instance.ClearValues();
      instance.AddValue(ScriptValue::Text(tag));
      return kScriptGoOn;
    }
    const char* tag;
  };
  ScriptFixture f;
  // The table is installed but not yet enabled, so the first run passes it by and reaches the
  // script named 问. After EnableEntityFunctions the same call is answered by the table instead.
  f.interpreter.SetFunctionTable(ScriptFunctionTableKind::kEntity, std::make_unique<Named>("entity"));
  ASSERT_EQ(f.Compile("脚本开始 问(); 传出 \"script\"; 脚本结束; 脚本开始 甲(); x = 问(); 记录(x); 脚本结束;"), 2);
  EXPECT_EQ(f.Start("甲"), kScriptEnded);
  f.interpreter.EnableEntityFunctions();
  EXPECT_EQ(f.interpreter.GetFunctionFlags(), ScriptInterpreter::kEntityFunctions);
  EXPECT_EQ(f.Start("甲"), kScriptEnded);
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"script", "entity"}));
}

}  // namespace
