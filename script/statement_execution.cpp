#include "script/statement_execution.h"

#include <string>
#include <string_view>

#include "script/script_record.h"
#include "script/script_status.h"
#include "script/text_readers.h"

namespace {

enum class Statement {
  kVariable, kGlobalVariable, kInput, kOutput, kCall, kJump, kLabel, kOperation, kScriptStart,
  kScriptEnd, kVersion, kMatch, kMatchEnd, kIf, kElse, kWhileStart, kWhile, kBreak, kForStart,
  kForBegin, kForCondition, kEnterBlock, kLeaveBlock, kReturn, kParallel, kTypeDefault,
  kTypeInteger, kTypeDecimal, kTypeText, kTypeHandle, kEmpty, kUnknown,
};

struct StatementWord {
  std::string_view word;
  Statement statement;
};

// The words are distinct, so their order only matters for speed: the
// statements the expression compiler emits most come first.
constexpr StatementWord kStatementWords[] = {
    {"传出", Statement::kOutput},          {"传入", Statement::kInput},
    {"运算", Statement::kOperation},       {"函数", Statement::kCall},
    {"", Statement::kEmpty},               {"}", Statement::kLeaveBlock},
    {"{", Statement::kEnterBlock},         {"如果", Statement::kIf},
    {"%ForIF%", Statement::kForCondition}, {"当", Statement::kWhile},
    {"否则", Statement::kElse},            {"或者", Statement::kIf},
    {"变量", Statement::kVariable},        {"全局变量", Statement::kGlobalVariable},
    {"跳转", Statement::kJump},            {"标记", Statement::kLabel},
    {"脚本开始", Statement::kScriptStart}, {"脚本结束", Statement::kScriptEnd},
    {"解释器", Statement::kVersion},       {"匹配", Statement::kMatch},
    {"%WhileStart%", Statement::kWhileStart}, {"跳出", Statement::kBreak},
    {"%ForStart%", Statement::kForStart},  {"%ForBeGin%", Statement::kForBegin},
    {"返回", Statement::kReturn},          {"并行", Statement::kParallel},
    {"默认类型", Statement::kTypeDefault}, {"整数", Statement::kTypeInteger},
    {"小数", Statement::kTypeDecimal},     {"字符", Statement::kTypeText},
    {"句柄", Statement::kTypeHandle},
    // Reached in sequence, the end of a 匹配 block just ends it.
    {"匹配完毕", Statement::kMatchEnd},
};

Statement Classify(std::string_view word) {
  for (const StatementWord& w : kStatementWords) {
    if (w.word == word) return w.statement;
  }
  return Statement::kUnknown;
}

// The rewrite drops a loop's "{" and keeps its "}", so a forward scan for
// matching braces counts the loop's start marker as its opening; otherwise
// an inner loop's "}" would be taken for the end of the enclosing block.
bool OpensBlock(std::string_view text, size_t p) {
  if (text[p] == '{') return true;
  if (text[p] != '%') return false;
  std::string_view rest = text.substr(p);
  return rest.starts_with("%WhileStart%") || rest.starts_with("%ForStart%");
}

// The handlers work on one instance and move its offset past what they read.
class Executor {
 public:
  explicit Executor(ScriptRecord& r) : r_(r), text_(r.Text()) {}

  uint32_t Run(Statement s);

 private:
  std::string_view Rest() const { return text_.substr(r_.offset < text_.size() ? r_.offset : text_.size()); }
  uint32_t Fail(std::string message) {
    r_.error_text = ScriptValue::Text(message);
    return kScriptError;
  }
  uint32_t FailRead(const TextRead& read) {
    r_.error_text = ScriptValue::Text(read.error);
    return kScriptError;
  }
  TextRead ReadPrefixHere() {
    TextRead read = ReadPrefix(Rest());
    r_.offset += static_cast<uint32_t>(read.consumed);
    return read;
  }
  TextRead ReadSuffixHere() {
    TextRead read = ReadSuffix(Rest());
    r_.offset += static_cast<uint32_t>(read.consumed);
    return read;
  }
  // Offset just past the next ";" outside quotes at or after `from`.
  uint32_t PastSemicolon(size_t from) const {
    size_t semi = FindOutsideQuotes(text_, ';', from);
    return static_cast<uint32_t>(semi < text_.size() ? semi + 1 : text_.size());
  }
  bool Condition() {
    TextRead read = ReadPrefixHere();
    return r_.ResolveValue(read.value).AsBool() != 0;
  }
  // Past the block that opens next; false at the end of the text.
  bool SkipBraceBlock();
  // Past the "}" that closes the loop the offset is in; false at the end.
  bool SkipToLoopEnd();

