// ScriptRecord: a compiled script and, as a heap copy of it, a running
// instance with its own offset, value list and locals.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_value.h"
#include "script/shared_text.h"
#include "script/statement_table.h"

// Variables by name, in unsigned byte order of the names.
using ScriptVariables = std::map<std::string, ScriptValue, std::less<>>;

// Where an instance found the global of each variable slot of its
// statement table: a pointer into the globals (never removed), or the size
// of the globals when it was missing. Copies start empty.
class GlobalSlotCache {
 public:
  struct Entry {
    ScriptValue* global = nullptr;
    uint64_t miss = 0;  // globals size + 1 of a miss
  };
  GlobalSlotCache() = default;
  GlobalSlotCache(const GlobalSlotCache&) {}
  GlobalSlotCache& operator=(const GlobalSlotCache&) {
    entries_.clear();
    return *this;
  }
  Entry& At(VariableSlot slot) {
    if (slot >= entries_.size()) entries_.resize(slot + 1);
    return entries_[slot];
  }
  void Clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

class ScriptRecord {
 public:
  static constexpr int kMaxNesting = 12;

  explicit ScriptRecord(ScriptVariables* globals = nullptr) : globals(globals) {}

  // Takes a rewritten block and reads its header; false when the header is
  // unusable (the error text says why, or is empty for missing parentheses).
  bool Init(const ScriptValue& rewritten);
  bool ParseHeader();
  void Reset();
  // Makes this ended instance a fresh copy of a compiled script, keeping
  // the buffers it has (its locals' texts, its value list) for reuse.
  void ReuseAs(const ScriptRecord& compiled);

  ScriptValue GetScriptName() const { return name; }
  ScriptValue GetErrorText() const { return error_text; }
  ScriptValue GetFunctionName() const { return called_function; }
  std::string_view Text() const { return source.View(); }
  size_t Length() const { return source.Length(); }

  // The value list.
  int PushValue(const ScriptValue& v);
  int AddValue(const ScriptValue& v);
  ScriptValue PopValue();
  ScriptValue GetValue(size_t i) const;
  int GetValueCount() const { return static_cast<int>(values.size()); }
  void ClearValues() { values.clear(); }
  std::string JoinValues() const;
  int SetValuesFromText(std::string_view text);
  // Appends another list's values, emptying it, as SetValuesFromText of
  // their joined text would: as text values, split again at commas. Values
  // that come back whole move across without the text round trip.
  void TakeValues(std::vector<ScriptValue>& from);

  // Variables.
  void ClearVariables();
  int SetVariable(std::string_view name, const ScriptValue& v);
  // The same through a slot of the statement table: the local of that name
  // or null; the local, else the global, else null. A local's address holds
  // until the next local is set.
  ScriptValue* FindLocal(VariableSlot slot, std::string_view) {
    if (slot >= locals_.size() || !locals_[slot].defined) return nullptr;
    return &locals_[slot].value;
  }
  const ScriptValue* FindVariable(VariableSlot slot, std::string_view name);
  void SetVariable(VariableSlot slot, std::string_view, const ScriptValue& v) {
    if (slot >= locals_.size()) GrowLocals(slot);
    Local& local = locals_[slot];
    local.value = v;
    local.defined = true;
  }
  // The decoded statements of this script's text.
  StatementTable& Statements() {
    if (!statements_) MakeStatements();
    return *statements_;
  }
  ScriptValue ResolveValue(const ScriptValue& token) const;
  int ParseValueList(std::string_view token);
  int GetParamValue(size_t i, std::string_view name);
  int PushBlock(uint32_t offset);

  uint32_t parallel_count = 0;
  uint8_t parameter_count = 0;
  // The rewritten text, shared by the compiled record and its instances.
  SharedText source;
  ScriptRecord* caller = nullptr;
  ScriptValue name;
  ScriptValue error_text;
  double version = 1.0;
  uint32_t offset = 0;
  uint32_t status = 0;
  uint32_t run_id = 0;
  uint32_t awaited_run_id = 0;
  uint32_t pending_type = 0;
  std::array<uint32_t, kMaxNesting> nesting{};
  uint8_t nesting_depth = 0;
  ScriptValue called_function;
  std::vector<ScriptValue> values;
  ScriptVariables* globals = nullptr;

 private:
  // A local by the slot of its name; names are the statement table's.
  struct Local {
    ScriptValue value;
    bool defined = false;
  };
  void GrowLocals(VariableSlot slot);
  void MakeStatements();
  // The slot of a name the statement table already knows, or none.
  bool KnownSlot(std::string_view name, VariableSlot& slot) const;
  const ScriptValue* FindLocalByName(std::string_view name) const;

  SharedStatementTable statements_;
  std::vector<Local> locals_;
  GlobalSlotCache global_cache_;
};
