/*
 * Runs the decoded statements of a script instance, one at a time or up to an allowance. Each
 * round looks up the statement at the record's offset, and a handler of Executor moves the offset
 * on and returns a result code; a code other than kScriptGoOn hands control back to the caller.
 * Values travel through the record's value list: a pass-out fills it, an operation replaces it
 * with its result, and a take-in copies from it into locals without emptying it. The nesting stack
 * tells a closing brace whether to repeat a loop or leave a plain block. The shortcuts in
 * ExecuteStatements must leave the record as the handlers would.
 */
#include "script/statement_execution.h"

#include <string>
#include <string_view>

#include "script/script_record.h"
#include "script/script_status.h"
#include "script/statement_table.h"
#include "script/text_readers.h"

namespace {

// The handlers run one decoded statement of an instance. On entry the
// offset is past the statement word; they move it past what they read.
class Executor {
 public:
  // Holds references only, so an Executor must not outlive the record and the statement; it is
  // made for a single step.
  Executor(ScriptRecord& r, const DecodedStatement& d) : r_(r), d_(d) {}

  uint32_t Run();
  // The second and third step of a pass-out / operate / take-in triple.
  uint32_t ExecuteOperation();
  uint32_t ExecuteInput();

 private:
  std::string_view Text() const { return r_.Text(); }
  std::string_view Rest() const {
    std::string_view text = Text();
    // substr throws when the start lies beyond the end, so an offset past the text is cut back to
    // give an empty rest.
    return text.substr(r_.offset < text.size() ? r_.offset : text.size());
  }
  // Sets the error text and returns the code, but leaves the record's status alone. Callers have
  // to go by the returned result.
  uint32_t Fail(std::string message) {
    r_.error_text = ScriptValue::Text(message);
    return kScriptError;
  }
  // The value of a prefix read: its variable's, else its own text.
  const ScriptValue& Resolve(const DecodedRead& read) {
    // A local hides a global of the same name, and a name that is neither stands for itself: an
    // undefined x reads as the text "x". The reference may point into the locals and holds until
    // the next local is set.
    const ScriptValue* v = r_.FindVariable(read.slot, read.read.value.View());
    return v ? *v : read.read.value;
  }
  bool Condition() {
    // Moved before the test, so a failing caller quotes the text after the condition, and a true
    // one goes on from there.
    r_.offset = d_.first.after;
    return Resolve(d_.first).AsBool() != 0;
  }
  bool BindInputs();

