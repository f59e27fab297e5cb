// The byte-wise text readers that the compiler and the statement executor
// share. Each reader looks at the rest of a text and tells what it read, how
// many bytes it consumed and, for the readers that check a length, why it
// read nothing. Structural characters are ASCII; a GBK double-byte character
// is stepped over whole, so its trail byte is never taken for "{", "}" or "|".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/gbk.h"
#include "script/script_value.h"

struct TextRead {
  ScriptValue value;  // type 5 when something was read, type 0 otherwise
  size_t consumed = 0;
  std::string error;
};

// Blank, line feed, carriage return.
inline bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r'; }
// Blank ; , ( ) = or the zero byte.
inline bool IsTokenEnd(char c) {
  return c == ' ' || c == ';' || c == ',' || c == '(' || c == ')' || c == '=' || c == '\0';
}
bool IsOperatorChar(char c);   // + * - / % > < & | = !
bool IsOperator(std::string_view text);
bool IsBareWord(std::string_view text);

// Index of the character after the one at i (2 for a GBK double-byte one).
inline size_t NextCharIndex(std::string_view text, size_t i) {
  if (IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() && text[i + 1] != '\0') {
    return i + 2;
  }
  return i + 1;
}
// The rewrite drops a loop's "{" and keeps its "}", so a forward scan for
// matching braces counts the loop's start marker as its opening; otherwise
// an inner loop's "}" would be taken for the end of the enclosing block.
inline bool OpensBlock(std::string_view text, size_t p) {
  if (text[p] == '{') return true;
  if (text[p] != '%') return false;
  std::string_view rest = text.substr(p);
  return rest.starts_with("%WhileStart%") || rest.starts_with("%ForStart%");
}
// Index of ch at or after start outside double quotes, or text.size().
size_t FindOutsideQuotes(std::string_view text, char ch, size_t start);
// The message with its first "%s" replaced by the argument (and the second
// by the second argument, when given).
std::string FormatMessage(std::string_view message, std::string_view argument);
std::string FormatMessage(std::string_view message, std::string_view first, std::string_view second);

TextRead ReadStatementWord(std::string_view text);
TextRead ReadFunctionName(std::string_view text);
TextRead ReadCondition(std::string_view text);
TextRead ReadPrefix(std::string_view text);
TextRead ReadSuffix(std::string_view text);
int CountParameters(std::string_view text);
// For a text just after "(": the index of the matching ")", or -1.
long FindClosingParen(std::string_view text);
bool HasAssignment(std::string_view text);

// Longest texts the readers take.
inline constexpr size_t kMaxStatementWord = 16;
inline constexpr size_t kMaxFunctionName = 32;
inline constexpr size_t kMaxPrefix = 256;
inline constexpr size_t kMaxCondition = 1024;
inline constexpr size_t kMaxSuffix = 1024;
