/*
 * Implements the script language's value, a byte text with a type code, and the operators on two
 * such values. Readers parse the text on demand and keep the result under a bit of parsed_, so a
 * change of text first goes through TextChanged, which writes out a pending integer and drops
 * those bits. An operator picks integer, decimal or text handling from its left operand with
 * ClassOf, reads both sides that way and returns a new value. Const readers fill these caches too,
 * so two threads that read one value need a lock between them.
 */
#include "script/script_value.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/gbk.h"

namespace {

std::string DecimalText(double value) {
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%f", value);
  if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, n);
  // Huge magnitudes print hundreds of digits.
  std::string text(static_cast<size_t>(n), '\0');
  // n is the full length even when the first call cut the text short: 1e100 needs 108 characters.
  // The extra 1 is for the string's own terminating zero.
  std::snprintf(text.data(), text.size() + 1, "%f", value);
  return text;
}

}  // namespace

ScriptValue ScriptValue::FromInt(int value, uint8_t flag) {
  ScriptValue v(std::string(), kInteger, flag);
  // The digits wait for WriteText. Both number bits must be set along with this, because ParseInt
  // and AsDouble read text_ directly and would see the empty text.
  v.text_pending_ = true;
  v.int_ = value;
  v.double_ = value;
  v.parsed_ = kIntParsed | kDoubleParsed;
  return v;
}

ScriptValue ScriptValue::FromBool(bool value, uint8_t flag) {
  ScriptValue v;
  v.SetBool(value);
  // SetBool zeroes the flag, so the wanted one goes in after it.
  v.flag_ = flag;
  return v;
}

ScriptValue ScriptValue::FromDouble(double value, uint8_t flag) {
  // The double itself is not kept. AsDouble reads back the six-decimal text, so 1.0 / 3 returns as
  // 0.333333 and 1e-7 as 0.
  return ScriptValue(DecimalText(value), kDecimal, flag);
}

ScriptValue ScriptValue::FromUnsigned(unsigned value, uint8_t flag) {
  return ScriptValue(std::to_string(value), kUnsigned, flag);
}

ScriptValue ScriptValue::Concat(const char* text, const ScriptValue& value) {
  std::string joined = text ? text : "";
  joined += value.Str();
  return ScriptValue(std::move(joined), kText);
}

ScriptValue& ScriptValue::Assign(const char* text) {
  // A pending integer has to be settled first; otherwise the next read would write its digits over
  // the new text.
  TextChanged();
  text_ = text ? text : "";
  return *this;
}

ScriptValue& ScriptValue::AssignText(std::string_view text) {
  TextChanged();
  text_ = text;
  type_ = kText;
  flag_ = 0;
  return *this;
}

ScriptValue& ScriptValue::AssignCString(const char* text) {
  TextChanged();
  text_ = text ? text : "";
  type_ = kText;
  return *this;
}

ScriptValue& ScriptValue::Append(const ScriptValue& other) {
  TextChanged();
  text_ += other.Str();
  type_ = other.type_;
  flag_ = other.flag_;
  return *this;
}

ScriptValue& ScriptValue::AppendCString(const char* text) {
  TextChanged();
  if (text) text_ += text;
  type_ = kText;
  return *this;
}

ScriptValue& ScriptValue::AppendInt(int value) {
  // The digits of a pending 12 are written here, so appending 5 gives "125", which then reads as
  // the integer 125.
  TextChanged();
  text_ += std::to_string(value);
  type_ = kInteger;
  return *this;
}

ScriptValue& ScriptValue::AppendDouble(double value) {
  TextChanged();
  text_ += DecimalText(value);
  type_ = kDecimal;
  return *this;
}

ScriptValue& ScriptValue::AppendUnsigned(unsigned value) {
  TextChanged();
  text_ += std::to_string(value);
  type_ = kUnsigned;
  return *this;
}

int ScriptValue::ParseInt() const {
  // atoi is strtol narrowed to int; strtol, unlike atoi, is defined on overflow.
  int_ = static_cast<int>(std::strtol(text_.c_str(), nullptr, 10));
  parsed_ |= kIntParsed;
  return int_;
}

