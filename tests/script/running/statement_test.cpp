// How single statements behave, seen through the values a script records.
#include <gtest/gtest.h>

#include "script/script_test_support.h"

namespace {

struct Case {
  const char* body;
  std::vector<std::string> records;
};

// Runs each body as a script of its own and compares what it recorded.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    ScriptFixture f;
    std::string text = std::string("脚本开始 测试();\n") + c.body + "\n脚本结束;";
    ASSERT_EQ(f.Compile(text), 1) << c.body;
    EXPECT_EQ(f.Start("测试"), kScriptEnded) << c.body << (f.host.popups.empty() ? "" : f.host.popups[0]);
    EXPECT_EQ(f.Records(), c.records) << c.body;
    EXPECT_TRUE(f.host.popups.empty()) << c.body << f.host.popups[0];
    EXPECT_EQ(f.interpreter.GetRunningScriptCount(), 0u) << c.body;
  }
}

TEST(Statements, DeclarationsKeepTheLiteralTextAssignmentsCompute) {
  RunCases({
      {"变量 x = 1 + 2; 记录(x); 类型(x);", {"1 + 2", "5"}},
      {"x = 1 + 2; 记录(x); 类型(x);", {"3", "10"}},
      {"变量 s = \"a b\"; 记录(s);", {"\"a b\""}},
  });
}

TEST(Statements, TypeWordsDecideHowOperandsAreTyped) {
  RunCases({
      {"字符; x = 1 + 2; 记录(x);", {"12"}},
      {"x = 1 + 2; 记录(x);", {"3"}},
      {"小数; x = 1 + 2; 记录(x);", {"3.000000"}},
      {"整数; x = 1.9 + 1; 记录(x);", {"2"}},
      {"句柄; x = 6 + 1; 类型(x);", {"10"}},
      {"x = 1.5 * 2; 记录(x); 类型(x);", {"3.000000", "30"}},
  });
}

TEST(Statements, OperatorsOf运算) {
  RunCases({
      {"x = 5 > 10; y = 1.9 > 1.2; 记录(x, y);", {"FALSE,FALSE"}},
      {"x = 6 & 3; 类型(x); 记录(x);", {"40", "2"}},
      {"x = 6 | 3; 记录(x);", {"7"}},
      {"x = \"TRUE\" && 5; 记录(x); 类型(x);", {"TRUE", "20"}},
      {"x = 0 || 0; 记录(x);", {"FALSE"}},
      {"x = 2 <= 2; y = \"b\" <= \"a\"; z = 1.5 >= 1.25; 记录(x, y, z);", {"TRUE,FALSE,TRUE"}},
      {"x = 3 != 3; y = \"ab\" == \"ab\"; 记录(x, y);", {"FALSE,TRUE"}},
      {"x = -7 % 3; 记录(x);", {"-1"}},
      {"传出 1,2,3; 运算 +; 传入 x; 记录(x);", {"3"}},
  });
}

TEST(Statements, UnaryMinusNegatesItsOperandWhereverItStands) {
  RunCases({
      {"a = 5; x = -a; 记录(x);", {"-5"}},
      {"x = 5 * -2; 记录(x);", {"-10"}},
      {"x = 5 - -2; 记录(x);", {"7"}},
      {"b = 3; x = -b * 2 + 1; 记录(x);", {"-5"}},
      {"x = 10 / -(2 + 3); 记录(x);", {"-2"}},
  });
}

TEST(Statements, GlobalsAreSeenOnlyWhereNamesAreResolved) {
  RunCases({
      {"全局变量 g = 5; x = g + 1; 记录(x);", {"g1"}},
      {"全局变量 g = 5; 如果 (g) { 记录(\"yes\"); } 否则 { 记录(\"no\"); }", {"no"}},
      {"全局变量 g = 2; 匹配 g; 标记 1; 记录(\"one\"); 标记 2; 记录(\"two\"); 匹配完毕;", {"two"}},
      {"全局变量 g = 记录; 传出 7; 函数 @g;", {"7"}},
      // Writing the name makes a local that hides the global.
      {"全局变量 g = 0; 传出 1; 传入 g; 如果 (g) { 记录(g); }", {"1"}},
  });
}