  uint32_t DeclareVariable();
  uint32_t DeclareGlobalVariable();
  uint32_t ExecuteInput();
  uint32_t ExecuteOutput();
  uint32_t ExecuteCall();
  uint32_t ExecuteJump();
  uint32_t DefineLabel();
  uint32_t ExecuteOperation();
  uint32_t ExecuteScriptStart();
  uint32_t ExecuteVersion();
  uint32_t ExecuteMatch();
  uint32_t ExecuteIf();
  uint32_t ExecuteElse();
  uint32_t EnterBlock();
  uint32_t LeaveBlock();
  uint32_t ExecuteLoopStart();
  uint32_t ExecuteWhile(const char* unclosed_message);
  uint32_t ExecuteForStart();
  uint32_t ExecuteBreak();

  ScriptRecord& r_;
  std::string_view text_;
};

uint32_t Executor::Run(Statement s) {
  switch (s) {
    case Statement::kVariable: return DeclareVariable();
    case Statement::kGlobalVariable: return DeclareGlobalVariable();
    case Statement::kInput: return ExecuteInput();
    case Statement::kOutput: return ExecuteOutput();
    case Statement::kCall: return ExecuteCall();
    case Statement::kJump: return ExecuteJump();
    case Statement::kLabel: return DefineLabel();
    case Statement::kOperation: return ExecuteOperation();
    case Statement::kScriptStart: return ExecuteScriptStart();
    case Statement::kScriptEnd:
    case Statement::kReturn:
      r_.status = 0;
      r_.offset = 0;
      return kScriptEnded;
    case Statement::kVersion: return ExecuteVersion();
    case Statement::kMatch: return ExecuteMatch();
    case Statement::kMatchEnd: return kScriptGoOn;
    case Statement::kIf: return ExecuteIf();
    case Statement::kElse: return ExecuteElse();
    case Statement::kWhileStart: return ExecuteLoopStart();
    case Statement::kWhile: return ExecuteWhile("While条件句括号匹配错误!%s");
    case Statement::kBreak: return ExecuteBreak();
    case Statement::kForStart: return ExecuteForStart();
    case Statement::kForBegin: return kScriptGoOn;
    case Statement::kForCondition: return ExecuteWhile("条件句括号匹配错误!%s");
    case Statement::kEnterBlock: return EnterBlock();
    case Statement::kLeaveBlock: return LeaveBlock();
    case Statement::kParallel: ++r_.parallel_count; return kScriptGoOn;
    case Statement::kTypeDefault: r_.pending_type = kPendingDefault; return kScriptGoOn;
    case Statement::kTypeInteger: r_.pending_type = kPendingInteger; return kScriptGoOn;
    case Statement::kTypeDecimal: r_.pending_type = kPendingDecimal; return kScriptGoOn;
    case Statement::kTypeText: r_.pending_type = kPendingText; return kScriptGoOn;
    case Statement::kTypeHandle: r_.pending_type = kPendingHandle; return kScriptGoOn;
    case Statement::kEmpty: r_.offset += 1; return kScriptGoOn;
    case Statement::kUnknown: break;
  }
  return kScriptError;
}

uint32_t Executor::DeclareVariable() {
  TextRead name = ReadPrefixHere();
  TextRead initial = ReadSuffixHere();
  r_.SetVariable(name.value.View(), initial.value);
  return kScriptGoOn;
}

uint32_t Executor::DeclareGlobalVariable() {
  TextRead name = ReadPrefixHere();
  TextRead initial = ReadSuffixHere();
  if (!r_.globals) return kScriptGoOn;
  if (r_.globals->count(name.value.View()) > 0) {
    return Fail(FormatMessage("脚本%s全局变量%s重复定义!", r_.name.View(), name.value.View()));
  }
  r_.globals->emplace(name.value.Text(), initial.value);
  return kScriptGoOn;
}

uint32_t Executor::ExecuteInput() {
  size_t p = r_.offset;
  size_t index = 0;
  while (p < text_.size()) {
    while (p < text_.size() && IsBlank(text_[p])) ++p;
    if (p >= text_.size()) break;
    char c = text_[p];
    if (c == ';' || c == ')') break;
    if (c == ',') return Fail("传入：接受参数名不能为空!");
    size_t start = p;
    while (p < text_.size() && !IsTokenEnd(text_[p])) p = NextCharIndex(text_, p);
    if (!r_.GetParamValue(index++, text_.substr(start, p - start))) return kScriptError;
    // The rest of the item is ignored.
    while (p < text_.size() && text_[p] != ',' && text_[p] != ';' && text_[p] != ')') p = NextCharIndex(text_, p);
    if (p < text_.size() && text_[p] == ',') ++p;
  }
  r_.offset = PastSemicolon(p);
  return kScriptGoOn;
}

uint32_t Executor::ExecuteOutput() {
  r_.ClearValues();
  size_t p = r_.offset;
  while (p < text_.size()) {
    while (p < text_.size() && IsBlank(text_[p])) ++p;
    if (p >= text_.size() || text_[p] == ';') break;
    size_t start = p;
    bool quoted = false;
    for (; p < text_.size(); p = NextCharIndex(text_, p)) {
      char c = text_[p];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && IsTokenEnd(c)) {
        break;
      }
    }
    std::string_view token = text_.substr(start, p - start);
    // The rest of the item up to its "," or the statement's ";".
    quoted = false;
    for (; p < text_.size(); p = NextCharIndex(text_, p)) {
      char c = text_[p];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && (c == ',' || c == ';')) {
        break;
      }
    }
    bool more = p < text_.size() && text_[p] == ',';
    if (!token.empty()) {
      r_.ParseValueList(token);
    } else if (more) {
      r_.AddValue(ScriptValue());
    }
    if (!more) break;
    ++p;
  }
  r_.offset = PastSemicolon(p);
  return kScriptGoOn;
}

