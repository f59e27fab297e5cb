// Whole scripts, written as a script author would, run on the language core.
#include <gtest/gtest.h>

#include "script/script_test_support.h"

namespace {

// Runs complete scripts from a table and checks that each one ends normally, records exactly the
// expected strings, shows no popup and leaves no instance behind. A row supplies the resource
// text, the script to start, its arguments and the records in order. Each row gets an interpreter
// of its own, so globals declared by one cannot reach another.
struct ScriptCase {
  const char* title;
  const char* text;  // one resource text; its first script is started
  // Need not be the first script in the text: 算阶乘 and 拆调用 both come second in theirs.
  const char* start;
  // Argument text for the started script; the "2" given to 牌型 becomes 番 and selects 标记 2.
  const char* args;
  // One string for each 记录 call, with its values joined by commas, so seven values recorded
  // together make a single entry.
  std::vector<std::string> records;
};

// Some results need a trace. In 算术, g is -14 + 20 = 6. In 版本, i doubles through 1, 2, 4, 8 and 16,
// and 32 is the first value above 20. In 拆调用, the returned "x,y" is split at its comma into two
// text values, so 类型() yields "5,5". In 主, the local 局数 set to 1 stays with that instance, and 读全局
// still matches the global 3.
const ScriptCase kScripts[] = {
    {"arithmetic with precedence and type words", R"(
脚本开始 算术();
    a = 2 + 3 * 4;          // 14
    b = (2 + 3) * 4;        // 20
    c = 10 - 4 - 3;         // left to right: 3
    小数;
    d = 7 / 2;              // 3.500000
    整数;
    e = 7 / 2;              // 3
    f = 17 % 5;
    默认类型;
    g = -a + 20;
    记录(a, b, c, d, e, f, g);
脚本结束;)",
     "算术", "", {"14,20,3,3.500000,3,2,6"}},

    {"text operators", R"(
脚本开始 文字();
    名 = "张三";
    问候 = "你好," + 名;
    去掉 = "麻将大师" - "大师";
    没有 = "麻将" - "象棋";
    字符;
    拼 = 1 + 2;
    记录(问候);
    记录(去掉, 没有, 拼);
脚本结束;)",
     "文字", "", {"你好,张三", "大师,麻将,12"}},

    {"comparisons", R"(
脚本开始 比较();
    如果 ("abc" < "abd") { 记录("text order"); }
    如果 (9 < 10) { 记录("number order"); }
    如果 ("1.5" >= "1.25") { 记录("decimal"); }
    如果 ("1.9" > "1.2") { 记录("greater reads integers"); } 否则 { 记录("1 > 1 is false"); }
    如果 ("东" == "东") { 记录("same"); }
脚本结束;)",
     "比较", "", {"text order", "number order", "decimal", "1 > 1 is false", "same"}},

    {"nested loops with 跳出, and an outer loop that ends on its condition", R"(
脚本开始 嵌套();
    n = 0;
    从 (i = 0; i < 4; i = i + 1) {
        从 (j = 0; j < 10; j = j + 1) {
            如果 (j == i) { 跳出; }
            n = n + 1;
        }
    }
    记录(n);                // 0 + 1 + 2 + 3
    k = 0;
    当 (1) {
        k = k + 1;
        如果 (k >= 5) { 跳出; }
    }
    记录(k);
脚本结束;)",
     "嵌套", "", {"6", "5"}},

    {"a loop made of a label and a jump", R"(
脚本开始 标签();
    总 = 0;
    次 = 1;
    标记 再来;
    总 = 总 + 次;
    次 = 次 + 1;
    如果 (次 <= 10) { 跳转 再来; }
    记录(总);
脚本结束;)",
     "标签", "", {"55"}},

    {"匹配 falls through its cases", R"(
脚本开始 牌型(番);
    匹配 番;
    标记 1;
        记录("平胡");
    标记 2;
        记录("碰碰胡");
    标记 3;
        记录("清一色");
    匹配完毕;
    记录("结算");
脚本结束;)",
     "牌型", "2", {"碰碰胡", "清一色", "结算"}},

    {"locals, globals and a function named by a global", R"(
脚本开始 主();
    全局变量 处理 = 记录;
    全局变量 局数 = 3;
    传出 "开局";
    函数 @处理;
    局数 = 1;               // a local now hides the global
    记录(局数);
    读全局();
脚本结束;
脚本开始 读全局();
    匹配 局数;
    标记 3; 记录("global 3");
    匹配完毕;
脚本结束;)",
     "主", "", {"开局", "1", "global 3"}},

    {"返回 hands the value list back to the caller", R"(
脚本开始 调用者();
    x = 平方(7) + 1;
    记录(x);
    两个();
    记录();
脚本结束;
脚本开始 平方(n);
    n * n;
    返回;
    记录("never");
脚本结束;
脚本开始 两个();
    传出 "东", "南";
    返回;
脚本结束;)",
     "调用者", "", {"50", "东,南"}},

    {"recursion through serial calls", R"(
脚本开始 阶乘(n);
    如果 (n <= 1) { 传出 1; 返回; }
    m = n - 1;
    r = 阶乘(m);
    n * r;
脚本结束;
脚本开始 算阶乘();
    x = 阶乘(10);
    记录(x);
脚本结束;)",
     "算阶乘", "", {"3628800"}},

    {"arguments and results travel as text split at commas", R"(
脚本开始 拆(a, b, c);
    记录(c, b, a);
    类型(a);
    传出 "x,y";
脚本结束;
脚本开始 拆调用();
    拆(1, 2.5, "三");
    类型();
脚本结束;)",
     "拆调用", "", {"三,2.5,1", "5", "5,5"}},

    {"quotes keep separators and keywords as text", R"(
脚本开始 引号();
    s = "如果 (x) { 跳出; } 否则";
    记录(s);
    t = "a;b" + "c";
    记录(t);
脚本结束;)",
     "引号", "", {"如果 (x) { 跳出; } 否则", "a;bc"}},

    {"a version line and an early 返回 in a loop", R"(
脚本开始 版本();
    解释器 1.0;
    从 (i = 1; i < 100; i = i * 2) {
        如果 (i > 20) { 记录(i); 返回; }
    }
    记录("never");
脚本结束;)",
     "版本", "", {"32"}},
};

TEST(Scripts, RealisticScriptsRunToTheirEnd) {
  for (const ScriptCase& c : kScripts) {
    ScriptFixture f;
    // Rows hold one or more scripts, so the check asks only that something was compiled.
    EXPECT_GT(f.Compile(c.text), 0) << c.title;
    EXPECT_EQ(f.Start(c.start, c.args), kScriptEnded) << c.title;
    EXPECT_EQ(f.Records(), c.records) << c.title;
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(f.host.popups.empty()) << c.title << ": " << f.host.popups.front();
    EXPECT_EQ(f.interpreter.GetRunningScriptCount(), 0u) << c.title;
  }
}

}  // namespace
