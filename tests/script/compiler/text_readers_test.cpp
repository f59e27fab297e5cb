/*
 * Exercises the small readers the compiler is built on, directly and without an interpreter. A
 * reader takes the text from its current place and returns the value, the number of bytes it used
 * up and, on failure, an error text, so a caller can step on by that number. A value of type kNone
 * means nothing was read, which differs from a text that is empty. Lengths are in bytes, and a
 * Chinese character counts as two. The last tests cover the search for script blocks and the
 * removal of comments.
 */
#include <gtest/gtest.h>

#include "script/script_blocks.h"
#include "script/text_readers.h"

namespace {

TEST(TextReaders, CountParameters) {
  // Commas inside parentheses or quotes do not separate parameters. A trailing comma adds none,
  // while a leading one does count the empty place before it.
  const std::pair<const char*, int> cases[] = {
      {"", 0}, {" ", 0}, {"a", 1}, {"a,b", 2}, {"a,", 1}, {",b", 2}, {"f(x,y),z", 2}, {"\"a,b\",c", 2},
  };
  for (const auto& [text, count] : cases) EXPECT_EQ(CountParameters(text), count) << "'" << text << "'";
}

TEST(TextReaders, HasAssignment) {
  // Just the first statement is looked at, so the "=" after "f();" is not seen. The "=" of "!="
  // does count as an assignment, which explains the odd rewriting of f(a != b).
  const std::pair<const char*, bool> cases[] = {
      {"x = 1;", true},     {"x == 1;", false}, {"x >= 1;", false}, {"x <= 1;", false},
      {"f(a != b);", true}, {"f(\"=\");", false}, {"f(); x = 1;", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(HasAssignment(text), expected) << text;
}

TEST(TextReaders, StatementWord) {
  // Two blanks, four bytes for the two characters and one blank after them make 7.
  TextRead r = ReadStatementWord("  传出 a,b;");
  EXPECT_EQ(r.value.Text(), "传出");
  EXPECT_EQ(r.consumed, 7u);  // blanks, the word and the blank after it
  r = ReadStatementWord("}; x");
  EXPECT_EQ(r.value.Text(), "}");
  EXPECT_EQ(r.consumed, 1u);  // the ";" stays for the next read
  // A lone ";" is an empty statement: an empty text with one byte used, and not the kNone that
  // blanks alone give.
  r = ReadStatementWord(";\r\n");
  EXPECT_EQ(r.value.Type(), ScriptValue::kText);
  EXPECT_EQ(r.value.Text(), "");
  EXPECT_EQ(r.consumed, 1u);
  // A word that is too long uses up nothing, so the caller can read the same place again in
  // another way.
  r = ReadStatementWord("abcdefghijklmnopq;");  // 17 bytes
  EXPECT_EQ(r.value.Type(), ScriptValue::kNone);
  EXPECT_EQ(r.consumed, 0u);
  EXPECT_EQ(ReadStatementWord("   ").value.Type(), ScriptValue::kNone);
  EXPECT_EQ(ReadStatementWord("如果(a)").value.Text(), "如果");
}

TEST(TextReaders, FunctionName) {
  EXPECT_EQ(ReadFunctionName(" 名字(a);").value.Text(), "名字");
  // A missing name before "(" is an empty text and no error, which is how a script header without
  // a name can compile.
  TextRead empty = ReadFunctionName("  (a);");
  EXPECT_EQ(empty.value.Type(), ScriptValue::kText);
  EXPECT_EQ(empty.value.Text(), "");
  EXPECT_EQ(ReadFunctionName("   ").value.Type(), ScriptValue::kNone);
  std::string name32(32, 'n');
  EXPECT_EQ(ReadFunctionName(name32 + "()").value.Text(), name32);
  // The limit is 32 bytes, and the error quotes the text from the name onwards.
  TextRead too_long = ReadFunctionName(name32 + "n()");
  EXPECT_EQ(too_long.value.Type(), ScriptValue::kNone);
  EXPECT_EQ(too_long.error, "函数名超长:" + name32 + "n()");
}

TEST(TextReaders, PrefixAndSuffix) {
  // The "=" belongs to what is used up: two blanks, x, two blanks and the sign make 6. The blanks
  // around the name are not part of the value.
  TextRead prefix = ReadPrefix("  x  = 1 + 2 ;");
  EXPECT_EQ(prefix.value.Text(), "x");
  EXPECT_EQ(prefix.consumed, 6u);
  // The ";" inside the quotes does not end the suffix. The one that does is counted as the tenth
  // byte.
  TextRead suffix = ReadSuffix(" 1 + \";\" ;next");
  EXPECT_EQ(suffix.value.Text(), "1 + \";\"");
  EXPECT_EQ(suffix.consumed, 10u);
  EXPECT_EQ(ReadPrefix(std::string(257, 'p') + ";").error, "前缀超长:" + std::string(257, 'p') + ";");
  EXPECT_EQ(ReadPrefix(std::string(256, 'p') + ";").value.Length(), 256u);
  // Although it gives no value, the reader moves past the 1025 bytes and their ";", so reading can
  // go on with the next statement.
  TextRead long_suffix = ReadSuffix(std::string(1025, 's') + ";x");
  EXPECT_EQ(long_suffix.value.Type(), ScriptValue::kNone);
  EXPECT_EQ(long_suffix.consumed, 1026u);
  EXPECT_EQ(long_suffix.error.rfind("后缀超长:", 0), 0u);
}

TEST(TextReaders, Condition) {
  // The inner parentheses are matched, so reading ends at the 13th byte, the one that closes the
  // first. The outer pair is not part of the value.
  TextRead r = ReadCondition(" (f(a) > (b)) {");
  EXPECT_EQ(r.value.Text(), "f(a) > (b)");
  EXPECT_EQ(r.consumed, 13u);
  // Without parentheses there is nothing to read, and the reader says so.
  TextRead open = ReadCondition(" (a > b {");
  EXPECT_EQ(open.consumed, 0u);
  EXPECT_FALSE(open.error.empty());
  EXPECT_EQ(ReadCondition(" a {").consumed, 0u);
  // An over-long condition is read past, as nothing.
  TextRead long_condition = ReadCondition("(" + std::string(1025, 'c') + ") {");
  EXPECT_EQ(long_condition.value.Type(), ScriptValue::kNone);
  EXPECT_EQ(long_condition.consumed, 1027u);
  EXPECT_EQ(long_condition.error.rfind("条件超长:", 0), 0u);
}

TEST(TextReaders, FindClosingParen) {
  // The text starts after the opening parenthesis. The pair of g(b) is matched and the quoted one
  // skipped, which leaves the one at index 12. Without a match the result is -1.
  EXPECT_EQ(FindClosingParen("a, g(b), \")\") x"), 12);
  EXPECT_EQ(FindClosingParen("a, (b"), -1);
}

TEST(TextReaders, GbkTrailBytesAreNotBraces) {
  // 0x81 0x7B is one GBK character whose trail byte is '{'.
  const std::string text = "\x81\x7B}";
  // A search that finds nothing returns the length of the text. A byte-by-byte search would
  // wrongly stop at index 1, inside the character.
  EXPECT_EQ(FindOutsideQuotes(text, '{', 0), text.size());
  EXPECT_EQ(FindOutsideQuotes(text, '}', 0), 2u);
}

TEST(ScriptBlocks, ExtractFindsEachBlockThroughTheSemicolonAfterItsEnd) {
  std::string_view source = "junk 脚本开始 a(); x = 1; 脚本结束; between 脚本开始 b(); 脚本结束 ;tail";
  // The position carries over from call to call: each search starts where the block before ended,
  // so it has to start at 0 and be left alone in between.
  size_t position = 0;
  std::string_view block;
  ASSERT_EQ(ExtractScriptBlock(source, position, block), BlockSearch::kFound);
  EXPECT_EQ(block, "脚本开始 a(); x = 1; 脚本结束;");
  ASSERT_EQ(ExtractScriptBlock(source, position, block), BlockSearch::kFound);
  EXPECT_EQ(block, "脚本开始 b(); 脚本结束 ;");
  EXPECT_EQ(ExtractScriptBlock(source, position, block), BlockSearch::kNone);
}

TEST(ScriptBlocks, EndBeforeStartIsReportedNotANegativeLength) {
  size_t position = 0;
  std::string_view block;
  EXPECT_EQ(ExtractScriptBlock("脚本结束; 脚本开始 a(); 脚本结束;", position, block), BlockSearch::kEndBeforeStart);
}

TEST(ScriptBlocks, StripComments) {
  // A comment goes from "//" through its line feed, so the next line moves up. At the end of the
  // text there is no line feed, and the removal stops there, keeping the line feed of the line
  // before.
  const std::pair<const char*, const char*> cases[] = {
      {"a; // note\nb;", "a; b;"},
      {"s = \"http://x\";\nb;", "s = \"http:b;"},  // quotes do not protect
      {"a;\n// last line, no line feed", "a;\n"},  // must end, not loop
      {"a; ///x\n//y\nb;", "a; b;"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripComments(in), out) << in;
}

}  // namespace