double ScriptValue::AsDouble() const {
  if ((parsed_ & kDoubleParsed) == 0) {
    double_ = std::strtod(text_.c_str(), nullptr);
    parsed_ |= kDoubleParsed;
  }
  return double_;
}

int ScriptValue::AsBool() const {
  // A pending integer needs no digits for this, and its number is passed on as it is: 7 gives 7,
  // not 1.
  if (text_pending_) return int_;
  // The length alone tells "TRUE" (4 bytes) from "FALSE" (5).
  if (parsed_ & kTruthWord) return text_.size() == 4 ? 1 : 0;
  if (text_ == "TRUE") return 1;
  if (text_ == "FALSE") return 0;
  return AsInt();
}

// Digits and a sign in front keep the integer type, a dot makes it decimal, and another byte makes
// it text and ends the scan. "-5" is an integer, "1.50" a decimal, "5-3" and "1e5" are text. An
// empty text comes out as integer.
uint8_t ScriptValue::DetectTypeOfText() const {
  uint8_t detected = kInteger;
  for (size_t i = 0; i < text_.size(); ++i) {
    char c = text_[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '.') {
      detected = kDecimal;
      continue;
    }
    if ((c == '+' || c == '-') && i == 0) continue;
    detected = kText;
    break;
  }
  detected_type_ = detected;
  parsed_ |= kTypeDetected;
  return detected;
}

void ScriptValue::WriteText() const {
  // The parsed numbers and their bits stay valid, since the digits are made from int_.
  text_ = std::to_string(int_);
  text_pending_ = false;
}

bool ScriptValue::SplitsWhole() const {
  if (text_pending_) return true;  // a decimal integer
  if (text_.empty()) return true;
  if (text_.front() == ' ' || text_.back() == ' ') return false;
  for (size_t i = 0; i < text_.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text_[i]);
    if (c == ',' || c == '"' || c == '\0') return false;
    if (IsGbkLeadByte(c)) {
      if (i + 1 >= text_.size()) return false;
      ++i;  // the trail byte, never a comma, quote or zero
    }
  }
  return true;
}

// ch is tested before the quote state flips, so a search for the quote character itself finds the
// first one. A zero byte ends the scan at its own index, and start is taken to lie outside quotes.
size_t ScriptValue::FindOutsideQuotes(char ch, size_t start) const {
  Str();
  bool quoted = false;
  for (size_t i = start; i < text_.size(); ++i) {
    char c = text_[i];
    if (c == '\0') return i;
    if (c == ch && !quoted) return i;
    if (c == '"') quoted = !quoted;
  }
  return text_.size();
}

// Unsigned values share the integer class and so get signed 32-bit arithmetic. A value without a
// type is handled as text.
ScriptValueClass ClassOf(uint8_t type) {
  switch (type) {
    case ScriptValue::kInteger:
    case ScriptValue::kBoolean:
    case ScriptValue::kUnsigned:
      return ScriptValueClass::kInteger;
    case ScriptValue::kDecimal:
      return ScriptValueClass::kDecimal;
    default:
      return ScriptValueClass::kText;
  }
}

namespace {

// Keeps the low 32 bits of an exact 64-bit result: 2147483647 + 1 becomes -2147483648. The callers
// widen first because overflow in int is undefined.
int WrapInt(int64_t value) { return static_cast<int>(static_cast<uint32_t>(value)); }

// Text subtraction and division: the right text when it occurs in the left.
ScriptValue TextRemove(const ScriptValue& a, const ScriptValue& b) {
  // "abc" and "b" give "b"; "abc" and "x" give "abc" with its own type and flag.
  if (a.Text().find(b.Text()) != std::string::npos) return ScriptValue::Text(b.Text());
  return a;
}

ScriptValue TextJoin(const ScriptValue& a, const ScriptValue& b) {
  return ScriptValue(a.Text() + b.Text(), ScriptValue::kText);
}

}  // namespace