  uint32_t DeclareVariable();
  uint32_t DeclareGlobalVariable();
  uint32_t ExecuteOutput();
  uint32_t ExecuteCall();
  uint32_t ExecuteJump();
  uint32_t DefineLabel();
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
  const DecodedStatement& d_;
};

// Picks the handler by kind. Kinds that need no work of their own return kScriptGoOn at once, as
// Execute has already put the offset past their word.
uint32_t Executor::Run() {
  switch (d_.kind) {
    case StatementKind::kVariable: return DeclareVariable();
    case StatementKind::kGlobalVariable: return DeclareGlobalVariable();
    case StatementKind::kInput: return ExecuteInput();
    case StatementKind::kOutput: return ExecuteOutput();
    case StatementKind::kCall: return ExecuteCall();
    case StatementKind::kJump: return ExecuteJump();
    case StatementKind::kLabel: return DefineLabel();
    case StatementKind::kOperation: return ExecuteOperation();
    case StatementKind::kScriptStart: return ExecuteScriptStart();
    case StatementKind::kScriptEnd:
    case StatementKind::kReturn:
      // The result tells of the end, not the status, which becomes 0. With the offset back at 0,
      // the record stands at the top of its text again.
      r_.status = 0;
      r_.offset = 0;
      return kScriptEnded;
    case StatementKind::kVersion: return ExecuteVersion();
    case StatementKind::kMatch: return ExecuteMatch();
    case StatementKind::kMatchEnd: return kScriptGoOn;
    case StatementKind::kIf: return ExecuteIf();
    case StatementKind::kElse: return ExecuteElse();
    case StatementKind::kWhileStart: return ExecuteLoopStart();
    case StatementKind::kWhile: return ExecuteWhile("While条件句括号匹配错误!%s");
    case StatementKind::kBreak: return ExecuteBreak();
    case StatementKind::kForStart: return ExecuteForStart();
    case StatementKind::kForBegin: return kScriptGoOn;
    // The same loop test as While; the two differ in the message for a missing closing brace.
    case StatementKind::kForCondition: return ExecuteWhile("条件句括号匹配错误!%s");
    case StatementKind::kEnterBlock: return EnterBlock();
    case StatementKind::kLeaveBlock: return LeaveBlock();
    case StatementKind::kParallel: ++r_.parallel_count; return kScriptGoOn;
    // A type word stays in force for the operations after it, as ExecuteOperation reads
    // pending_type without resetting it.
    case StatementKind::kTypeDefault: r_.pending_type = kPendingDefault; return kScriptGoOn;
    case StatementKind::kTypeInteger: r_.pending_type = kPendingInteger; return kScriptGoOn;
    case StatementKind::kTypeDecimal: r_.pending_type = kPendingDecimal; return kScriptGoOn;
    case StatementKind::kTypeText: r_.pending_type = kPendingText; return kScriptGoOn;
    case StatementKind::kTypeHandle: r_.pending_type = kPendingHandle; return kScriptGoOn;
    case StatementKind::kEmpty: r_.offset += 1; return kScriptGoOn;
    case StatementKind::kUnknown: break;
  }
  return Fail(FormatMessage("脚本调用了一个无法识别的符号:%s!", d_.word.View()));
}

uint32_t Executor::DeclareVariable() {
  r_.offset = d_.second.after;
  // The value is stored as written, with no variable lookup. A local that exists already is
  // overwritten, unlike a global.
  r_.SetVariable(d_.first.slot, d_.first.read.value.View(), d_.second.read.value);
  return kScriptGoOn;
}

uint32_t Executor::DeclareGlobalVariable() {
  r_.offset = d_.second.after;
  // Without a map of globals the declaration is passed over and has no effect.
  if (!r_.globals) return kScriptGoOn;
  std::string_view name = d_.first.read.value.View();
  // A global is declared once and not replaced. Pointers to other globals held in slot caches stay
  // valid, since inserting into a std::map does not move its elements.
  if (r_.globals->count(name) > 0) {
    return Fail(FormatMessage("脚本%s全局变量%s重复定义!", r_.name.View(), name));
  }
  r_.globals->emplace(std::string(name), d_.second.read.value);
  return kScriptGoOn;
}

// Binds names to values by position and ignores surplus values. Names are set one by one, so with
// two names and one value the first is already bound when the second fails. The offset moves to
// the end of the statement only on success, and the value list is kept for later take-ins.
bool Executor::BindInputs() {
  for (size_t i = 0; i < d_.inputs.size(); ++i) {
    const InputName& input = d_.inputs[i];
    if (i >= r_.values.size()) {
      r_.error_text = ScriptValue::Text(FormatMessage("%s:GetParamValue错误,传入参数不足!", r_.name.View()));
      return false;
    }
    r_.SetVariable(input.slot, input.name, r_.values[i]);
  }
  // Tested after the loop, so the names decoded into inputs are bound even when the statement then
  // fails.
  if (d_.empty_input_name) {
    Fail("传入：接受参数名不能为空!");
    return false;
  }
  r_.offset = d_.end;
  return true;
}

uint32_t Executor::ExecuteInput() { return BindInputs() ? kScriptGoOn : kScriptError; }

// Replaces the value list with the items of the statement. With a local a = 3 and no local b, the
// tokens a and b put 3 and the text "b" on the list.
uint32_t Executor::ExecuteOutput() {
  r_.ClearValues();
  for (const OutputItem& item : d_.outputs) {
    switch (item.kind) {
      case OutputItem::kQuoted:
        r_.values.push_back(item.text);
        break;
      case OutputItem::kToken:
        // Looks at locals only. A token that names a global is passed on as its own text.
        if (const ScriptValue* local = r_.FindLocal(item.slot, item.text.View())) {
          r_.values.push_back(*local);
        } else {
          r_.values.push_back(item.text);
        }
        break;
      case OutputItem::kEmpty:
        // An empty item still takes a place, with a value of no type, so that later items keep
        // their positions.
        r_.values.emplace_back();
        break;
    }
  }
  r_.offset = d_.end;
  return kScriptGoOn;
}

// Makes no call itself. It records the wanted name and hands control back with kScriptCallWanted;
// the offset is already past the statement, so the next run goes on behind the call.
uint32_t Executor::ExecuteCall() {
  r_.offset = d_.first.after;
  const ScriptValue& name = d_.first.read.value;
  std::string_view called = name.View();
  if (!called.empty() && called.front() == '@') {
    // A leading @ means that the name is looked up through ResolveValue. The view is of a
    // temporary, which lives until Text has copied it at the end of this expression.
    r_.called_function = ScriptValue::Text(r_.ResolveValue(ScriptValue::Text(called.substr(1))).View());
  } else {
    r_.called_function = name;
  }
  r_.status = kScriptCallWanted;
  return kScriptCallWanted;
}

uint32_t Executor::ExecuteJump() {
  r_.offset = d_.first.after;
  // Labels are locals that hold an offset, set when DefineLabel runs. A jump to a label that has
  // not been reached yet finds nothing and goes on with the next statement.
  if (const ScriptValue* label = r_.FindLocal(d_.first.slot, d_.first.read.value.View())) {
    // The target need not lie within the blocks open here, so their entries are dropped before
    // moving.
    r_.nesting_depth = 0;
    r_.offset = static_cast<uint32_t>(label->AsInt());
  }
  return kScriptGoOn;
}

uint32_t Executor::DefineLabel() {
  r_.offset = d_.first.after;
  // Stores where the statement after the label starts, so a jump does not run the label again. It
  // shares the slots of the locals: a variable of the same name is overwritten.
  r_.SetVariable(d_.first.slot, d_.first.read.value.View(), ScriptValue::FromUnsigned(r_.offset));
  return kScriptGoOn;
}

// Expects operands that ExecuteOperation has typed and checked. The remainder is taken with %
// directly, so a zero divisor or INT_MIN with -1 must have been refused before.
ScriptValue Operate(OperatorKind op, const ScriptValue& left, const ScriptValue& right) {
  switch (op) {
    case OperatorKind::kAdd: return Add(left, right);
    case OperatorKind::kSubtract: return Subtract(left, right);
    case OperatorKind::kMultiply: return Multiply(left, right);
    case OperatorKind::kDivide: return Divide(left, right);
    case OperatorKind::kRemainder: return ScriptValue::FromInt(left.AsInt() % right.AsInt());
    case OperatorKind::kGreaterOrEqual: return ScriptValue::FromBool(GreaterOrEqual(left, right));
    case OperatorKind::kGreater: return ScriptValue::FromBool(left.AsInt() > right.AsInt());
    case OperatorKind::kLess: return ScriptValue::FromBool(Less(left, right));
    case OperatorKind::kEqual: return ScriptValue::FromBool(Equals(left, right));
    case OperatorKind::kLessOrEqual: return ScriptValue::FromBool(Less(left, right) || Equals(left, right));
    case OperatorKind::kNotEqual: return ScriptValue::FromBool(NotEquals(left, right));
    case OperatorKind::kAnd: return ScriptValue::FromBool(left.AsBool() && right.AsBool());
    case OperatorKind::kOr: return ScriptValue::FromBool(left.AsBool() || right.AsBool());
    // The bits are shown as an unsigned number: -1 & -1 gives the text "4294967295".
    case OperatorKind::kBitAnd: return ScriptValue::FromUnsigned(static_cast<unsigned>(left.AsInt() & right.AsInt()));
    case OperatorKind::kBitOr: return ScriptValue::FromUnsigned(static_cast<unsigned>(left.AsInt() | right.AsInt()));
    case OperatorKind::kUnknown: break;
  }
  return ScriptValue();
}

// Takes the first two values, types them, and leaves the result as the sole value on the list.
// Further values are dropped. The tests come in order of need: enough values, a readable operator,
// then the operands, so that Operate meets no case without a result.
uint32_t Executor::ExecuteOperation() {
  if (r_.values.size() < 2) return Fail(FormatMessage("运算传入参数不能小于2,%s", Rest()));
  r_.offset = d_.first.after;
  const TextRead& read = d_.first.read;
  if (read.value.Type() == ScriptValue::kNone) return Fail(read.error);
  std::string_view op = read.value.View();
  // The list is emptied below, so the texts are moved out instead of copied. A failure after that
  // point leaves the list empty.
  ScriptValue left = std::move(r_.values[0]);
  ScriptValue right = std::move(r_.values[1]);
  switch (r_.pending_type) {
    // A type word changes the code and not the text: "12ab" forced to integer still holds those
    // bytes but counts as 12.
    case kPendingInteger: left.SetType(ScriptValue::kInteger, 0); right.SetType(ScriptValue::kInteger, 0); break;
    case kPendingHandle: left.SetType(ScriptValue::kUnsigned, 0); right.SetType(ScriptValue::kUnsigned, 0); break;
    case kPendingDecimal: left.SetType(ScriptValue::kDecimal, 0); right.SetType(ScriptValue::kDecimal, 0); break;
    case kPendingText: left.SetType(ScriptValue::kText, 0); right.SetType(ScriptValue::kText, 0); break;
    // Both sides get a type, but the left one picks the operator's class: "3" + "4.5" is 7, "4.5"
    // + "3" is 7.500000.
    default: left.DetectType(); right.DetectType(); break;
  }
  r_.ClearValues();
  ScriptValueClass left_class = ClassOf(left.Type());
  // An integer quotient or remainder without a 32-bit result stops the script.
  if (d_.op == OperatorKind::kRemainder || (d_.op == OperatorKind::kDivide && left_class == ScriptValueClass::kInteger)) {
    // The remainder is tested for any left type, because it works on integers throughout. A
    // decimal division does not come here.
    int a = left.AsInt();
    int b = right.AsInt();
    if (b == 0) return Fail(FormatMessage("运算%s的除数为零!", op));
    if (IntegerDivisionUndefined(a, b)) return Fail(FormatMessage("运算%s的结果溢出!", op));
  }
  // Joined texts are capped, so that a loop cannot grow one without bound.
  if ((d_.op == OperatorKind::kAdd || d_.op == OperatorKind::kMultiply) && left_class == ScriptValueClass::kText &&
      left.Length() + right.Length() > ScriptValue::kMaxTextLength) {
    // The limit is 1048576 bytes, and a result of exactly that length still passes. Multiply is
    // included because it joins texts as Add does.
    return Fail(FormatMessage("运算%s的结果超过文字长度上限%s!", op, std::to_string(ScriptValue::kMaxTextLength)));
  }
  if (d_.op == OperatorKind::kUnknown) return Fail(FormatMessage("无法匹配的运算操作符%s!", op));
  // Built in place: a moved-in result would be copied field by field again.
  r_.values.push_back(Operate(d_.op, left, right));
  return kScriptGoOn;
}

uint32_t Executor::ExecuteScriptStart() {
  if (d_.first.read.value.Type() == ScriptValue::kNone) return Fail("脚本名为空!");
  // Set before the inputs are bound, because the message for too few values names the script.
  r_.name = d_.first.read.value;
  return BindInputs() ? kScriptGoOn : kScriptError;
}

uint32_t Executor::ExecuteVersion() {
  r_.offset = d_.first.after;
  const ScriptValue& version = d_.first.read.value;
  // 1.0 itself passes and 1.1 is refused, with the record's version left as it was.
  if (GreaterThanDouble(version, 1.0)) return Fail("脚本版本号过高,请换用更高级的脚本解释器!");
  r_.version = version.AsDouble();
  return kScriptGoOn;
}

uint32_t Executor::ExecuteMatch() {
  r_.offset = d_.first.after;
  const ScriptValue& value = Resolve(d_.first);
  if (value.Type() == ScriptValue::kNone) return Fail("匹配语句不能匹配空.");
  if (d_.match_end_word == kNoOffset) return Fail("匹配错误，没有正确的结束语.");
  // The end word's length in bytes, plus one to step over the byte behind it.
  size_t end = d_.match_end_word + std::string_view("匹配完毕").size() + 1;
  // A plain substring search: a case '标记 1' also matches '标记 10'.
  std::string label = "标记 " + value.Text();
  std::string_view text_ = Text();
  // The search starts after the matched value and may run past the end word. A label found at or
  // beyond end belongs to later text and counts as no match.
  size_t found = text_.find(label, r_.offset);
  if (found != std::string_view::npos && found < end) {
    // Execution goes on behind the label's semicolon, where the case begins. Without a semicolon
    // outside quotes it moves to the end of the text, which ends the script at the next step.
    size_t semi = FindOutsideQuotes(text_, ';', found);
    r_.offset = static_cast<uint32_t>(semi < text_.size() ? semi + 1 : text_.size());
  } else {
    // No case fits: go on behind the whole match.
    r_.offset = static_cast<uint32_t>(end < text_.size() ? end : text_.size());
  }
  return kScriptGoOn;
}

// A true condition simply falls through to what follows it. A false one skips ahead and leaves the
// value list untouched, so the FALSE of an operation just before it is still there for an Else.
uint32_t Executor::ExecuteIf() {
  if (Condition()) return kScriptGoOn;
  if (d_.skip_to == kNoOffset) return Fail(FormatMessage("条件句括号匹配错误!%s", Rest()));
  r_.offset = d_.skip_to;
  return kScriptGoOn;
}

uint32_t Executor::ExecuteElse() {
  if (r_.values.empty()) return Fail(FormatMessage("Else语法错误，缺乏前置条件%s", Rest()));
  // Uses up the outcome of the branch before it. LeaveBlock leaves "TRUE" when that block has run,
  // which makes this Else skip its own block; a false value lets it run.
  if (r_.PopValue().AsBool() == 0) return kScriptGoOn;
  if (d_.skip_to == kNoOffset) return Fail(FormatMessage("条件句Else括号匹配错误!%s", Rest()));
  r_.offset = d_.skip_to;
  return kScriptGoOn;
}

uint32_t Executor::EnterBlock() {
  // A 0 on the nesting stack marks a plain block. Loops push the offset to return to, which lies
  // past their start word and so is not 0.
  if (!r_.PushBlock(0)) return kScriptError;
  r_.offset = d_.end;
  return kScriptGoOn;
}

// For a loop, goes back to the stored offset and keeps the entry for the next round; the loop's
// condition removes it when it turns false. For a plain block, removes the entry and leaves "TRUE"
// as the only value, which tells a following Else that the block was run.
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
  if (d_.skip_to == kNoOffset) return Fail(FormatMessage(unclosed_message, Rest()));
  r_.offset = d_.skip_to;
  // Skipping the loop also skips its closing brace, so the loop's entry is removed here. The depth
  // may be 0 already, as a jump clears the stack.
  if (r_.nesting_depth > 0) --r_.nesting_depth;
  return kScriptGoOn;
}