uint32_t Executor::ExecuteCall() {
  TextRead name = ReadPrefixHere();
  std::string_view called = name.value.View();
  if (!called.empty() && called.front() == '@') {
    r_.called_function = ScriptValue::Text(r_.ResolveValue(ScriptValue::Text(called.substr(1))).View());
  } else {
    r_.called_function = name.value;
  }
  r_.status = kScriptCallWanted;
  return kScriptCallWanted;
}

uint32_t Executor::ExecuteJump() {
  TextRead name = ReadPrefixHere();
  auto it = r_.locals.find(name.value.View());
  if (it != r_.locals.end()) {
    r_.nesting_depth = 0;
    r_.offset = static_cast<uint32_t>(it->second.AsInt());
  }
  return kScriptGoOn;
}

uint32_t Executor::DefineLabel() {
  TextRead name = ReadPrefixHere();
  r_.SetVariable(name.value.View(), ScriptValue::FromUnsigned(r_.offset));
  return kScriptGoOn;
}

uint32_t Executor::ExecuteOperation() {
  if (r_.values.size() < 2) return Fail(FormatMessage("运算传入参数不能小于2,%s", Rest()));
  TextRead read = ReadSuffixHere();
  if (read.value.Type() == ScriptValue::kNone) return FailRead(read);
  std::string_view op = read.value.View();
  ScriptValue left = r_.values[0];
  ScriptValue right = r_.values[1];
  switch (r_.pending_type) {
    case kPendingInteger: left.SetType(ScriptValue::kInteger, 0); right.SetType(ScriptValue::kInteger, 0); break;
    case kPendingHandle: left.SetType(ScriptValue::kUnsigned, 0); right.SetType(ScriptValue::kUnsigned, 0); break;
    case kPendingDecimal: left.SetType(ScriptValue::kDecimal, 0); right.SetType(ScriptValue::kDecimal, 0); break;
    case kPendingText: left.SetType(ScriptValue::kText, 0); right.SetType(ScriptValue::kText, 0); break;
    default: left.DetectType(); right.DetectType(); break;
  }
  r_.ClearValues();
  // An integer quotient or remainder without a 32-bit result stops the script.
  if (op == "%" || (op == "/" && ClassOf(left.Type()) == ScriptValueClass::kInteger)) {
    int a = left.AsInt();
    int b = right.AsInt();
    if (b == 0) return Fail(FormatMessage("运算%s的除数为零!", op));
    if (IntegerDivisionUndefined(a, b)) return Fail(FormatMessage("运算%s的结果溢出!", op));
  }
  ScriptValue result;
  if (op == "+") {
    result = Add(left, right);
  } else if (op == "-") {
    result = Subtract(left, right);
  } else if (op == "*") {
    result = Multiply(left, right);
  } else if (op == "/") {
    result = Divide(left, right);
  } else if (op == "%") {
    result = ScriptValue::FromInt(left.AsInt() % right.AsInt());
  } else if (op == ">=") {
    result = ScriptValue::FromBool(GreaterOrEqual(left, right));
  } else if (op == ">") {
    result = ScriptValue::FromBool(left.AsInt() > right.AsInt());
  } else if (op == "<") {
    result = ScriptValue::FromBool(Less(left, right));
  } else if (op == "==") {
    result = ScriptValue::FromBool(Equals(left, right));
  } else if (op == "<=") {
    result = ScriptValue::FromBool(Less(left, right) || Equals(left, right));
  } else if (op == "!=") {
    result = ScriptValue::FromBool(NotEquals(left, right));
  } else if (op == "&&") {
    result = ScriptValue::FromBool(left.AsBool() && right.AsBool());
  } else if (op == "||") {
    result = ScriptValue::FromBool(left.AsBool() || right.AsBool());
  } else if (op == "&") {
    result = ScriptValue::FromUnsigned(static_cast<unsigned>(left.AsInt() & right.AsInt()));
  } else if (op == "|") {
    result = ScriptValue::FromUnsigned(static_cast<unsigned>(left.AsInt() | right.AsInt()));
  } else {
    return Fail(FormatMessage("无法匹配的运算操作符%s!", op));
  }
  r_.AddValue(result);
  return kScriptGoOn;
}