bool IntegerDivisionUndefined(int a, int b) { return b == 0 || (a == INT_MIN && b == -1); }

ScriptValue Add(const ScriptValue& a, const ScriptValue& b) {
  switch (ClassOf(a.Type())) {
    case ScriptValueClass::kInteger:
      // An integer 3 plus "4.5" gives 7, as the right side is read as an integer too; a decimal
      // "4.5" plus "3" gives "7.500000".
      return ScriptValue::FromInt(WrapInt(int64_t{a.AsInt()} + b.AsInt()));
    case ScriptValueClass::kDecimal:
      return ScriptValue::FromDouble(a.AsDouble() + b.AsDouble());
    default:
      return TextJoin(a, b);
  }
}

ScriptValue Subtract(const ScriptValue& a, const ScriptValue& b) {
  switch (ClassOf(a.Type())) {
    case ScriptValueClass::kInteger:
      return ScriptValue::FromInt(WrapInt(int64_t{a.AsInt()} - b.AsInt()));
    case ScriptValueClass::kDecimal:
      return ScriptValue::FromDouble(a.AsDouble() - b.AsDouble());
    default:
      return TextRemove(a, b);
  }
}

ScriptValue Multiply(const ScriptValue& a, const ScriptValue& b) {
  switch (ClassOf(a.Type())) {
    case ScriptValueClass::kInteger:
      return ScriptValue::FromInt(WrapInt(int64_t{a.AsInt()} * b.AsInt()));
    case ScriptValueClass::kDecimal:
      return ScriptValue::FromDouble(a.AsDouble() * b.AsDouble());
    default:
      return TextJoin(a, b);
  }
}

ScriptValue Divide(const ScriptValue& a, const ScriptValue& b) {
  switch (ClassOf(a.Type())) {
    case ScriptValueClass::kInteger: {
      int x = a.AsInt();
      int y = b.AsInt();
      return ScriptValue::FromInt(IntegerDivisionUndefined(x, y) ? 0 : x / y);
    }
    case ScriptValueClass::kDecimal:
      return ScriptValue::FromDouble(a.AsDouble() / b.AsDouble());
    default:
      return TextRemove(a, b);
  }
}

bool Equals(const ScriptValue& a, const ScriptValue& b) {
  switch (ClassOf(a.Type())) {
    case ScriptValueClass::kInteger:
      return a.AsInt() == b.AsInt();
    case ScriptValueClass::kDecimal:
      return a.AsDouble() == b.AsDouble();
    default:
      return a.Text() == b.Text();
  }
}

bool NotEquals(const ScriptValue& a, const ScriptValue& b) {
  switch (ClassOf(a.Type())) {
    case ScriptValueClass::kInteger:
      return a.AsInt() != b.AsInt();
    case ScriptValueClass::kDecimal:
      return a.AsDouble() != b.AsDouble();
    default:
      return a.Text() != b.Text();
  }
}

bool Less(const ScriptValue& a, const ScriptValue& b) {
  switch (ClassOf(a.Type())) {
    case ScriptValueClass::kInteger:
      return a.AsInt() < b.AsInt();
    case ScriptValueClass::kDecimal:
      return a.AsDouble() < b.AsDouble();
    default:
      // Byte order, not numeric order: "10" sorts before "9". The comparison ends at a zero byte,
      // whereas Equals compares the whole texts.
      return std::strcmp(a.CStr(), b.CStr()) < 0;
  }
}

bool GreaterOrEqual(const ScriptValue& a, const ScriptValue& b) {
  switch (ClassOf(a.Type())) {
    case ScriptValueClass::kInteger:
      return a.AsInt() >= b.AsInt();
    case ScriptValueClass::kDecimal:
      return a.AsDouble() >= b.AsDouble();
    default:
      return std::strcmp(a.CStr(), b.CStr()) >= 0;
  }
}

bool GreaterThanDouble(const ScriptValue& a, double d) { return a.AsDouble() > d; }
