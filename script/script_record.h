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

// Where an instance found each variable slot of its statement table: a
// pointer into its locals (stable: locals are only ever added to, or all
// cleared together with this cache) or into the globals (never removed),
// or the state of the maps in which it was missing. Copies start empty.
class VariableSlotCache {
 public:
  struct Entry {
    ScriptValue* local = nullptr;
    ScriptValue* global = nullptr;
    uint64_t local_miss = 0;   // locals generation + 1 of a miss
    uint64_t global_miss = 0;  // globals size + 1 of a miss
  };
  VariableSlotCache() = default;
  VariableSlotCache(const VariableSlotCache&) {}
  VariableSlotCache& operator=(const VariableSlotCache&) {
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

  // Variables.
  void ClearVariables();
  int SetVariable(std::string_view name, const ScriptValue& v);
  // The same through a slot of the statement table: the local of that name
  // or null; the local, else the global, else null.
  ScriptValue* FindLocal(VariableSlot slot, std::string_view name);
  const ScriptValue* FindVariable(VariableSlot slot, std::string_view name);
  void SetVariable(VariableSlot slot, std::string_view name, const ScriptValue& v);
  // The decoded statements of this script's text.
  StatementTable& Statements();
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
  ScriptVariables locals;
  ScriptVariables* globals = nullptr;

 private:
  SharedStatementTable statements_;
  VariableSlotCache slot_cache_;
  uint64_t locals_generation_ = 0;  // moves on whenever a local is added or all are cleared
};