uint32_t Executor::ExecuteForStart() {
  // The closing brace returns to this offset, but the first pass moves on to skip_to below. The
  // statements between the two therefore run after a round, not before the first one.
  if (!r_.PushBlock(r_.offset)) return kScriptError;
  if (d_.skip_to == kNoOffset) {
    // Takes back the entry just pushed, so the failed loop does not count as an open block.
    --r_.nesting_depth;
    return Fail(FormatMessage("循环缺少%ForBeGin%!%s", Rest()));
  }
  r_.offset = d_.skip_to;
  return kScriptGoOn;
}

// Depends on the blocks open at the 跳出, so it reads the text each time.
uint32_t Executor::ExecuteBreak() {
  // Outside a block there is nothing to leave, and the statement has no effect.
  if (r_.nesting_depth == 0) return kScriptGoOn;
  std::string_view text_ = Text();
  int inner = 0;
  bool quoted = false;
  // Steps by whole characters: the second byte of a GBK character can have the value of "}" and
  // must not count as a brace.
  for (size_t p = r_.offset; p < text_.size(); p = NextCharIndex(text_, p)) {
    char c = text_[p];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && OpensBlock(text_, p)) {
      // Blocks that open after the 跳出 have no entry on the nesting stack, so their braces are
      // paired off by this count.
      ++inner;
    } else if (!quoted && c == '}') {
      if (inner > 0) {
        --inner;
        continue;
      }
      // Closes a block that was open at the 跳出.
      if (r_.nesting_depth == 0) break;
      // Closes open blocks from the inside out until one is a loop. With the stack 40, 0 the first
      // "}" removes the plain block's 0, the second removes 40, and execution goes on behind that
      // second brace.
      uint32_t top = r_.nesting[--r_.nesting_depth];
      if (top != 0) {
        r_.offset = static_cast<uint32_t>(p + 1);
        return kScriptGoOn;
      }
    }
  }
  return Fail(FormatMessage("跳出失败!%s", Rest()));
}

