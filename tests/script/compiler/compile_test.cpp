/*
 * Compiles whole script texts and checks what the interpreter then holds. Compile cuts the text
 * into blocks from 脚本开始 to the ";" after 脚本结束 and returns how many it compiled, or -1 on a
 * failure. Each good block becomes a record found by its name, and it runs only when a test calls
 * Start. Messages for the user collect in the host's popups. Each test, and each header case, has
 * its own fixture, so no script carries over to the next.
 */
#include <gtest/gtest.h>

#include "script/script_test_support.h"

namespace {

TEST(Compile, CountsBlocksAndKeepsTheFirstOfAName) {
  ScriptFixture f;
  EXPECT_EQ(f.Compile("脚本开始 甲(); 传出 1; 脚本结束;\n"
                      "text between blocks is ignored\n"
                      "脚本开始 甲(); 传出 2; 脚本结束;\n"
                      "脚本开始 乙(a, b); 脚本结束;"),
            3);
  // The return value counts blocks, repeated names included, so it is 3 while just two scripts are
  // stored. The second 甲 is dropped and the first keeps its source.
  EXPECT_EQ(f.interpreter.GetLoadedScriptCount(), 2u);
  ASSERT_NE(f.interpreter.FindScript("甲"), nullptr);
  EXPECT_NE(f.interpreter.FindScript("甲")->source.Text().find("传出 1"), std::string::npos);
  EXPECT_EQ(f.interpreter.FindScript("乙")->parameter_count, 2);
  EXPECT_EQ(f.interpreter.GetRunningScriptCount(), 0u);
  EXPECT_TRUE(f.host.popups.empty());
}

TEST(Compile, TextWithoutACompleteBlockCompilesNothing) {
  ScriptFixture f;
  EXPECT_EQ(f.Compile(""), 0);
  EXPECT_EQ(f.Compile("脚本开始 a(); 脚本结束"), 0);  // no ";" after the end
  EXPECT_EQ(f.interpreter.GetLoadedScriptCount(), 0u);
}

TEST(Compile, Headers) {
  // A trailing comma adds no parameter, and an empty name is accepted and can be looked up as "".
  // A name may have 32 bytes; the 33rd makes compilation fail.
  struct Case {
    std::string text;
    const char* name;  // nullptr: compilation fails
    int parameters;
  };
  const Case cases[] = {
      {"脚本开始 s(); 脚本结束;", "s", 0},
      {"脚本开始 s(a,); 脚本结束;", "s", 1},
      {"脚本开始 s(a, b); 脚本结束;", "s", 2},
      {"脚本开始 (a); 脚本结束;", "", 1},
      {"脚本开始 " + std::string(32, 'n') + "(); 脚本结束;", "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", 0},
      {"脚本开始 " + std::string(33, 'n') + "(); 脚本结束;", nullptr, 0},
      // Without parentheses in the header the first later pair of the
      // rewritten block is taken (a copied statement keeps its own).
      {"脚本开始 s; 变量 v = (x, y); 脚本结束;", "s", 2},
      {"脚本开始 s; 脚本结束;", nullptr, 0},
  };
  for (const Case& c : cases) {
    // A new interpreter for each case matters because several cases use the name s, and a second
    // script of that name would not replace the first.
    ScriptFixture f;
    int blocks = f.Compile(c.text);
    if (!c.name) {
      EXPECT_EQ(blocks, -1) << c.text;
      continue;
    }
    EXPECT_EQ(blocks, 1) << c.text;
    const ScriptRecord* record = f.interpreter.FindScript(c.name);
    ASSERT_NE(record, nullptr) << c.text;
    EXPECT_EQ(record->parameter_count, c.parameters) << c.text;
    EXPECT_EQ(record->version, 1.0);
    EXPECT_EQ(record->status, 0u);
    EXPECT_EQ(record->run_id, 0u);
  }
}

TEST(Compile, OverlongNameReportsAnEmptyName) {
  ScriptFixture f;
  EXPECT_EQ(f.Compile("脚本开始 " + std::string(33, 'n') + "(); 脚本结束;"), -1);
  // The user is told that the name is empty, although it is in fact one byte too long.
  EXPECT_EQ(f.host.popups, std::vector<std::string>{"脚本名为空!"});
}

TEST(Compile, BlocksBeforeAFailureStayCompiled) {
  ScriptFixture f;
  // The second block fails because its 如果 has no parentheses. The result is -1 for the whole text
  // even though the first block is already stored and usable.
  EXPECT_EQ(f.Compile("脚本开始 好(); 脚本结束; 脚本开始 坏(); 如果 x { } 脚本结束;"), -1);
  EXPECT_NE(f.interpreter.FindScript("好"), nullptr);
  EXPECT_EQ(f.interpreter.FindScript("坏"), nullptr);
}

TEST(Compile, EndBeforeStartIsAnError) {
  ScriptFixture f;
  // The error stops the compilation at once, so the complete block that follows is not loaded
  // either.
  EXPECT_EQ(f.Compile("脚本结束; 脚本开始 a(); 脚本结束;"), -1);
  EXPECT_EQ(f.host.popups, std::vector<std::string>{"脚本结束之前缺少脚本开始!"});
  EXPECT_EQ(f.interpreter.GetLoadedScriptCount(), 0u);
}

TEST(Compile, CommentOnTheLastLineEndsTheBlock) {
  // The block runs through the ";" after 脚本结束: a comment there has no
  // line feed after it inside the block.
  ScriptFixture f;
  EXPECT_EQ(f.Compile("脚本开始 a(); 记录(1); 脚本结束;// trailing"), 1);
  EXPECT_EQ(f.Compile("脚本开始 b(); 记录(2); 脚本结束 // no line feed;"), 1);
  EXPECT_EQ(f.Start("a"), kScriptEnded);
  EXPECT_EQ(f.Start("b"), kScriptEnded);
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"1", "2"}));
}

TEST(Compile, CommentJoinsTheNextLine) {
  ScriptFixture f;
  // Removing a comment takes its line feed too, so the next statement moves up onto the same line.
  // Both records show that it is not lost with the comment.
  ASSERT_EQ(f.Compile("脚本开始 a();\n记录(1); // one\n记录(2);\n脚本结束;"), 1);
  EXPECT_EQ(f.Start("a"), kScriptEnded);
  EXPECT_EQ(f.Records(), (std::vector<std::string>{"1", "2"}));
}

TEST(Compile, TextEndsAtItsFirstZeroByte) {
  ScriptFixture f;
  std::string text = "脚本开始 a(); 脚本结束;";
  // The zero is appended as a character, since a literal containing it would be cut off there. The
  // string still holds both blocks, so a result of 1 shows that reading stopped at the zero.
  text += '\0';
  text += "脚本开始 b(); 脚本结束;";
  EXPECT_EQ(f.Compile(text), 1);
}

}  // namespace
