// Each error a running script can meet ends the instance with its message.
#include <gtest/gtest.h>

#include "script/script_test_support.h"

namespace {

// Runs script bodies that must fail and checks that the instance stops with kScriptError and the
// expected popup. Most bodies sit in one table of these cases, each wrapped in a script of its
// own. Block depth, unknown names, endless loops and failed builtin calls have separate tests,
// because they need generated text, a special setup or a different check.
struct ErrorCase {
  const char* body;
  std::string message;  // the popup, or its beginning when `prefix`
  bool prefix = false;
};

// Opens and closes the given number of always-true blocks around the inner text: Nested(2, "x; ")
// gives "如果 (1) { 如果 (1) { x; } } ".
std::string Nested(int depth, const std::string& inside = "") {
  std::string body;
  for (int i = 0; i < depth; ++i) body += "如果 (1) { ";
  body += inside;
  for (int i = 0; i < depth; ++i) body += "} ";
  return body;
}

TEST(ScriptErrors, EachErrorStopsTheInstanceWithItsMessage) {
  // Some rows use 传出 to put operands straight on the value list. In the overflow rows -2147483648
  // / -1 would be 2147483648, one more than a 32-bit signed integer can hold, and % is refused for
  // the same pair.
  const ErrorCase cases[] = {
      {"传出 3; 传入 y; 跳转 y;", "脚本调用了一个无法识别的符号:", true},  // into the header's middle
      {"全局变量 g = 1; 全局变量 g = 2;", "脚本错全局变量g重复定义!"},
      {"传出 1; 传入 ,a;", "传入：接受参数名不能为空!"},
      {"传出 1; 传入 a, b;", "错:GetParamValue错误,传入参数不足!"},
      {"传出 1; 运算 +;", "运算传入参数不能小于2,+;", true},
      {"传出 1,2; 运算 ^;", "无法匹配的运算操作符^!"},
      {"解释器 1.5;", "脚本版本号过高,请换用更高级的脚本解释器!"},
      {"解释器 1.0; 记录(1);", ""},
      {"传出 ,1; 传入 v; 匹配 v; 匹配完毕;", "匹配语句不能匹配空."},
      {"x = 1; 匹配 x; 标记 1;", "匹配错误，没有正确的结束语."},
      {"如果 (0) { 记录(1);", "条件句括号匹配错误!", true},
      {"如果 (1) { } 否则 { 记录(1);", "条件句Else括号匹配错误!", true},
      {"当 (0) { 记录(1);", "While条件句括号匹配错误!", true},
      {"从 (i = 0; i < 0; i = i + 1) { 记录(1);", "条件句括号匹配错误!", true},
      {"否则 { }", "Else语法错误，缺乏前置条件", true},
      {"}", "右括号匹配错误!少了一个左括号,大哥!"},
      {"如果 (1) { 跳出; }", "跳出失败!", true},
      {"x = 7 / 0;", "运算/的除数为零!"},
      {"x = 7 % 0;", "运算%的除数为零!"},
      {"传出 -2147483648,-1; 运算 /;", "运算/的结果溢出!"},
      {"传出 -2147483648,-1; 运算 %;", "运算%的结果溢出!"},
      {"不存在的函数(1);",
       "<color=255>脚本<rgb=0,0,255;>错<rgb=255,255,255>调用了一个不支持的函数<rgb=0,255,0>不存在的函数"},
  };
  for (const ErrorCase& c : cases) {
    // A new fixture for each row keeps the popups and the count of failed instances from adding up
    // across rows.
    ScriptFixture f;
    ASSERT_EQ(f.Compile(std::string("脚本开始 错(); ") + c.body + " 脚本结束;"), 1) << c.body;
    uint32_t result = f.Start("错");
    // An empty message marks a body that must end normally, such as the one asking for version
    // 1.0, next to the row where 1.5 is refused.
    if (c.message.empty()) {
      EXPECT_EQ(result, kScriptEnded) << c.body;
      EXPECT_TRUE(f.host.popups.empty()) << c.body;
      continue;
    }
    EXPECT_EQ(result, kScriptError) << c.body;
    ASSERT_EQ(f.host.popups.size(), 1u) << c.body;
    if (c.prefix) {
      // Searching backwards from position 0 can match only at the very start, so this is a test
      // for the prefix.
      EXPECT_EQ(f.host.popups[0].rfind(c.message, 0), 0u) << c.body << " -> " << f.host.popups[0];
    } else {
      EXPECT_EQ(f.host.popups[0], c.message) << c.body;
    }
    // A failed instance stays counted and is never run again.
    EXPECT_EQ(f.interpreter.GetRunningScriptCount(), 1u) << c.body;
  }
}

TEST(ScriptErrors, TwelveOpenBlocksAreTheLimit) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile("脚本开始 十二(); " + Nested(12) + "记录(1); 脚本结束;"), 1);
  // Thirteen blocks still compile, since the depth is checked only when the script runs.
  ASSERT_EQ(f.Compile("脚本开始 十三(); " + Nested(13) + "脚本结束;"), 1);
  EXPECT_EQ(f.Start("十二"), kScriptEnded);
  EXPECT_EQ(f.Start("十三"), kScriptError);
  EXPECT_EQ(f.host.popups, std::vector<std::string>{"段落嵌套过多!"});
}

TEST(ScriptErrors, ALoopBeyondTwelveOpenBlocksIsAnError) {
  ScriptFixture f;
  // The loop would be the thirteenth open block. Its condition is false, yet the error must come
  // all the same.
  std::string body = Nested(12, "当 (0) { } ");
  ASSERT_EQ(f.Compile("脚本开始 深(); " + body + "脚本结束;"), 1);
  EXPECT_EQ(f.Start("深"), kScriptError);
  EXPECT_EQ(f.host.popups, std::vector<std::string>{"段落嵌套过多!"});
}

TEST(ScriptErrors, StartingAnUnknownScript) {
  ScriptFixture f;
  EXPECT_EQ(f.Start("无"), kScriptError);
  EXPECT_EQ(f.host.popups, std::vector<std::string>{"<break;break;>   脚本运行错误,无不存在!<break;break>"});
}

TEST(ScriptErrors, AnEndlessLoopIsStopped) {
  ScriptFixture f;
  // A limit of 10000 statements ends the loop by count and keeps the test short.
  f.interpreter.SetStatementLimit(10000);
  ASSERT_EQ(f.Compile("脚本开始 死循环(); 当 (1) { } 脚本结束;"), 1);
  EXPECT_EQ(f.Start("死循环"), kScriptError);
  EXPECT_EQ(f.host.popups, std::vector<std::string>{"脚本死循环执行的语句过多,已被终止!"});
}

TEST(ScriptErrors, BuiltinCallFailuresAreFormatted) {
  ScriptFixture f;
  ASSERT_EQ(f.Compile("脚本开始 等(); 等待(); 脚本结束;"), 1);
  EXPECT_EQ(f.Start("等"), kScriptError);
  EXPECT_EQ(f.host.popups, std::vector<std::string>{
                               "<color=255>脚本<rgb=0,0,255;>等<rgb=255,255,255>调用函数<rgb=0,255,0>等待"
                               "<rgb=255,255,255>参数不足!"});
}

}  // namespace