// Null when the instance has ended or must not go on (its status then
// tells the result).
inline const DecodedStatement* NextStatement(ScriptRecord& record, StatementTable& table, size_t length) {
  // Tested before the status, so an instance that has run off its text is marked ended whatever
  // its status was.
  if (record.offset >= length) {
    record.status = kScriptEnded;
    return nullptr;
  }
  if (record.status == kScriptReserved || record.status == kScriptEnded) return nullptr;
  return &table.At(record.offset);
}

// Clears a status left by an earlier step, such as a wanted call, and puts the offset where the
// handlers expect it. Both must happen before Run.
uint32_t Execute(ScriptRecord& record, const DecodedStatement& statement) {
  record.status = kScriptGoOn;
  record.offset = statement.after_word;
  return Executor(record, statement).Run();
}

// Does what Execute does, with the handler fixed at compile time instead of chosen by the switch.
// The caller must have checked the statement's kind.
template <uint32_t (Executor::*Step)()>
uint32_t ExecuteAs(ScriptRecord& record, const DecodedStatement& statement) {
  record.status = kScriptGoOn;
  record.offset = statement.after_word;
  return (Executor(record, statement).*Step)();
}

// The integer result of an operation: a number, or a truth for a
// comparison.
struct IntegerOutcome {
  int value = 0;
  // Tells the caller to store value as TRUE or FALSE instead of as a number.
  bool truth = false;
};

