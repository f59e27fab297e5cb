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

// Variables by name, in unsigned byte order of the names.
using ScriptVariables = std::map<std::string, ScriptValue, std::less<>>;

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
  void ClearVariables() { locals.clear(); }
  int SetVariable(std::string_view name, const ScriptValue& v);
  ScriptValue ResolveValue(const ScriptValue& token) const;
  int ParseValueList(std::string_view token);
  int GetParamValue(size_t i, std::string_view name);
  int PushBlock(uint32_t offset);

  uint32_t parallel_count = 0;
  uint8_t parameter_count = 0;
  ScriptValue source;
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
};
