/*
 * Turns rewritten script text into decoded statements on demand. A lookup that finds no kept
 * statement goes to DecodeAt, which has Decode read the word at that offset, classify it and hand
 * the rest to the reader its kind needs. Readers pass positions along through the statement
 * itself, so each must run after the one that sets its starting offset. Names met on the way get
 * slot numbers shared by the whole table, so decoding changes the table even when the statement
 * itself is not kept.
 */
#include "script/statement_table.h"

namespace {

struct StatementWord {
  std::string_view word;
  StatementKind kind;
};

// Words are matched whole, so the order of entries carries no meaning. The empty word has its own
// entry and so yields kEmpty, not kUnknown; 或者 shares the kind of 如果 and is decoded exactly like
// it.
constexpr StatementWord kStatementWords[] = {
    {"传出", StatementKind::kOutput},          {"传入", StatementKind::kInput},
    {"运算", StatementKind::kOperation},       {"函数", StatementKind::kCall},
    {"", StatementKind::kEmpty},               {"}", StatementKind::kLeaveBlock},
    {"{", StatementKind::kEnterBlock},         {"如果", StatementKind::kIf},
    {"%ForIF%", StatementKind::kForCondition}, {"当", StatementKind::kWhile},
    {"否则", StatementKind::kElse},            {"或者", StatementKind::kIf},
    {"变量", StatementKind::kVariable},        {"全局变量", StatementKind::kGlobalVariable},
    {"跳转", StatementKind::kJump},            {"标记", StatementKind::kLabel},
    {"脚本开始", StatementKind::kScriptStart}, {"脚本结束", StatementKind::kScriptEnd},
    {"解释器", StatementKind::kVersion},       {"匹配", StatementKind::kMatch},
    {"%WhileStart%", StatementKind::kWhileStart}, {"跳出", StatementKind::kBreak},
    {"%ForStart%", StatementKind::kForStart},  {"%ForBeGin%", StatementKind::kForBegin},
    {"返回", StatementKind::kReturn},          {"并行", StatementKind::kParallel},
    {"默认类型", StatementKind::kTypeDefault}, {"整数", StatementKind::kTypeInteger},
    {"小数", StatementKind::kTypeDecimal},     {"字符", StatementKind::kTypeText},
    {"句柄", StatementKind::kTypeHandle},
    // Reached in sequence, the end of a 匹配 block just ends it.
    {"匹配完毕", StatementKind::kMatchEnd},
};

StatementKind Classify(std::string_view word) {
  for (const StatementWord& w : kStatementWords) {
    if (w.word == word) return w.kind;
  }
  return StatementKind::kUnknown;
}

OperatorKind ClassifyOperator(std::string_view op) {
  struct Entry {
    std::string_view text;
    OperatorKind kind;
  };
  // The comparison covers the whole text, so ">" cannot shadow ">=" and "&" cannot shadow "&&",
  // whatever their order. Anything else, the empty text included, gives kUnknown.
  static constexpr Entry kOperators[] = {
      {"+", OperatorKind::kAdd},        {"-", OperatorKind::kSubtract},   {"*", OperatorKind::kMultiply},
      {"/", OperatorKind::kDivide},     {"%", OperatorKind::kRemainder},  {">=", OperatorKind::kGreaterOrEqual},
      {">", OperatorKind::kGreater},    {"<", OperatorKind::kLess},       {"==", OperatorKind::kEqual},
      {"<=", OperatorKind::kLessOrEqual}, {"!=", OperatorKind::kNotEqual}, {"&&", OperatorKind::kAnd},
      {"||", OperatorKind::kOr},        {"&", OperatorKind::kBitAnd},     {"|", OperatorKind::kBitOr},
  };
  for (const Entry& e : kOperators) {
    if (e.text == op) return e.kind;
  }
  return OperatorKind::kUnknown;
}

// Narrows a position to the 32 bits statements store. This relies on texts shorter than kNoOffset,
// since that value is reserved for "no such place".
uint32_t Offset(size_t at) { return static_cast<uint32_t>(at); }

}  // namespace

// The index has one entry more than the text has bytes, so the offset just past the last byte can
// be kept too. text_ is a view of shared_, which must therefore be declared, and so initialized,
// first.
StatementTable::StatementTable(SharedText text)
    : shared_(std::move(text)), text_(shared_.View()), index_(text_.size() + 1, nullptr) {}

