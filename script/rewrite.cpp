// Rewriting a script block into flat statements: control flow becomes marker
// statements and braces, expressions become 传出/运算/函数/传入 series.
#include "script/script_interpreter.h"
#include "script/statement_lines.h"
#include "script/text_readers.h"

namespace {

// Statements that are kept as written (with the indent).
bool IsCopiedKeyword(std::string_view w) {
  // These words are tested before the bare words and control-flow words in RewriteScript, so a
  // statement opening with one of them passes through up to its ";" with its expression
  // uncompiled.
  static constexpr std::string_view kWords[] = {"解释器", "传入", "传出", "变量", "全局变量", "函数",
                                                "跳转",   "标记", "运算", "返回", "匹配"};
  for (std::string_view k : kWords) {
    if (w == k) return true;
  }
  return false;
}

// Copies the statement starting at `from` through its ";" (outside quotes)
// and returns the position after it.
size_t CopyStatement(std::string_view text, size_t from, bool indent, std::string& out) {
  // Without a closing ";" the statement runs to the end of the text, so the position returned is
  // at most text.size() and the caller's loop can end.
  size_t semi = FindOutsideQuotes(text, ';', from);
  size_t end = semi < text.size() ? semi + 1 : text.size();
  if (indent) out += kStatementIndent;
  out += text.substr(from, end - from);
  out += "\r\n";
  return end;
}

// Whatever stands between the condition and the brace is dropped together with the brace. With no
// brace left the result is the text's size, which ends the loop in RewriteScript.
size_t PastNextOpenBrace(std::string_view text, size_t from) {
  size_t brace = FindOutsideQuotes(text, '{', from);
  return brace < text.size() ? brace + 1 : text.size();
}

}  // namespace

// Handles the first and third parts of a 从 header, each an assignment. The right side's statements
// come first and the 传入 naming the target last, because the value has to be computed before it is
// stored.
ScriptValue ScriptInterpreter::RewriteStatement(std::string_view statement) {
  TextRead target = ReadPrefix(statement);
  // An empty part (as in 从 (; i < 3; )) gives no statement.
  if (target.value.Type() == ScriptValue::kNone || target.value.Length() == 0) return ScriptValue::Text("");
  TextRead rest = ReadSuffix(statement.substr(target.consumed));
  std::string out;
  std::string expression = rest.value.Text() + ";";
  out += CompileExpression(expression).Text();
  EmitStatement(out, "传入", target.value.View());
  return ScriptValue(std::move(out), ScriptValue::kText);
}

// Reads one word at a time and picks a branch by it; each branch must move pos forward or the loop
// would not end. A result of type kNone tells Compile to stop, while an empty text is still a
// success.
ScriptValue ScriptInterpreter::RewriteScript(const ScriptValue& block) {
  std::string_view text = block.View();
  std::string out;
  expression_error_.clear();
  size_t pos = 0;
  // A compile error stops the rewrite with a report.
  auto fail = [this](std::string_view message) {
    ReportError(ScriptValue::Text(message));
    return ScriptValue();
  };
  while (pos < text.size()) {
    // Two positions are kept because read.consumed counts from pos, leading blanks included, while
    // a copied statement starts at word_start so that those blanks are left out.
    size_t word_start = pos;
    while (word_start < text.size() && IsBlank(text[word_start])) ++word_start;
    if (word_start >= text.size()) break;
    TextRead read = ReadStatementWord(text.substr(pos));
    bool has_word = read.value.Type() != ScriptValue::kNone;
    std::string_view word = read.value.View();

    if (has_word && (word == "脚本开始" || word == "脚本结束")) {
      pos = CopyStatement(text, word_start, false, out);
    } else if (has_word && IsCopiedKeyword(word)) {
      pos = CopyStatement(text, word_start, true, out);
    } else if (has_word && IsBareWord(word)) {
      EmitStatement(out, word);
      pos += read.consumed;
    } else if (has_word && (word == "如果" || word == "或者")) {
      pos += read.consumed;
      TextRead condition = ReadCondition(text.substr(pos));
      // Nothing consumed is the sign of a malformed condition; its error text is reported and the
      // whole block is given up.
      if (condition.consumed == 0) return fail(condition.error);
      pos += condition.consumed;
      out += CompileExpression(condition.value.Text() + ";").Text();
      EmitStatement(out, "传入 缓存0");
      EmitStatement(out, word, "缓存0");
    } else if (has_word && word == "否则") {
      EmitStatement(out, word);
      pos += read.consumed;
    } else if (has_word && word == "从") {
      pos += read.consumed;
      TextRead condition = ReadCondition(text.substr(pos));
      if (condition.consumed == 0) return fail(condition.error);
      pos += condition.consumed;
      std::string_view parts = condition.value.View();
      size_t k1 = FindOutsideQuotes(parts, ';', 0);
      size_t k2 = k1 < parts.size() ? FindOutsideQuotes(parts, ';', k1 + 1) : parts.size();
      // A missing first ";" sets k2 to the size as well, so this one test catches both cases. For
      // "i = 0; i < 3; i = i + 1", k1 is 5 and k2 is 12.
      if (k2 >= parts.size()) return fail(FormatMessage("循环条件格式错误:%s", parts));
      out += RewriteStatement(parts.substr(0, k1 + 1)).Text();
      EmitStatement(out, "%ForStart%");
      // The step is written ahead of the test, between the two markers, although it comes last in
      // the source. The test's substring below keeps its own ";", so none is appended.
      out += RewriteStatement(parts.substr(k2 + 1)).Text();
      EmitStatement(out, "%ForBeGin%");
      out += CompileExpression(parts.substr(k1 + 1, k2 - k1)).Text();
      EmitStatement(out, "传入 缓存0");
      EmitStatement(out, "%ForIF% 缓存0");
      pos = PastNextOpenBrace(text, pos);
    } else if (has_word && word == "当") {
      pos += read.consumed;
      TextRead condition = ReadCondition(text.substr(pos));
      if (condition.consumed == 0) return fail(condition.error);
      pos += condition.consumed;
      // The marker has to precede the condition's statements, which belong to the part of the loop
      // that is evaluated again.
      EmitStatement(out, "%WhileStart%");
      out += CompileExpression(condition.value.Text() + ";").Text();
      EmitStatement(out, "传入 缓存0");
      EmitStatement(out, "当 缓存0");
      pos = PastNextOpenBrace(text, pos);
    } else {
      // An expression statement, perhaps an assignment.
      std::string_view rest = text.substr(pos);
      ScriptValue target;
      bool assignment = HasAssignment(rest);
      if (assignment) {
        TextRead prefix = ReadPrefix(rest);
        if (prefix.value.Type() == ScriptValue::kNone) return fail(prefix.error);
        target = prefix.value;
        pos += prefix.consumed;
      }
      TextRead suffix = ReadSuffix(text.substr(pos));
      pos += suffix.consumed;
      out += CompileExpression(suffix.value.Text() + ";").Text();
      if (assignment) EmitStatement(out, "传入", target.View());
    }
    // An expression beyond the compiler's work areas fails alone: it is
    // reported, compiles to nothing, and the block goes on.
    if (!expression_error_.empty()) {
      ReportError(ScriptValue::Text(expression_error_));
      // Left set, the message would be reported again after the next statement, even one that is
      // merely copied.
      expression_error_.clear();
    }
  }
  return ScriptValue(std::move(out), ScriptValue::kText);
}
