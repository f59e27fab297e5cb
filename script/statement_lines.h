// How the compiler writes a statement into a rewritten block: one line of
// seven blanks, the statement, ";" and CR LF.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kStatementIndent = "       ";

inline void EmitStatement(std::string& out, std::string_view statement) {
  out += kStatementIndent;
  out += statement;
  out += ";\r\n";
}

inline void EmitStatement(std::string& out, std::string_view word, std::string_view operand) {
  out += kStatementIndent;
  out += word;
  out += ' ';
  out += operand;
  out += ";\r\n";
}