// False when the operator has no integer fast form or the slow form would
// fail (which then says why).
bool IntegerResult(OperatorKind op, int a, int b, IntegerOutcome& out) {
  // Wraps as the integer operators of ScriptValue do, so the fast and the slow form agree:
  // 2147483647 + 1 is -2147483648 in both.
  auto wrap = [](int64_t v) { return static_cast<int>(static_cast<uint32_t>(v)); };
  switch (op) {
    case OperatorKind::kAdd: out.value = wrap(int64_t{a} + b); return true;
    case OperatorKind::kSubtract: out.value = wrap(int64_t{a} - b); return true;
    case OperatorKind::kMultiply: out.value = wrap(int64_t{a} * b); return true;
    case OperatorKind::kDivide:
    case OperatorKind::kRemainder:
      // Left to the slow form, which stops the script with the message for a zero divisor or an
      // overflow.
      if (IntegerDivisionUndefined(a, b)) return false;
      out.value = op == OperatorKind::kDivide ? a / b : a % b;
      return true;
    default: break;
  }
  // The operators left are comparisons or have no fast form. In the latter case false is returned
  // and the caller ignores out.
  out.truth = true;
  switch (op) {
    case OperatorKind::kGreaterOrEqual: out.value = a >= b; return true;
    case OperatorKind::kGreater: out.value = a > b; return true;
    case OperatorKind::kLess: out.value = a < b; return true;
    case OperatorKind::kEqual: out.value = a == b; return true;
    case OperatorKind::kLessOrEqual: out.value = a <= b; return true;
    case OperatorKind::kNotEqual: out.value = a != b; return true;
    default: return false;
  }
}

