/*
 * Splits script text into words, names, conditions, assignment sides and parameter counts without
 * building tokens. A caller hands a reader the rest of its text and moves on by the consumed count
 * it gets back, so the readers keep no state between calls. Blanks, token ends and GBK steps come
 * from the header's inline helpers. FindOutsideQuotes supplies the statement end for ReadSuffix
 * and HasAssignment, and FormatMessage builds the error texts.
 */
#include "script/text_readers.h"

bool IsOperatorChar(char c) {
  switch (c) {
    case '+': case '*': case '-': case '/': case '%': case '>': case '<':
    case '&': case '|': case '=': case '!':
      return true;
    default:
      return false;
  }
}

// Matches the whole token, so a lone "=" or "!" is no operator here although IsOperatorChar
// accepts both as parts of "==" and "!=".
bool IsOperator(std::string_view t) {
  static constexpr std::string_view kOperators[] = {"+",  "*",  "-",  "/",  "%", ">", "<", "==",
                                                    ">=", "<=", "&&", "||", "&", "|", "!="};
  for (std::string_view op : kOperators) {
    if (t == op) return true;
  }
  return false;
}

bool IsBareWord(std::string_view t) {
  static constexpr std::string_view kWords[] = {"并行", "整数", "小数",     "句柄", "字符",
                                                "默认类型", "匹配完毕", "{", "}", "跳出"};
  for (std::string_view w : kWords) {
    if (t == w) return true;
  }
  return false;
}

size_t FindOutsideQuotes(std::string_view text, char ch, size_t start) {
  bool quoted = false;
  for (size_t i = start; i < text.size(); i = NextCharIndex(text, i)) {
    char c = text[i];
    // Compared before the quote state changes, so a search for '"' itself finds an opening quote.
    if (c == ch && !quoted) return i;
    if (c == '"') quoted = !quoted;
  }
  return text.size();
}

std::string FormatMessage(std::string_view message, std::string_view argument) {
  std::string out(message);
  size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, argument);
  return out;
}

std::string FormatMessage(std::string_view message, std::string_view first, std::string_view second) {
  std::string out(message);
  size_t at = out.find("%s");
  if (at == std::string::npos) return out;
  out.replace(at, 2, first);
  // Resumes behind the inserted text, so a "%s" inside the first argument is not taken for the
  // second placeholder.
  size_t next = out.find("%s", at + first.size());
  if (next != std::string::npos) out.replace(next, 2, second);
  return out;
}

namespace {

size_t SkipBlanks(std::string_view text, size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

TextRead Found(std::string_view text, size_t consumed) {
  TextRead r;
  r.value = ScriptValue::Text(text);
  r.consumed = consumed;
  return r;
}

// The value stays at its default, which sets this apart from an empty text passed to Found. The
// consumed count may still be above zero, to let the caller step past what was refused.
TextRead Nothing(size_t consumed, std::string error = {}) {
  TextRead r;
  r.consumed = consumed;
  r.error = std::move(error);
  return r;
}

}  // namespace

TextRead ReadStatementWord(std::string_view text) {
  size_t start = SkipBlanks(text, 0);
  if (start >= text.size()) return Nothing(start);
  // A brace is a word by itself even with text right behind it: "{abc" gives "{" and consumes 1.
  if (text[start] == '{' || text[start] == '}') return Found(text.substr(start, 1), start + 1);
  size_t end = start;
  while (end < text.size()) {
    char c = text[end];
    if (c == ' ' || c == ';' || c == '(' || c == '\r' || c == '\n' || c == '{' || c == '\0') break;
    end = NextCharIndex(text, end);
  }
  // Too long a word consumes nothing and carries no error, unlike the other length checks here.
  if (end - start > kMaxStatementWord) return Nothing(0);
  size_t consumed = end;
  // One blank or ";" goes with the word, while "(" and line breaks stay for the next reader:
  // "abc;x" consumes 4, "abc(x" only 3.
  if (end < text.size() && (text[end] == ' ' || text[end] == ';')) ++consumed;
  return Found(text.substr(start, end - start), consumed);
}

// Leaves the character that ended the name unread: "foo(1)" gives "foo" and consumes 3, so the "("
// comes next.
TextRead ReadFunctionName(std::string_view text) {
  size_t start = SkipBlanks(text, 0);
  if (start >= text.size() || text[start] == '\0') return Nothing(start);
  size_t end = start;
  while (end < text.size() && !IsTokenEnd(text[end])) end = NextCharIndex(text, end);
  if (end - start > kMaxFunctionName) return Nothing(end, FormatMessage("函数名超长:%s", text));
  return Found(text.substr(start, end - start), end);
}

// Skips whatever stands before the first "(" and returns the text up to its partner. For " (a(b)c)
// x" the parentheses match at 1 and 7, giving "a(b)c" with 8 consumed.
TextRead ReadCondition(std::string_view text) {
  size_t open = text.find('(');
  if (text.empty() || open == std::string_view::npos) {
    return Nothing(0, FormatMessage("条件缺少括号:%s", text));
  }
  int depth = 1;
  size_t i = open + 1;
  // Single-byte steps are enough, as GBK trail bytes start at 0x40, above both parentheses.
  for (; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')' && --depth == 0) {
      break;
    }
  }
  if (i >= text.size()) return Nothing(0, FormatMessage("条件缺少括号:%s", text));
  std::string_view inside = text.substr(open + 1, i - open - 1);
  if (inside.size() > kMaxCondition) return Nothing(i + 1, FormatMessage("条件超长:%s", text));
  return Found(inside, i + 1);
}

