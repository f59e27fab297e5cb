// The expression compiler: tokens to postfix (shunting-yard), then postfix
// to 传出 / 运算 / 函数 / 传入 statements through the temporaries 缓存0..4.
#include "script/script_interpreter.h"
#include "script/statement_lines.h"
#include "script/text_readers.h"

namespace {

enum class TokenKind { kEnd, kOperator, kPunctuation, kWord };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view text;
  // Operands taken: 2 for an operator, the parameter count for a call, 0 for punctuation and bare
  // words, -1 for a plain operand.
  int count = -1;
  size_t start = 0;     // where the token begins
  size_t consumed = 0;  // blanks before it included
};

bool EndsWord(char c) {
  switch (c) {
    case '+': case '-': case '*': case '/': case '%': case '(': case ')': case '&': case '=':
    case '>': case '<': case '!': case ';': case ',': case '|': case ' ':
      return true;
    default:
      return false;
  }
}

// Reads one token from the front of text; start and consumed are relative to that text, not to the
// whole expression.
Token NextToken(std::string_view text) {
  Token t;
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  t.start = i;
  if (i >= text.size()) {
    t.consumed = i;
    return t;
  }
  // Two-character operators are tried first; otherwise >= would be read as > followed by a stray
  // =.
  std::string_view two = text.substr(i, 2);
  if (two == "==" || two == "&&" || two == ">=" || two == "<=" || two == "!=" || two == "||") {
    t.kind = TokenKind::kOperator;
    t.text = two;
    t.count = 2;
    t.consumed = i + 2;
    return t;
  }
  char c = text[i];
  if (c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '&' || c == '>' || c == '<' ||
      c == '|') {
    t.kind = TokenKind::kOperator;
    t.text = text.substr(i, 1);
    t.count = 2;
    t.consumed = i + 1;
    return t;
  }
  if (c == ';' || c == '(' || c == ')' || c == ',') {
    t.kind = TokenKind::kPunctuation;
    t.text = text.substr(i, 1);
    t.count = 0;
    t.consumed = i + 1;
    return t;
  }
  size_t j = i;
  bool quoted = false;
  while (j < text.size()) {
    char d = text[j];
    // Separators between quotes belong to the word, so a quoted a+b stays one operand.
    if (d == '"') {
      quoted = !quoted;
    } else if (!quoted && EndsWord(d)) {
      break;
    }
    j = NextCharIndex(text, j);
  }
  t.kind = TokenKind::kWord;
  t.text = text.substr(i, j - i);
  if (IsBareWord(t.text)) {
    t.count = 0;
    t.consumed = j;
    return t;
  }
  size_t k = j;
  while (k < text.size() && text[k] == ' ') ++k;
  t.consumed = k;
  t.count = -1;
  if (k < text.size() && text[k] == '(') {
    long close = FindClosingParen(text.substr(k + 1));
    // A call whose "(" is never closed is read as an operand.
    if (close >= 0) {
      // close is the length of the text between the parentheses: in f(a,b), k is 1, close is 3,
      // and a,b counts as 2.
      t.count = CountParameters(text.substr(k + 1, static_cast<size_t>(close)));
      t.consumed = k + 1;
    }
  }
  return t;
}

// A minus is unary at the start, after an operator, after "(" or after a comma. In a - b the last
// character before it is a, so it is binary.
bool IsUnaryPosition(std::string_view expression, size_t minus) {
  size_t i = minus;
  while (i > 0 && IsBlank(expression[i - 1])) --i;
  if (i == 0) return true;
  char c = expression[i - 1];
  return IsOperatorChar(c) || c == '(' || c == ',';
}

int Precedence(std::string_view t) {
  if (t == ";" || t.empty()) return 0;
  if (t == ",") return 1;
  if (t == "&&" || t == "||") return 2;
  if (t == "&" || t == "|") return 3;
  if (t == ">" || t == "<" || t == "==" || t == ">=" || t == "<=" || t == "!=") return 4;
  if (t == "+" || t == "-") return 5;
  if (t == "*" || t == "/" || t == "%") return 10;
  // Function names and bare words rank above the binary operators, so in f(a)*b the waiting f is
  // emitted before * is stacked.
  return 15;
}