// What a pass-out item puts on the value list.
[[gnu::always_inline]] inline const ScriptValue& OutputValue(ScriptRecord& record, const OutputItem& item) {
  if (item.kind == OutputItem::kToken) {
    if (const ScriptValue* local = record.FindLocal(item.slot, item.text.View())) return *local;
  }
  return item.text;
}

// Runs a pass-out of two values and the operation on them, with the
// take-ins of its result into one variable each that follow, as one step,
// when both operands are integers and the statements have been decoded and
// kept; at most `room` statements (at least 2). Leaves the instance as the
// statements would and tells how many it ran; 0 (and nothing changed) when
// they must run one by one.
uint64_t RunIntegerSteps(ScriptRecord& record, const StatementTable& table, const DecodedStatement& out,
                         uint64_t room) {
  // Needs exactly two items that are not empty, and some text after them for the operation.
  if (out.outputs.size() != 2 || out.outputs[0].kind == OutputItem::kEmpty ||
      out.outputs[1].kind == OutputItem::kEmpty || out.end >= record.Length()) {
    return 0;
  }
  // Null when the operation is not kept yet. The statements then run one by one.
  const DecodedStatement* operation = table.Kept(out.end);
  if (!operation || operation->kind != StatementKind::kOperation ||
      operation->first.read.value.Type() == ScriptValue::kNone) {
    return 0;
  }
  // Both references point at locals or at items of the statement, not into the value list, so
  // resizing the list below does not disturb them. They are read before SetVariable, which may
  // move the locals.
  const ScriptValue& left = OutputValue(record, out.outputs[0]);
  const ScriptValue& right = OutputValue(record, out.outputs[1]);
  switch (record.pending_type) {
    case kPendingInteger:
    case kPendingHandle:
      break;
    case kPendingDefault:
      // The left type alone picks the operator's class. The right side is read as an integer
      // whatever its text, as the slow form does.
      if (left.DetectedType() != ScriptValue::kInteger) return 0;
      break;
    default:
      return 0;
  }
  IntegerOutcome outcome;
  // The last test that can refuse. The record is changed only after it, which keeps the promise
  // that a return of 0 leaves things as they were.
  if (!IntegerResult(operation->op, left.AsInt(), right.AsInt(), outcome)) return 0;
  // The result takes the place of the operands. Setting it in the first element keeps that value's
  // text buffer for reuse.
  record.values.resize(1);
  if (outcome.truth) {
    record.values[0].SetBool(outcome.value != 0);
  } else {
    record.values[0].SetInt(outcome.value);
  }
  record.status = kScriptGoOn;
  record.offset = operation->first.after;
  uint64_t ran = 2;
  // An assignment takes the result into a temporary and then the variable.
  const size_t length = record.Length();
  // Take-ins do not use up the value, so several in a row bind the same result. Another kind of
  // statement, or one not kept yet, ends the run and is left to the main loop.
  while (ran < room && record.offset < length) {
    const DecodedStatement* input = table.Kept(record.offset);
    if (!input || input->kind != StatementKind::kInput || input->inputs.size() != 1 || input->empty_input_name) break;
    const InputName& target = input->inputs[0];
    record.SetVariable(target.slot, target.name, record.values[0]);
    record.offset = input->end;
    ++ran;
  }
  return ran;
}

}  // namespace