// Reads the left side of an assignment and consumes the "=" or ";" that ends it: "x = 5;" gives
// "x" and consumes 3.
TextRead ReadPrefix(std::string_view text) {
  size_t start = SkipBlanks(text, 0);
  if (start >= text.size()) return Nothing(start);
  size_t end = start;
  while (end < text.size() && text[end] != '=' && text[end] != ';') end = NextCharIndex(text, end);
  size_t consumed = end < text.size() ? end + 1 : end;
  size_t last = end;
  while (last > start && text[last - 1] == ' ') --last;
  if (last - start > kMaxPrefix) return Nothing(consumed, FormatMessage("前缀超长:%s", text));
  return Found(text.substr(start, last - start), consumed);
}

// Reads up to the ";" outside quotes and consumes it, so `"a;b";` gives `"a;b"` with 6 consumed.
TextRead ReadSuffix(std::string_view text) {
  size_t start = SkipBlanks(text, 0);
  size_t end = FindOutsideQuotes(text, ';', start);
  size_t consumed = end < text.size() ? end + 1 : end;
  // Trailing blanks are dropped unless an open quote runs to the end.
  bool quoted = false;
  for (size_t i = start; i < end; i = NextCharIndex(text, i)) {
    if (text[i] == '"') quoted = !quoted;
  }
  size_t last = end;
  if (!quoted) {
    while (last > start && IsBlank(text[last - 1])) --last;
  }
  if (last - start > kMaxSuffix) return Nothing(consumed, FormatMessage("后缀超长:%s", text));
  return Found(text.substr(start, last - start), consumed);
}

// Counts top-level commas, plus one if text follows the last of them: "f(a,b),c" gives 2, "a,"
// gives 1 and a blank text 0.
int CountParameters(std::string_view text) {
  int commas = 0;
  int depth = 0;
  bool quoted = false;
  bool last_has_text = false;
  for (size_t i = 0; i < text.size(); i = NextCharIndex(text, i)) {
    char c = text[i];
    if (c == '"') quoted = !quoted;
    if (!quoted) {
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      } else if (c == ',' && depth == 0) {
        ++commas;
        last_has_text = false;
        continue;
      }
    }
    if (!IsBlank(c)) last_has_text = true;
  }
  return commas + (last_has_text ? 1 : 0);
}

long FindClosingParen(std::string_view text) {
  // Starts at 1 for the "(" the caller has already passed, so "a(b))" yields 4.
  int depth = 1;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); i = NextCharIndex(text, i)) {
    char c = text[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted) {
      if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return static_cast<long>(i);
      }
    }
  }
  return -1;
}

// Looks only at the first statement, up to a ";" outside quotes. An "=" that belongs to ">=", "<="
// or "==" does not count, which is why both neighbours are checked.
bool HasAssignment(std::string_view text) {
  size_t end = FindOutsideQuotes(text, ';', 0);
  bool quoted = false;
  for (size_t i = 0; i < end; i = NextCharIndex(text, i)) {
    char c = text[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '=' && !quoted) {
      char before = i > 0 ? text[i - 1] : '\0';
      char after = i + 1 < text.size() ? text[i + 1] : '\0';
      if (before != '>' && before != '<' && before != '=' && after != '=') return true;
    }
  }
  return false;
}
