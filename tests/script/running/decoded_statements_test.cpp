// Statements are decoded once per offset; these runs revisit the same
// statements after what they read has changed, and jump to offsets that
// are not statement starts.
#include <gtest/gtest.h>

#include "script/script_test_support.h"

namespace {

TEST(DecodedStatements, ARevisitedStatementSeesVariablesMadeSinceItsLastRun) {
  ScriptFixture f;
  // The first pass of "记录(x)" passes out the bare word x; the second,
  // after x has been made a local, its value.
  ASSERT_EQ(f.Compile("脚本开始 再访(); n = 0; 标记 top; 记录(x, n); x = 5; n = n + 1; "
                      "如果 (n < 2) { 跳转 top; } 脚本结束;"),
            1);
  EXPECT_EQ(f.Start("再访"), kScriptEnded);
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"x,0", "5,1"}));
}

TEST(DecodedStatements, AGlobalDeclaredByAnotherInstanceIsSeenOnTheNextVisit) {
  ScriptFixture f;
  // 匹配 resolves globals: unknown, g stays the bare word and matches nothing.
  ASSERT_EQ(f.Compile("脚本开始 读(); 匹配 g; 标记 1; 记录(\"one\"); 匹配完毕; 脚本结束;"
                      "脚本开始 写(); 全局变量 g = 1; 脚本结束;"),
            2);
  EXPECT_EQ(f.Start("读"), kScriptEnded);
  EXPECT_EQ(f.Start("写"), kScriptEnded);
  EXPECT_EQ(f.Start("读"), kScriptEnded);
  EXPECT_EQ(f.Records(), std::vector<std::string>{"one"});
}

TEST(DecodedStatements, AJumpIntoTheMiddleOfAStatementReadsTheTextFromThere) {
  ScriptFixture f;
  // Each pass moves the label's value on by one byte: the first jumps land
  // in the blanks before the next statement, a later one inside its word,
  // which is then read from there as the text stands.
  ASSERT_EQ(f.Compile("脚本开始 跳(); 标记 a; 记录(1); a = a + 1; 跳转 a; 脚本结束;"), 1);
  EXPECT_EQ(f.Start("跳"), kScriptError);
  ASSERT_EQ(f.host.popups.size(), 1u);
  EXPECT_NE(f.host.popups[0].find("脚本调用了一个无法识别的符号"), std::string::npos) << f.host.popups[0];
  ASSERT_GT(f.Records().size(), 1u);
  EXPECT_EQ(f.Records().front(), "1");
}

TEST(DecodedStatements, InstancesOfOneScriptKeepTheirOwnVariables) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile("脚本开始 计(n); m = n * 10; 等待(1); 记录(m); 脚本结束;"), 1);
  EXPECT_EQ(f.Start("计", "1"), kScriptSuspended);
  EXPECT_EQ(f.Start("计", "2"), kScriptSuspended);
  f.Pump();
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"10", "20"}));
}

TEST(DecodedStatements, TheStatementCountIncludesEveryStepOfATriple) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile("脚本开始 三(); x = 1 + 2; 脚本结束;"), 1);
  uint64_t before = f.interpreter.GetExecutedStatementCount();
  EXPECT_EQ(f.Start("三"), kScriptEnded);
  // header, pass-out, operate, take-in, end
  EXPECT_EQ(f.interpreter.GetExecutedStatementCount() - before, 5u);
  // A limit that falls inside the triple stops the run there.
  f.interpreter.SetStatementLimit(2);
  EXPECT_EQ(f.Start("三"), kScriptError);
  EXPECT_EQ(f.interpreter.GetExecutedStatementCount() - before, 7u);
}

}  // namespace