// Past the cap, or for an offset outside the index, the result lives in scratch_ and the next such
// call overwrites it. With a text of 100 bytes, 100 statements are kept and the next new offset
// goes to scratch_. An index entry can point into statements_ because a deque does not move its
// elements on push_back.
const DecodedStatement& StatementTable::DecodeAt(uint32_t offset) {
  if (offset >= index_.size() || statements_.size() >= kMaxDecodedPerByte * text_.size()) {
    scratch_ = Decode(offset);
    return scratch_;
  }
  statements_.push_back(Decode(offset));
  index_[offset] = &statements_.back();
  return statements_.back();
}

// Slots run from 0 without gaps: the third distinct name gets 2. A known name returns its old
// number, so decoding a statement again gives the same slots.
VariableSlot StatementTable::SlotOf(std::string_view name) {
  auto it = slot_by_name_.find(name);
  if (it != slot_by_name_.end()) return it->second;
  VariableSlot slot = static_cast<VariableSlot>(names_.size());
  names_.emplace_back(name);
  slot_by_name_.emplace(std::string(name), slot);
  return slot;
}

// A ";" inside quotes does not count. When none follows, the result is the end of the text.
uint32_t StatementTable::PastSemicolon(size_t from) const {
  size_t semi = FindOutsideQuotes(text_, ';', from);
  return Offset(semi < text_.size() ? semi + 1 : text_.size());
}

// Counts braces outside quotes only. From depth 0, "{ a { b } c };" goes 1, 2, 1, 0 and ends past
// the last ";". The decrement must stay behind the test for "}", or other characters would lower
// the depth.
uint32_t StatementTable::PastClosingBrace(uint32_t from, int depth) const {
  bool quoted = false;
  for (size_t p = from; p < text_.size(); p = NextCharIndex(text_, p)) {
    char c = text_[p];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && OpensBlock(text_, p)) {
      ++depth;
    } else if (!quoted && c == '}' && --depth == 0) {
      return PastSemicolon(p);
    }
  }
  return kNoOffset;
}

// The offset is clamped to the text size because substr throws beyond it. Whatever was read gets a
// slot, even if it turns out to be no variable's name.
DecodedRead StatementTable::DecodePrefix(uint32_t offset) {
  DecodedRead r;
  std::string_view text = text_;
  r.read = ReadPrefix(text.substr(offset < text.size() ? offset : text.size()));
  r.after = offset + Offset(r.read.consumed);
  r.slot = SlotOf(r.read.value.View());
  return r;
}

// No slot is assigned here. The field stays 0, which is also the first name's number, so it says
// nothing about a suffix.
DecodedRead StatementTable::DecodeSuffix(uint32_t offset) {
  DecodedRead r;
  std::string_view text = text_;
  r.read = ReadSuffix(text.substr(offset < text.size() ? offset : text.size()));
  r.after = offset + Offset(r.read.consumed);
  return r;
}

void StatementTable::DecodeOutput(DecodedStatement& s) {
  std::string_view text = text_;
  size_t p = s.after_word;
  while (p < text.size()) {
    while (p < text.size() && IsBlank(text[p])) ++p;
    if (p >= text.size() || text[p] == ';') break;
    size_t start = p;
    bool quoted = false;
    for (; p < text.size(); p = NextCharIndex(text, p)) {
      char c = text[p];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && IsTokenEnd(c)) {
        break;
      }
    }
    std::string_view token = text.substr(start, p - start);
    // The rest of the item up to its "," or the statement's ";".
    quoted = false;
    for (; p < text.size(); p = NextCharIndex(text, p)) {
      char c = text[p];
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && (c == ',' || c == ';')) {
        break;
      }
    }
    bool more = p < text.size() && text[p] == ',';
    OutputItem item;
    // The length test matters: a lone quote is both front and back, and size() - 2 would wrap
    // around. Two quotes with nothing between them give a quoted item with empty text.
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
      item.kind = OutputItem::kQuoted;
      item.text = ScriptValue::Text(token.substr(1, token.size() - 2));
      s.outputs.push_back(std::move(item));
    } else if (!token.empty()) {
      item.kind = OutputItem::kToken;
      item.text = ScriptValue::Text(token);
      item.slot = SlotOf(token);
      // A literal number is read once here; its copies keep what was read.
      item.text.AsInt();
      item.text.AsDouble();
      item.text.DetectedType();
      s.outputs.push_back(std::move(item));
    } else if (more) {
      item.kind = OutputItem::kEmpty;
      s.outputs.push_back(std::move(item));
    }
    // An empty item is recorded only when a comma follows it, so a comma directly before the ";"
    // adds nothing.
    if (!more) break;
    ++p;
  }
  s.end = PastSemicolon(p);
}

