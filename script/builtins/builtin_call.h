// One call of a built-in: reads its arguments from the instance's value
// list and reports its failure. Shared by the tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/builtins/builtins.h"
#include "script/script_interpreter.h"
#include "script/script_record.h"
#include "script/script_status.h"

class BuiltinCall {
 public:
  BuiltinCall(ScriptInterpreter& interpreter, ScriptRecord& instance) : interpreter_(interpreter), instance_(instance) {}

  bool Is(std::string_view name) const { return instance_.called_function.EqualsText(name); }
  size_t Count() const { return instance_.values.size(); }
  int Int(size_t i) const { return i < Count() ? instance_.values[i].AsInt() : 0; }
  double Double(size_t i) const { return i < Count() ? instance_.values[i].AsDouble() : 0.0; }
  uint32_t Colour(size_t i) const { return static_cast<uint32_t>(Int(i)); }
  std::string Text(size_t i) const { return i < Count() ? instance_.values[i].Text() : std::string(); }
  bool WordIs(size_t i, std::string_view word) const { return i < Count() && instance_.values[i].EqualsText(word); }
  // The i-th argument, or the default when the list is too short for it.
  int IntOr(size_t i, int fallback) const { return i < Count() ? Int(i) : fallback; }

  // Replaces the value list.
  void Return(const ScriptValue& value) {
    instance_.ClearValues();
    instance_.AddValue(value);
  }
  void ReturnText(std::string_view joined) {
    instance_.ClearValues();
    instance_.SetValuesFromText(joined);
  }

  uint32_t Fail(BuiltinFailure code) { return interpreter_.ReportCallFailure(&instance_, code); }

  ScriptInterpreter& Interpreter() { return interpreter_; }
  ScriptRecord& Instance() { return instance_; }

 private:
  ScriptInterpreter& interpreter_;
  ScriptRecord& instance_;
};
