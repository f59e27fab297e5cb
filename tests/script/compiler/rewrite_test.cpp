/*
 * Checks how script statements are rewritten into the simple steps the interpreter runs. 传出 hands
 * out values, 运算 or 函数 works on them, and 传入 stores the result in a variable or in a temporary
 * named 缓存0, 缓存1 and so on. Most cases compare the flattened text, and one pins the exact layout.
 * The rest separate two kinds of failure: a fault in a statement's form makes the whole rewrite
 * return nothing, while an expression too big for the work areas is lost alone and leaves its
 * neighbours intact.
 */
#include <gtest/gtest.h>

#include "script/script_test_support.h"

namespace {

// Gives the rewritten text with its layout flattened, so the tables can state the expected steps
// on one line. `out` has to live until Flatten has read the view of its text.
std::string Rewrite(ScriptFixture& f, std::string_view text) {
  ScriptValue out = f.interpreter.RewriteScript(ScriptValue::Text(text));
  EXPECT_EQ(out.Type(), ScriptValue::kText) << text;
  return Flatten(out.View());
}

TEST(RewriteScript, ExamplesOfTheLanguage) {
  // In the first case b * c binds tighter, so it is worked out first and kept in 缓存0, which then
  // serves as the second operand of the sum. A minus sign before a value becomes a subtraction
  // from 0. The 从 loop has its step placed before its condition, between the %ForStart% and
  // %ForBeGin% marks.
  const std::pair<const char*, const char*> cases[] = {
      {"x = a + b * c;", "传出 b,c; 运算 *; 传入 缓存0; 传出 a,缓存0; 运算 +; 传入 x;"},
      {"f(a, b);", "传出 a,b; 函数 f;"},
      {"x = f(a) + 1;", "传出 a; 函数 f; 传入 缓存0; 传出 缓存0,1; 运算 +; 传入 x;"},
      {"x = -y;", "传出 0,y; 运算 -; 传入 x;"},
      {"x = 5;", "传出 5; 传入 x;"},
      {"g();", "函数 g;"},
      {"x = (a + b) * c;", "传出 a,b; 运算 +; 传入 缓存0; 传出 缓存0,c; 运算 *; 传入 x;"},
      {"如果 (a > 1) {", "传出 a,1; 运算 >; 传入 缓存0; 如果 缓存0; {;"},
      {"当 (n < 3) {", "%WhileStart%; 传出 n,3; 运算 <; 传入 缓存0; 当 缓存0;"},
      {"从 (i = 0; i < 3; i = i + 1) {",
       "传出 0; 传入 i; %ForStart%; 传出 i,1; 运算 +; 传入 i; %ForBeGin%; 传出 i,3; 运算 <; 传入 缓存0; %ForIF% 缓存0;"},
      {"并行 f(a);", "并行; 传出 a; 函数 f;"},
      {"整数 x = a / b;", "整数; 传出 a,b; 运算 /; 传入 x;"},
  };
  ScriptFixture f;
  // One fixture serves all the cases, and the temporaries still start at 缓存0 in each of them.
  for (const auto& [in, out] : cases) EXPECT_EQ(Rewrite(f, in), out) << in;
}

TEST(RewriteScript, EdgeCases) {
  // Two faulty expressions, "x = = 1" and "x = f() + 1", shrink to a bare 传入 x without any
  // message. In the long logical case both & and && are worked out before ||, which takes their
  // two temporaries.
  const std::pair<const char*, const char*> cases[] = {
      // The "=" of "!=" makes this an assignment to 'f(a !'.
      {"f(a != b);", "传出 b; 传入 f(a !;"},
      {"x == 1;", "传出 x,1; 运算 ==;"},
      {"abcdefghijklmnopqrs = 1;", "传出 1; 传入 abcdefghijklmnopqrs;"},
      {"x = \"a+b\";", "传出 \"a+b\"; 传入 x;"},
      {"x = 整数 a / b;", "整数; 传出 a,b; 运算 /; 传入 x;"},
      {"f(-a, b);", "传出 0,a; 运算 -; 传入 缓存0; 传出 缓存0,b; 函数 f;"},
      {"x = (-a) * b;", "传出 0,a; 运算 -; 传入 缓存0; 传出 缓存0,b; 运算 *; 传入 x;"},
      {"x = = 1;", "传入 x;"},
      {"x = f() + 1;", "传入 x;"},
      {"a && b || c & d;", "传出 a,b; 运算 &&; 传入 缓存0; 传出 c,d; 运算 &; 传入 缓存1; 传出 缓存0,缓存1; 运算 ||;"},
      {"x = f(g(a), b);", "传出 a; 函数 g; 传入 缓存0; 传出 缓存0,b; 函数 f; 传入 x;"},
      // Keyword statements are copied, not rewritten.
      {"变量 x = a + 1;", "变量 x = a + 1;"},
      {"如果 (a) { b = 1; } 否则 { b = 2; }",
       "传出 a; 传入 缓存0; 如果 缓存0; {; 传出 1; 传入 b; }; 否则; {; 传出 2; 传入 b; };"},
      {"当 (1) { 跳出; }", "%WhileStart%; 传出 1; 传入 缓存0; 当 缓存0; 跳出; };"},
      {"从 (; i < 3; ) {", "%ForStart%; %ForBeGin%; 传出 i,3; 运算 <; 传入 缓存0; %ForIF% 缓存0;"},
  };
  ScriptFixture f;
  for (const auto& [in, out] : cases) EXPECT_EQ(Rewrite(f, in), out) << in;
  // Only the ")" left over from 'f(a !' = 'b)' is reported.
  EXPECT_EQ(f.host.popups, std::vector<std::string>{"运算格式括号不匹配!"});
}

TEST(RewriteScript, ExactLayoutOfTheRewrittenBlock) {
  ScriptFixture f;
  // Statements are indented by seven blanks and end in a carriage return and line feed, whatever
  // the input used. The header and the end line start at the margin.
  ScriptValue out = f.interpreter.RewriteScript(ScriptValue::Text("脚本开始 s(a);\n  x = a;\n返回;\n脚本结束;"));
  EXPECT_EQ(out.Text(),
            "脚本开始 s(a);\r\n"
            "       传出 a;\r\n"
            "       传入 x;\r\n"
            "       返回;\r\n"
            "脚本结束;\r\n");
}

TEST(RewriteScript, UnmatchedCloseParenIsReportedAndTheRewriteGoesOn) {
  ScriptFixture f;
  // The stray parenthesis is left out and the sum is still built from a and 1.
  EXPECT_EQ(Rewrite(f, "x = a) + 1;"), "传出 a,1; 运算 +; 传入 x;");
  EXPECT_EQ(f.host.popups, std::vector<std::string>{"运算格式括号不匹配!"});
}

TEST(RewriteScript, OverlongTargetFailsTheRewrite) {
  ScriptFixture f;
  // A target may have 256 bytes, so 300 is too long. This fails the whole rewrite, with no text at
  // all as the result.
  ScriptValue out = f.interpreter.RewriteScript(ScriptValue::Text(std::string(300, 'x') + " = 1;"));
  EXPECT_EQ(out.Type(), ScriptValue::kNone);
  ASSERT_EQ(f.host.popups.size(), 1u);
  EXPECT_EQ(f.host.popups[0].rfind("前缀超长:", 0), 0u);
}

// The expression compiler's work areas are fixed; an expression that needs
// more compiles to nothing with a message, and the statements around it
// still compile, so one long expression does not stop a script loading.
TEST(RewriteScript, ExpressionBeyondTheWorkAreasFailsAloneWithAMessage) {
  // The sum has 71 operands and 70 operators, more than the work areas hold.
  std::string many_operands = "x = a";
  for (int i = 0; i < 70; ++i) many_operands += " + a";
  std::string deep_parens = "x = " + std::string(45, '(') + "a" + std::string(45, ')');
  // a*b + (c*d + (e*f + (g*h + (i*j + (k*l))))) holds six temporaries at once.
  std::string six_temps = "x = a*b + (c*d + (e*f + (g*h + (i*j + (k*l + m)))));";
  std::string many_calls = "x = f(";
  // The comma goes before every argument but the first, which gives 61 arguments.
  for (int i = 0; i < 61; ++i) many_calls += i ? ",a" : "a";
  many_calls += ");";
  const std::pair<std::string, const char*> cases[] = {
      {many_operands + ";", "表达式过长:"},
      {deep_parens + ";", "表达式过长:"},
      {six_temps, "表达式需要的缓存变量过多:"},
      {many_calls, "表达式过长:"},
  };
  for (const auto& [text, message] : cases) {
    ScriptFixture f;
    // The good statements on both sides show that the damage stays local: y and z are compiled in
    // full, and of the long one only its 传入 x remains.
    ScriptValue out = f.interpreter.RewriteScript(ScriptValue::Text("y = 1; " + text + " z = 2;"));
    ASSERT_EQ(out.Type(), ScriptValue::kText) << text;
    EXPECT_EQ(Flatten(out.View()), "传出 1; 传入 y; 传入 x; 传出 2; 传入 z;") << text;
    ASSERT_EQ(f.host.popups.size(), 1u) << text;
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves the rest open.
    EXPECT_EQ(f.host.popups[0].rfind(message, 0), 0u) << f.host.popups[0];
  }
}

TEST(RewriteScript, ExpressionsWithinTheWorkAreasCompile) {
  std::string sum = "x = a";
  for (int i = 0; i < 25; ++i) sum += " + a";  // 26 operands, 25 operators
  ScriptFixture f;
  EXPECT_EQ(f.interpreter.RewriteScript(ScriptValue::Text(sum + ";")).Type(), ScriptValue::kText);
  // One product fewer than the failing case above: k takes the place of k*l + m, so five results
  // wait at the deepest point.
  std::string five_temps = "x = a*b + (c*d + (e*f + (g*h + (i*j + k))));";
  EXPECT_EQ(f.interpreter.RewriteScript(ScriptValue::Text(five_temps)).Type(), ScriptValue::kText);
  EXPECT_TRUE(f.host.popups.empty());
}

TEST(RewriteScript, ConditionWithoutParenthesesFailsTheRewrite) {
  ScriptFixture f;
  // The first text has no parentheses after 如果. The second has one part where 从 needs three. Each
  // gives no text and one message, hence the two popups.
  EXPECT_EQ(f.interpreter.RewriteScript(ScriptValue::Text("如果 a > 1 { x = 1; }")).Type(), ScriptValue::kNone);
  EXPECT_EQ(f.interpreter.RewriteScript(ScriptValue::Text("从 (i = 0) { }")).Type(), ScriptValue::kNone);
  EXPECT_EQ(f.host.popups.size(), 2u);
}

}  // namespace