// Starts at s.end, which the caller must set, and replaces it with the offset past the list's ";".
// For "a,,b;" it keeps a, sets empty_input_name and returns with s.end still at the start of the
// list.
void StatementTable::DecodeInput(DecodedStatement& s) {
  std::string_view text = text_;
  size_t p = s.end;
  while (p < text.size()) {
    while (p < text.size() && IsBlank(text[p])) ++p;
    if (p >= text.size()) break;
    char c = text[p];
    if (c == ';' || c == ')') break;
    if (c == ',') {
      s.empty_input_name = true;
      return;
    }
    size_t start = p;
    while (p < text.size() && !IsTokenEnd(text[p])) p = NextCharIndex(text, p);
    std::string_view name = text.substr(start, p - start);
    s.inputs.push_back(InputName{std::string(name), SlotOf(name)});
    // The rest of the item is ignored.
    while (p < text.size() && text[p] != ',' && text[p] != ';' && text[p] != ')') p = NextCharIndex(text, p);
    if (p < text.size() && text[p] == ',') ++p;
  }
  s.end = PastSemicolon(p);
}

DecodedStatement StatementTable::Decode(uint32_t offset) {
  DecodedStatement s;
  std::string_view text = text_;
  // Past the text the statement keeps its defaults: kUnknown, no word and kNoOffset for its
  // targets.
  if (offset >= text.size()) return s;
  TextRead word = ReadStatementWord(text.substr(offset));
  s.after_word = offset + Offset(word.consumed);
  s.kind = Classify(word.value.View());
  s.word = word.value;
  switch (s.kind) {
    case StatementKind::kVariable:
    case StatementKind::kGlobalVariable:
      s.first = DecodePrefix(s.after_word);
      s.second = DecodeSuffix(s.first.after);
      break;
    case StatementKind::kCall:
    case StatementKind::kJump:
    case StatementKind::kLabel:
    case StatementKind::kVersion:
      s.first = DecodePrefix(s.after_word);
      break;
    case StatementKind::kMatch: {
      s.first = DecodePrefix(s.after_word);
      size_t end_word = text.find("匹配完毕", s.first.after);
      s.match_end_word = end_word == std::string_view::npos ? kNoOffset : Offset(end_word);
      break;
    }
    case StatementKind::kIf:
      s.first = DecodePrefix(s.after_word);
      s.skip_to = PastClosingBrace(s.first.after, 0);
      break;
    case StatementKind::kElse:
      s.skip_to = PastClosingBrace(s.after_word, 0);
      break;
    case StatementKind::kWhile:
    case StatementKind::kForCondition:
      s.first = DecodePrefix(s.after_word);
      // Starts at 1 because the loop's block counts as already open here. Starting at 0 would take
      // the "}" of the first inner block for the end of the loop.
      s.skip_to = PastClosingBrace(s.first.after, 1);
      break;
    case StatementKind::kOperation:
      s.first = DecodeSuffix(s.after_word);
      s.op = ClassifyOperator(s.first.read.value.View());
      break;
    case StatementKind::kOutput:
      DecodeOutput(s);
      break;
    case StatementKind::kEnterBlock:
      s.end = PastSemicolon(s.after_word);
      break;
    case StatementKind::kForStart: {
      static constexpr std::string_view kBegin = "%ForBeGin%";
      size_t begin = text.find(kBegin, s.after_word);
      // Continues after the marker, not on it: found at 40, its 10 bytes give 50.
      s.skip_to = begin == std::string_view::npos ? kNoOffset : Offset(begin + kBegin.size());
      break;
    }
    case StatementKind::kInput:
      s.end = s.after_word;
      DecodeInput(s);
      break;
    case StatementKind::kScriptStart: {
      s.first.read = ReadFunctionName(text.substr(s.after_word));
      // Without a name the parameters are not read and s.end stays 0.
      if (s.first.read.value.Type() == ScriptValue::kNone) break;
      size_t after = s.after_word + s.first.read.consumed;
      size_t open = text.find('(', after);
      s.end = Offset(open == std::string_view::npos ? after : open + 1);
      DecodeInput(s);
      break;
    }
    // The remaining kinds need only their word and after_word; their s.end stays 0 and is no place
    // to continue from.
    default:
      break;
  }
  return s;
}