TEST(Statements, Jumps) {
  RunCases({
      // A label whose 标记 has not run yet is not known: the jump goes on.
      {"跳转 later; 记录(\"a\"); 标记 later; 记录(\"b\");", {"a", "b"}},
      {"n = 0; 标记 top; n = n + 1; 如果 (n < 3) { 跳转 top; } 记录(n);", {"3"}},
  });
}

TEST(Statements, Conditions) {
  RunCases({
      {"a = 1; 如果 (a) { 记录(\"if\"); } 否则 { 记录(\"else\"); }", {"if"}},
      {"a = 0; 如果 (a) { 记录(\"if\"); } 否则 { 记录(\"else\"); }", {"else"}},
      // 或者 is an independent test, not an else-if.
      {"a = 1; b = 1; 如果 (a) { 记录(\"a\"); } 或者 (b) { 记录(\"b\"); }", {"a", "b"}},
      {"a = 0; b = 0; 如果 (a) { 记录(\"a\"); } 或者 (b) { 记录(\"b\"); } 否则 { 记录(\"neither\"); }",
       {"neither"}},
      {"如果 (1) { 如果 (0) { 记录(\"x\"); } 记录(\"y\"); } 记录(\"z\");", {"y", "z"}},
  });
}

TEST(Statements, Loops) {
  RunCases({
      {"n = 0; 当 (n < 3) { 记录(n); n = n + 1; }", {"0", "1", "2"}},
      // A loop inside a block leaves the block intact when it ends.
      {"如果 (1) { n = 0; 当 (n < 2) { n = n + 1; } 记录(n); } 否则 { 记录(\"else\"); }", {"2"}},
      {"从 (i = 0; i < 3; i = i + 1) { 记录(i); }", {"0", "1", "2"}},
      {"从 (i = 0; i < 0; i = i + 1) { 记录(i); } 记录(\"after\");", {"after"}},
      {"n = 0; 当 (1) { n = n + 1; 如果 (n == 4) { 跳出; } } 记录(n);", {"4"}},
      {"跳出; 记录(\"no block: nothing happens\");", {"no block: nothing happens"}},
      // Blocks skipped or left by a scan may hold whole loops.
      {"如果 (0) { 当 (1) { } 记录(\"x\"); } 否则 { 记录(\"else\"); }", {"else"}},
      {"当 (1) { 跳出; 从 (i = 0; i < 2; i = i + 1) { } 记录(\"x\"); } 记录(\"out\");", {"out"}},
      {"n = 0; 当 (n < 2) { 当 (0) { } n = n + 1; } 记录(n);", {"2"}},
  });
}

TEST(Statements, Match) {
  RunCases({
      {"x = 2; 匹配 x; 标记 1; 记录(\"one\"); 标记 2; 记录(\"two\"); 标记 3; 记录(\"three\"); 匹配完毕; 记录(\"end\");",
       {"two", "three", "end"}},
      {"x = 9; 匹配 x; 标记 1; 记录(\"one\"); 匹配完毕; 记录(\"end\");", {"end"}},
      // The case search is a plain text search: '标记 1' is found in '标记 10'.
      {"x = 1; 匹配 x; 标记 10; 记录(\"ten\"); 匹配完毕;", {"ten"}},
  });
}

TEST(Statements, OutputLists) {
  RunCases({
      {"传出 a, \"x,y\", ,; 记录();", {"a,x,y,"}},
      {"传出 1,,2; 类型();", {"5,0,5"}},
      {"x = \"中;文\"; 记录(x);", {"中;文"}},
  });
}

TEST(Statements, ParametersAreBoundFromTheArguments) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile("脚本开始 参数(a, b); 记录(b, a); 类型(a); 脚本结束;"), 1);
  EXPECT_EQ(f.Start("参数", "1, 2"), kScriptEnded);
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"2,1", "5"}));
}

}  // namespace