uint32_t Executor::ExecuteScriptStart() {
  TextRead name = ReadFunctionName(Rest());
  if (name.value.Type() == ScriptValue::kNone) return Fail("脚本名为空!");
  r_.name = name.value;
  size_t after = r_.offset + name.consumed;
  size_t open = text_.find('(', after);
  r_.offset = static_cast<uint32_t>(open == std::string_view::npos ? after : open + 1);
  return ExecuteInput() == kScriptGoOn ? kScriptGoOn : kScriptError;
}

uint32_t Executor::ExecuteVersion() {
  TextRead version = ReadPrefixHere();
  if (GreaterThanDouble(version.value, 1.0)) return Fail("脚本版本号过高,请换用更高级的脚本解释器!");
  r_.version = version.value.AsDouble();
  return kScriptGoOn;
}

uint32_t Executor::ExecuteMatch() {
  TextRead word = ReadPrefixHere();
  ScriptValue value = r_.ResolveValue(word.value);
  if (value.Type() == ScriptValue::kNone) return Fail("匹配语句不能匹配空.");
  static constexpr std::string_view kEnd = "匹配完毕";
  size_t end_word = text_.find(kEnd, r_.offset);
  if (end_word == std::string_view::npos) return Fail("匹配错误，没有正确的结束语.");
  size_t end = end_word + kEnd.size() + 1;
  // A plain substring search: a case '标记 1' also matches '标记 10'.
  std::string label = "标记 " + value.Text();
  size_t found = text_.find(label, r_.offset);
  if (found != std::string_view::npos && found < end) {
    r_.offset = PastSemicolon(found);
  } else {
    r_.offset = static_cast<uint32_t>(end < text_.size() ? end : text_.size());
  }
  return kScriptGoOn;
}

bool Executor::SkipBraceBlock() {
  int depth = 0;
  bool quoted = false;
  for (size_t p = r_.offset; p < text_.size(); p = NextCharIndex(text_, p)) {
    char c = text_[p];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && OpensBlock(text_, p)) {
      ++depth;
    } else if (!quoted && c == '}' && --depth == 0) {
      r_.offset = PastSemicolon(p);
      return true;
    }
  }
  return false;
}