constexpr int kUnaryPrecedence = 20;

bool ComparePrecedence(std::string_view top, bool top_unary, std::string_view incoming) {
  // Only ")" removes a "(", so operators outside the parentheses wait until the inside is done.
  if (top == "(") return false;
  // Equal precedence pops too, which makes operators of one level group from the left: a-b-c is
  // (a-b)-c.
  return (top_unary ? kUnaryPrecedence : Precedence(top)) >= Precedence(incoming);
}

}  // namespace

// The stacks are members shared by the methods below, so one compile must finish before another
// begins.
void ScriptInterpreter::ResetExpressionStacks() {
  operator_count_ = 0;
  postfix_count_ = 0;
  operand_count_ = 0;
}

void ScriptInterpreter::FailExpression(std::string_view message, std::string_view expression) {
  // Keeps the first message, so a later failure does not hide the original cause.
  if (expression_error_.empty()) expression_error_ = FormatMessage(message, expression);
}

bool ScriptInterpreter::EmitPostfix(const ScriptValue& token, int count) {
  if (postfix_count_ >= kPostfixQueueSize) return false;
  postfix_queue_[postfix_count_++] = PostfixEntry{token, count};
  return true;
}

// One shunting-yard step for anything but a plain operand. False means a full stack or queue,
// which CompileExpression records as an expression that is too long.
bool ScriptInterpreter::ToPostfix(const ScriptValue& token, int count) {
  std::string_view t = token.View();
  if (t == "(") {
    if (operator_count_ >= kOperatorStackSize) return false;
    operator_stack_[operator_count_++] = PostfixEntry{token, count};
    return true;
  }
  if (t == ")") {
    while (operator_count_ > 0) {
      PostfixEntry& top = operator_stack_[--operator_count_];
      if (top.token.View() == "(") return true;
      if (!EmitPostfix(top.token, top.count)) return false;
    }
    ReportError(ScriptValue::Text("运算格式括号不匹配!"));
    return true;
  }
  while (operator_count_ > 0 && ComparePrecedence(operator_stack_[operator_count_ - 1].token.View(),
                                                  operator_stack_[operator_count_ - 1].unary, t)) {
    PostfixEntry& top = operator_stack_[--operator_count_];
    if (!EmitPostfix(top.token, top.count)) return false;
  }
  // The pops above have completed the argument before the comma; the comma itself produces
  // nothing.
  if (t == ",") return true;
  if (operator_count_ >= kOperatorStackSize) return false;
  operator_stack_[operator_count_++] = PostfixEntry{token, count};
  return true;
}

// A unary minus computes 0 minus its operand. It pops nothing and binds
// tighter than every operator, so 'a * -b' is a times the negated b.
bool ScriptInterpreter::PushUnaryMinus() {
  // Goes straight to the queue, ahead of the operand: a * -b becomes a 0 b - * in postfix.
  if (!EmitPostfix(ScriptValue::Text("0"), -1)) return false;
  if (operator_count_ >= kOperatorStackSize) return false;
  operator_stack_[operator_count_++] = PostfixEntry{ScriptValue::Text("-"), 2, true};
  return true;
}

// Picks the lowest temporary not waiting on the operand stack, so a name is free again once
// consumed. In (a+b)*(c-d) the sum takes 缓存0 and the difference 缓存1. An empty value means that all
// are in use.
ScriptValue ScriptInterpreter::NewTempName() const {
  for (int k = 0; k < kTemporaries; ++k) {
    std::string name = "缓存" + std::to_string(k);
    bool used = false;
    for (int i = 0; i < operand_count_ && !used; ++i) used = operand_stack_[i].View() == name;
    if (!used) return ScriptValue::Text(name);
  }
  return ScriptValue();
}

