// An operation on integers runs as one step once its statements have been
// decoded, so each case runs its statements twice: the second pass takes
// the one-step path and must record what the statement-by-statement path
// would.
#include <gtest/gtest.h>

#include "script/script_test_support.h"

namespace {

struct Case {
  const char* body;  // runs with k = 0, then k = 1
  std::vector<std::string> records;
};

TEST(IntegerSteps, TheSecondPassRecordsWhatStatementsOneByOneWould) {
  const Case cases[] = {
      {"r = 2147483647 + k; 记录(r); 类型(r);", {"2147483647", "10", "-2147483648", "10"}},
      {"r = k - 7; 记录(r);", {"-7", "-6"}},
      {"r = 65536 * (k + 32768); 记录(r);", {"-2147483648", "-2147418112"}},
      {"r = 7 / (k + 2); s = 7 % (k + 2); 记录(r, s);", {"3,1", "2,1"}},
      {"r = k < 1; 类型(r); 记录(r);", {"20", "TRUE", "20", "FALSE"}},
      {"r = k >= 1; s = k == 1; t = k != 1; u = k <= 0; v = k > 0; 记录(r, s, t, u, v);",
       {"FALSE,FALSE,TRUE,TRUE,FALSE", "TRUE,TRUE,FALSE,FALSE,TRUE"}},
      {"r = \"a\" + k; 类型(r); 记录(r);", {"5", "a0", "5", "a1"}},
      {"r = 1.5 + k; 记录(r);", {"1.500000", "2.500000"}},
      {"小数; r = 7 / (k + 2); 默认类型; 记录(r);", {"3.500000", "2.333333"}},
      {"整数; r = \"5x\" + k; 默认类型; 记录(r);", {"5", "6"}},
      {"字符; r = k + 1; 默认类型; 记录(r);", {"01", "11"}},
      {"r = k & 3; s = k || 0; 类型(r); 记录(r, s);", {"40", "0,FALSE", "40", "1,TRUE"}},
      {"传出 k, 5; 运算 +; 记录(k);", {"0", "1"}},
  };
  for (const Case& c : cases) {
    ScriptFixture f;
    std::string text = std::string("脚本开始 测试(); k = 0; 当 (k < 2) { ") + c.body + " k = k + 1; } 脚本结束;";
    ASSERT_EQ(f.Compile(text), 1) << c.body;
    EXPECT_EQ(f.Start("测试"), kScriptEnded) << c.body << (f.host.popups.empty() ? "" : f.host.popups[0]);
    EXPECT_EQ(f.Records(), c.records) << c.body;
  }
}

TEST(IntegerSteps, AResultWithoutATakeInIsWhatACallReturns) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile("脚本开始 加(a, b); a + b; 脚本结束;"
                      "脚本开始 测试(); s = 0; 从 (i = 0; i < 3; i = i + 1) { s = 加(s, i); 记录(s); 类型(s); } 脚本结束;"),
            2);
  EXPECT_EQ(f.Start("测试"), kScriptEnded);
  // Results come back as text values, as they always have.
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"0", "5", "1", "5", "3", "5"}));
}

TEST(IntegerSteps, ADivisorThatTurnsZeroStopsTheScriptWithItsMessage) {
  const char* operators[] = {"/", "%"};
  for (const char* op : operators) {
    ScriptFixture f;
    std::string text = std::string("脚本开始 测试(); k = 0; 当 (k < 2) { d = 1 - k; r = 6 ") + op +
                       " d; 记录(r); k = k + 1; } 脚本结束;";
    ASSERT_EQ(f.Compile(text), 1);
    EXPECT_EQ(f.Start("测试"), kScriptError) << op;
    // The first pass divides by one.
    EXPECT_EQ(f.Records(), std::vector<std::string>{*op == '/' ? "6" : "0"}) << op;
    ASSERT_EQ(f.host.popups.size(), 1u) << op;
    EXPECT_EQ(f.host.popups[0], std::string("运算") + op + "的除数为零!");
  }
}

}  // namespace
