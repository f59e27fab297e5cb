// ScriptValue: the one value type of the script language. A GBK byte text
// with a type code beside it. The text is the truth; the numbers it reads
// as (AsInt, AsDouble) are parsed once and kept beside it until the text
// changes, and an integer result writes its decimal text only when someone
// reads it. The LEFT operand's type decides how an operator treats both
// sides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ScriptValue {
 public:
  // Type codes.
  static constexpr uint8_t kNone = 0;
  static constexpr uint8_t kText = 5;
  static constexpr uint8_t kInteger = 10;
  static constexpr uint8_t kBoolean = 20;
  static constexpr uint8_t kDecimal = 30;
  static constexpr uint8_t kUnsigned = 40;

  ScriptValue() = default;
  ScriptValue(std::string text, uint8_t type, uint8_t flag = 0)
      : text_(std::move(text)), type_(type), flag_(flag) {}
  // An integer whose text is not written yet copies without its stale text.
  ScriptValue(const ScriptValue& other)
      : text_(other.text_pending_ ? std::string() : other.text_),
        double_(other.double_),
        int_(other.int_),
        type_(other.type_),
        flag_(other.flag_),
        parsed_(other.parsed_),
        detected_type_(other.detected_type_),
        text_pending_(other.text_pending_) {}
  ScriptValue& operator=(const ScriptValue& other) {
    if (this == &other) return *this;
    if (!other.text_pending_) text_ = other.text_;  // reuses this text's buffer
    double_ = other.double_;
    int_ = other.int_;
    type_ = other.type_;
    flag_ = other.flag_;
    parsed_ = other.parsed_;
    detected_type_ = other.detected_type_;
    text_pending_ = other.text_pending_;
    return *this;
  }
  ScriptValue(ScriptValue&&) noexcept = default;
  ScriptValue& operator=(ScriptValue&&) noexcept = default;
  ~ScriptValue() = default;
  // Texts longer than this are refused by the operators that build texts.
  static constexpr size_t kMaxTextLength = 1 << 20;

  static ScriptValue FromInt(int value, uint8_t flag = 0);
  static ScriptValue FromBool(bool value, uint8_t flag = 0);
  static ScriptValue FromDouble(double value, uint8_t flag = 0);
  static ScriptValue FromUnsigned(unsigned value, uint8_t flag = 0);
  // A text value (type 5, flag 0).
  static ScriptValue Text(std::string_view text) { return ScriptValue(std::string(text), kText); }
  // The C string followed by the value's text; type 5, flag 0.
  static ScriptValue Concat(const char* text, const ScriptValue& value);

  // Makes this the integer FromInt(value) makes, keeping the text's buffer.
  void SetInt(int value) {
    text_pending_ = true;
    int_ = value;
    double_ = value;
    parsed_ = kIntParsed | kDoubleParsed;
    type_ = kInteger;
    flag_ = 0;
  }

  // Makes this the value FromBool(value) makes, keeping the text's buffer.
  void SetBool(bool value) {
    text_pending_ = false;
    text_.assign(value ? "TRUE" : "FALSE");
    // What the readers make of those texts, known without reading them.
    int_ = 0;
    double_ = 0;
    detected_type_ = kText;
    parsed_ = kIntParsed | kDoubleParsed | kTypeDetected | kTruthWord;
    type_ = kBoolean;
    flag_ = 0;
  }

  // Type 5, flag 0; the text and the numbers read from it stay.
  void MakeText() {
    type_ = kText;
    flag_ = 0;
  }
  // True when the value's text, joined to others with "," and split again
  // at commas outside quotes with the blanks around items dropped, comes
  // back as this one item: no comma, quote or zero byte, no blank at
  // either end, no GBK lead byte left without its trail byte.
  bool SplitsWhole() const;
  bool IsEmptyText() const { return !text_pending_ && text_.empty(); }

  // Text only; type and flag stay.
  ScriptValue& Assign(const char* text);
  uint8_t SetType(uint8_t type, uint8_t flag) {
    type_ = type;
    flag_ = flag;
    return type_;
  }
  void ClearType() { type_ = kNone; }
  ScriptValue& AssignText(std::string_view text);    // type 5, flag 0
  ScriptValue& AssignCString(const char* text);      // type 5, flag kept
  ScriptValue& Append(const ScriptValue& other);     // takes other's type and flag
  ScriptValue& AppendCString(const char* text);      // type 5
  ScriptValue& AppendInt(int value);                 // type 10
  ScriptValue& AppendDouble(double value);           // type 30
  ScriptValue& AppendUnsigned(unsigned value);       // type 40

  std::string GetText() const { return Str(); }
  const std::string& Text() const { return Str(); }
  std::string_view View() const { return Str(); }
  const char* CStr() const { return Str().c_str(); }
  size_t Length() const { return Str().size(); }
  uint8_t Type() const { return type_; }
  uint8_t Flag() const { return flag_; }
  // The byte at i; i may be the index of the terminating zero.
  char CharAt(size_t i) const { return Str().c_str()[i]; }

  // C atoi
  int AsInt() const { return (parsed_ & kIntParsed) ? int_ : ParseInt(); }
  double AsDouble() const;  // C atof
  int AsBool() const;       // "TRUE" 1, "FALSE" 0, else AsInt
  void DetectType() { type_ = DetectedType(); }
  // What DetectType would set, read once per text.
  uint8_t DetectedType() const {
    if (text_pending_) return kInteger;  // a decimal integer's text
    return (parsed_ & kTypeDetected) ? detected_type_ : DetectTypeOfText();
  }
  // Index of ch at or after start outside double quotes; the text's length
  // when there is none.
  size_t FindOutsideQuotes(char ch, size_t start) const;
  bool EqualsText(std::string_view text) const { return Str() == text; }
  bool NotEqualsText(std::string_view text) const { return Str() != text; }

 private:
  // Which numbers of the text have been parsed.
  static constexpr uint8_t kIntParsed = 1;
  static constexpr uint8_t kDoubleParsed = 2;
  static constexpr uint8_t kTypeDetected = 4;
  static constexpr uint8_t kTruthWord = 8;  // the text is "TRUE" or "FALSE"

  // An integer made by FromInt writes its text only when it is read.
  const std::string& Str() const {
    if (text_pending_) WriteText();
    return text_;
  }
  void WriteText() const;
  int ParseInt() const;
  uint8_t DetectTypeOfText() const;
  void TextChanged() {
    if (text_pending_) WriteText();
    parsed_ = 0;
  }

  mutable std::string text_;
  mutable double double_ = 0;
  mutable int32_t int_ = 0;
  uint8_t type_ = kNone;
  uint8_t flag_ = 0;
  mutable uint8_t parsed_ = 0;
  mutable uint8_t detected_type_ = kNone;
  mutable bool text_pending_ = false;
};

// The three operator classes of the left operand's type.
enum class ScriptValueClass { kInteger, kDecimal, kText };
ScriptValueClass ClassOf(uint8_t type);

ScriptValue Add(const ScriptValue& a, const ScriptValue& b);
ScriptValue Subtract(const ScriptValue& a, const ScriptValue& b);
ScriptValue Multiply(const ScriptValue& a, const ScriptValue& b);
// Integer division by 0 and INT_MIN / -1 have no result: they give 0 here;
// the executor refuses them before they get this far.
ScriptValue Divide(const ScriptValue& a, const ScriptValue& b);
bool Equals(const ScriptValue& a, const ScriptValue& b);
bool NotEquals(const ScriptValue& a, const ScriptValue& b);
bool Less(const ScriptValue& a, const ScriptValue& b);
bool GreaterOrEqual(const ScriptValue& a, const ScriptValue& b);
bool GreaterThanDouble(const ScriptValue& a, double d);

// True when an integer quotient or remainder a / b has no 32-bit result.
bool IntegerDivisionUndefined(int a, int b);