bool ScriptInterpreter::PushOperand(const ScriptValue& token) {
  if (operand_count_ >= kOperandStackSize) return false;
  operand_stack_[operand_count_++] = token;
  return true;
}

// Turns an expression into statement text. It relies on a closing ";", whose precedence of 0 moves
// the waiting operators into the queue. For a+b*c; the queue is a b c * +, and the statements are
// 传出 b,c then 运算 * then 传入 缓存0 then 传出 a,缓存0 then 运算 +.
ScriptValue ScriptInterpreter::CompileExpression(std::string_view expression) {
  static constexpr std::string_view kTooLong = "表达式过长:%s";
  ResetExpressionStacks();

  // Phase 1: tokens to postfix.
  size_t pos = 0;
  while (pos < expression.size()) {
    Token t = NextToken(expression.substr(pos));
    if (t.kind == TokenKind::kEnd) break;
    // A lone = or ! gives a token of no length; without this exit the loop would never advance.
    if (t.consumed == 0) return ScriptValue::Text("");
    ScriptValue token = ScriptValue::Text(t.text);
    bool ok = true;
    if (t.kind == TokenKind::kOperator || (t.kind == TokenKind::kWord && IsBareWord(t.text))) {
      // start counts from pos, while the test looks back over text already consumed, so it needs
      // the index in the whole expression.
      if (t.text == "-" && IsUnaryPosition(expression, pos + t.start)) {
        ok = PushUnaryMinus();
      } else {
        ok = ToPostfix(token, t.count);
      }
    } else if (t.kind == TokenKind::kPunctuation) {
      ok = ToPostfix(token, 0);
    } else if (t.count >= 0) {
      // The name goes below the parenthesis, so the matching ")" ends the arguments and leaves the
      // name to be emitted after them.
      ok = ToPostfix(token, t.count) && ToPostfix(ScriptValue::Text("("), 0);
    } else {
      ok = EmitPostfix(token, -1);
    }
    if (!ok) {
      FailExpression(kTooLong, expression);
      return ScriptValue();
    }
    pos += t.consumed;
  }

  // Phase 2: postfix to statements.
  std::string out;
  operand_count_ = 0;
  for (int i = 0; i < postfix_count_; ++i) {
    const PostfixEntry& entry = postfix_queue_[i];
    std::string_view token = entry.token.View();
    if (entry.count < 0) {
      if (!PushOperand(entry.token)) {
        FailExpression(kTooLong, expression);
        return ScriptValue();
      }
      continue;
    }
    if (entry.count == 0) {
      if (IsBareWord(token)) {
        EmitStatement(out, token);
      } else {
        EmitStatement(out, "函数", token);
      }
      continue;
    }
    // The + in a+; finds one operand where it needs two; the value returned is then of type kNone.
    if (operand_count_ < entry.count) return ScriptValue();
    std::string list;
    int first = operand_count_ - entry.count;
    for (int k = first; k < operand_count_; ++k) {
      if (k > first) list += ',';
      list += operand_stack_[k].Text();
    }
    // Released before NewTempName is asked, so a temporary just consumed can hold the new result.
    operand_count_ -= entry.count;
    EmitStatement(out, "传出", list);
    EmitStatement(out, IsOperator(token) ? "运算" : "函数", token);
    // The final result needs no temporary when no other operand is waiting beside it.
    if (i == postfix_count_ - 1 && operand_count_ == 0) continue;
    ScriptValue temp = NewTempName();
    if (temp.Type() == ScriptValue::kNone) {
      FailExpression("表达式需要的缓存变量过多:%s", expression);
      return ScriptValue();
    }
    EmitStatement(out, "传入", temp.View());
    PushOperand(temp);
  }
  // Operands left over are passed out together, in order: a,b+c; ends with 传出 a,缓存0.
  if (operand_count_ > 0) {
    std::string list;
    for (int k = 0; k < operand_count_; ++k) {
      if (k > 0) list += ',';
      list += operand_stack_[k].Text();
    }
    EmitStatement(out, "传出", list);
  }
  return ScriptValue(std::move(out), ScriptValue::kText);
}