// Runs a single statement. When there is none to run, the status tells why: ended, or the reserved
// code passed on.
uint32_t ExecuteStatement(ScriptRecord& record) {
  const DecodedStatement* statement = NextStatement(record, record.Statements(), record.Length());
  return statement ? Execute(record, *statement) : record.status;
}

// Returns kScriptGoOn when the allowance is used up and there may be more to run; another result
// comes from a statement or from the end of the script. The allowance is tested after a step, so
// even 0 runs one statement.
uint32_t ExecuteStatements(ScriptRecord& record, uint64_t allowance, uint64_t& executed) {
  StatementTable& table = record.Statements();
  const size_t length = record.Length();  // the text never changes
  executed = 0;
  while (true) {
    const DecodedStatement* statement = NextStatement(record, table, length);
    // Counted before the test for null, so finding the end of the script also counts as one.
    ++executed;
    if (!statement) return record.status;
    if (statement->kind == StatementKind::kOutput && executed < allowance) {
      // The pass-out is already counted, hence the + 1. With an allowance of 10 and executed at 4
      // the room is 7; if 3 statements run, executed becomes 4 + 3 - 1 = 6.
      if (uint64_t ran = RunIntegerSteps(record, table, *statement, allowance - executed + 1)) {
        executed += ran - 1;
        if (executed >= allowance) return kScriptGoOn;
        continue;
      }
    }
    // A take-in of one value, as after every call, binds it directly.
    if (statement->kind == StatementKind::kInput && statement->inputs.size() == 1 && !statement->empty_input_name &&
        !record.values.empty()) {
      const InputName& target = statement->inputs[0];
      // Sets what Execute and BindInputs would set. An empty value list does not come here, so
      // that BindInputs can report the missing value.
      record.status = kScriptGoOn;
      record.SetVariable(target.slot, target.name, record.values[0]);
      record.offset = statement->end;
      if (executed >= allowance) return kScriptGoOn;
      continue;
    }
    uint32_t result = Execute(record, *statement);
    if (result != kScriptGoOn) return result;
    // The pass-out / operate / take-in triple that every expression step
    // compiles to runs as one step.
    if (statement->kind == StatementKind::kOutput && executed + 2 <= allowance) {
      // A null or another kind of statement is not run here. The next round looks it up again at
      // the same offset and deals with it, so nothing is lost or counted twice.
      statement = NextStatement(record, table, length);
      if (statement && statement->kind == StatementKind::kOperation) {
        ++executed;
        result = ExecuteAs<&Executor::ExecuteOperation>(record, *statement);
        if (result != kScriptGoOn) return result;
        statement = NextStatement(record, table, length);
        if (statement && statement->kind == StatementKind::kInput) {
          ++executed;
          result = ExecuteAs<&Executor::ExecuteInput>(record, *statement);
          if (result != kScriptGoOn) return result;
        }
      }
    }
    // The test before the triple left room for its two further steps, so executed has not gone
    // past an allowance of at least 1 here.
    if (executed >= allowance) return kScriptGoOn;
  }
}