bool Executor::SkipToLoopEnd() {
  int depth = 0;
  bool quoted = false;
  for (size_t p = r_.offset; p < text_.size(); p = NextCharIndex(text_, p)) {
    char c = text_[p];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && OpensBlock(text_, p)) {
      ++depth;
    } else if (!quoted && c == '}') {
      if (depth == 0) {
        r_.offset = PastSemicolon(p);
        return true;
      }
      --depth;
    }
  }
  return false;
}

uint32_t Executor::ExecuteIf() {
  if (Condition()) return kScriptGoOn;
  if (!SkipBraceBlock()) return Fail(FormatMessage("条件句括号匹配错误!%s", Rest()));
  return kScriptGoOn;
}

uint32_t Executor::ExecuteElse() {
  if (r_.values.empty()) return Fail(FormatMessage("Else语法错误，缺乏前置条件%s", Rest()));
  if (r_.PopValue().AsBool() == 0) return kScriptGoOn;
  if (!SkipBraceBlock()) return Fail(FormatMessage("条件句Else括号匹配错误!%s", Rest()));
  return kScriptGoOn;
}

uint32_t Executor::EnterBlock() {
  if (!r_.PushBlock(0)) return kScriptError;
  r_.offset = PastSemicolon(r_.offset);
  return kScriptGoOn;
}

uint32_t Executor::LeaveBlock() {
  if (r_.nesting_depth == 0) return Fail("右括号匹配错误!少了一个左括号,大哥!");
  uint32_t top = r_.nesting[r_.nesting_depth - 1];
  if (top != 0) {
    r_.offset = top;
    return kScriptGoOn;
  }
  r_.ClearValues();
  r_.AddValue(ScriptValue::Text("TRUE"));
  --r_.nesting_depth;
  return kScriptGoOn;
}

uint32_t Executor::ExecuteLoopStart() {
  // A loop that cannot be entered on the nesting stack would leave its "}"
  // to close the enclosing block: stop instead.
  if (!r_.PushBlock(r_.offset)) return kScriptError;
  return kScriptGoOn;
}

uint32_t Executor::ExecuteWhile(const char* unclosed_message) {
  if (Condition()) return kScriptGoOn;
  if (!SkipToLoopEnd()) return Fail(FormatMessage(unclosed_message, Rest()));
  if (r_.nesting_depth > 0) --r_.nesting_depth;
  return kScriptGoOn;
}

uint32_t Executor::ExecuteForStart() {
  if (!r_.PushBlock(r_.offset)) return kScriptError;
  static constexpr std::string_view kBegin = "%ForBeGin%";
  size_t begin = text_.find(kBegin, r_.offset);
  if (begin == std::string_view::npos) {
    --r_.nesting_depth;
    return Fail(FormatMessage("循环缺少%ForBeGin%!%s", Rest()));
  }
  r_.offset = static_cast<uint32_t>(begin + kBegin.size());
  return kScriptGoOn;
}

uint32_t Executor::ExecuteBreak() {
  if (r_.nesting_depth == 0) return kScriptGoOn;
  int inner = 0;
  bool quoted = false;
  for (size_t p = r_.offset; p < text_.size(); p = NextCharIndex(text_, p)) {
    char c = text_[p];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && OpensBlock(text_, p)) {
      ++inner;
    } else if (!quoted && c == '}') {
      if (inner > 0) {
        --inner;
        continue;
      }
      // Closes a block that was open at the 跳出.
      if (r_.nesting_depth == 0) break;
      uint32_t top = r_.nesting[--r_.nesting_depth];
      if (top != 0) {
        r_.offset = static_cast<uint32_t>(p + 1);
        return kScriptGoOn;
      }
    }
  }
  return Fail(FormatMessage("跳出失败!%s", Rest()));
}

}  // namespace

uint32_t ExecuteStatement(ScriptRecord& record) {
  if (record.offset >= record.Length()) {
    record.status = kScriptEnded;
    return kScriptEnded;
  }
  if (record.status == kScriptReserved || record.status == kScriptEnded) return record.status;
  record.status = kScriptGoOn;
  TextRead word = ReadStatementWord(record.Text().substr(record.offset));
  record.offset += static_cast<uint32_t>(word.consumed);
  Statement statement = Classify(word.value.View());
  if (statement == Statement::kUnknown) {
    record.error_text =
        ScriptValue::Text(FormatMessage("脚本调用了一个无法识别的符号:%s!", word.value.View()));
    return kScriptError;
  }
  return Executor(record).Run(statement);
}
