// The statements of a rewritten script, each decoded once. The rewritten
// text stays the truth: a statement is decoded from the text at its offset
// the first time the offset is run, and the decoding holds only what the
// text alone decides (its kind, what its readers read, where they stop,
// where a skipped block ends), never what depends on a run. Any offset can
// be decoded, so jumps to any label value behave as on the text.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_value.h"
#include "script/shared_text.h"
#include "script/text_readers.h"

enum class StatementKind : uint8_t {
  kVariable, kGlobalVariable, kInput, kOutput, kCall, kJump, kLabel, kOperation, kScriptStart,
  kScriptEnd, kVersion, kMatch, kMatchEnd, kIf, kElse, kWhileStart, kWhile, kBreak, kForStart,
  kForBegin, kForCondition, kEnterBlock, kLeaveBlock, kReturn, kParallel, kTypeDefault,
  kTypeInteger, kTypeDecimal, kTypeText, kTypeHandle, kEmpty, kUnknown,
};

enum class OperatorKind : uint8_t {
  kAdd, kSubtract, kMultiply, kDivide, kRemainder, kGreaterOrEqual, kGreater, kLess, kEqual,
  kLessOrEqual, kNotEqual, kAnd, kOr, kBitAnd, kBitOr, kUnknown,
};

// A variable name of a script, numbered within its statement table so that
// an instance can keep where it found the variable.
using VariableSlot = uint32_t;

// One read of a prefix or suffix, with the variable slot of what it read.
struct DecodedRead {
  TextRead read;
  uint32_t after = 0;  // offset past the read
  VariableSlot slot = 0;
};

// One item of 传出: a quoted text is taken as it stands, any other token is
// a local variable's value or, when there is none, its own text.
struct OutputItem {
  enum Kind : uint8_t { kQuoted, kToken, kEmpty } kind = kToken;
  ScriptValue text;  // the quoted text without quotes, or the token
  VariableSlot slot = 0;
};

// One parameter name of 传入 (or of a script's header).
struct InputName {
  std::string name;
  VariableSlot slot = 0;
};

inline constexpr uint32_t kNoOffset = UINT32_MAX;

struct DecodedStatement {
  StatementKind kind = StatementKind::kUnknown;
  ScriptValue word;        // the statement word as read
  uint32_t after_word = 0;  // offset past the word
  DecodedRead first;        // prefix (or suffix for 运算)
  DecodedRead second;       // the suffix of 变量 and 全局变量
  OperatorKind op = OperatorKind::kUnknown;
  std::vector<OutputItem> outputs;
  std::vector<InputName> inputs;
  bool empty_input_name = false;  // 传入 stops at an empty name
  uint32_t end = 0;               // offset past 传出, 传入 or an opening brace
  // Where a false condition (or a true 否则) continues: past the block it
  // skips, or kNoOffset when that block is not closed in the text; for
  // %ForStart%, past its %ForBeGin%.
  uint32_t skip_to = kNoOffset;
  // 脚本开始: the script's name is first.read; its parameters are inputs.
  // 匹配: the offset of its 匹配完毕, or kNoOffset.
  uint32_t match_end_word = kNoOffset;
};

class StatementTable {
 public:
  // Statements decoded beyond this many per byte of text are decoded again
  // on every run instead of being kept (jumps to computed offsets).
  static constexpr size_t kMaxDecodedPerByte = 1;

  explicit StatementTable(SharedText text);

  // The statement at the offset, decoded on first use. The reference stays
  // valid until the next call.
  const DecodedStatement& At(uint32_t offset) {
    if (offset < index_.size() && index_[offset]) return *index_[offset];
    return DecodeAt(offset);
  }
  // The statement at the offset when it has been decoded and kept, else
  // null. A kept statement stays where it is for the table's life.
  const DecodedStatement* Kept(uint32_t offset) const {
    return offset < index_.size() ? index_[offset] : nullptr;
  }
  // The slot of a variable name.
  VariableSlot SlotOf(std::string_view name);
  // The slot of a name already given one; false for a name never seen.
  bool FindSlot(std::string_view name, VariableSlot& slot) const {
    auto it = slot_by_name_.find(name);
    if (it == slot_by_name_.end()) return false;
    slot = it->second;
    return true;
  }
  size_t SlotCount() const { return names_.size(); }

 private:
  const DecodedStatement& DecodeAt(uint32_t offset);
  DecodedStatement Decode(uint32_t offset);
  DecodedRead DecodePrefix(uint32_t offset);
  DecodedRead DecodeSuffix(uint32_t offset);
  void DecodeOutput(DecodedStatement& s);
  void DecodeInput(DecodedStatement& s);
  uint32_t PastSemicolon(size_t from) const;
  // Past the "}" that brings the open blocks from `depth` to none: 0 skips
  // the block that opens next, 1 leaves the loop the offset is in;
  // kNoOffset when the text ends first.
  uint32_t PastClosingBrace(uint32_t from, int depth) const;

  SharedText shared_;
  std::string_view text_;  // shared_'s
  std::vector<const DecodedStatement*> index_;  // by offset: null until decoded and kept
  std::deque<DecodedStatement> statements_;  // kept statements never move
  DecodedStatement scratch_;    // a statement decoded beyond the cap
  std::vector<std::string> names_;
  std::map<std::string, VariableSlot, std::less<>> slot_by_name_;
};

// The decoded statements of one script, shared by the compiled record and
// its instances (the text never changes after compiling).
using SharedStatementTable = std::shared_ptr<StatementTable>;
