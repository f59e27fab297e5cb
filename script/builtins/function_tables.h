// The four tables of built-in functions (see builtins.h).
#pragma once

#include "script/builtins/builtins.h"
#include "script/script_host.h"

// A table that drives the facade's engine.
class EngineFunctionTable : public ScriptFunctionTable {
 public:
  explicit EngineFunctionTable(BuiltinEngine engine) : engine_(engine) {}

 protected:
  // Holds references, so the facade and the interpreter's engine object have to outlive the table.
  BuiltinEngine engine_;
};

class GeneralFunctions : public EngineFunctionTable {
 public:
  using EngineFunctionTable::EngineFunctionTable;
  uint32_t Call(ScriptInterpreter& interpreter, ScriptRecord& instance) override;
};

class CreateFunctions : public EngineFunctionTable {
 public:
  using EngineFunctionTable::EngineFunctionTable;
  uint32_t Call(ScriptInterpreter& interpreter, ScriptRecord& instance) override;
};

// Call only finds the handler; the handlers are free functions that receive engine_ by value,
// which copies just the two references.
class EntityFunctions : public EngineFunctionTable {
 public:
  using EngineFunctionTable::EngineFunctionTable;
  uint32_t Call(ScriptInterpreter& interpreter, ScriptRecord& instance) override;
};

// Derives straight from ScriptFunctionTable: its functions reach GameBase through static calls and
// need no engine.
class ResourceFunctions : public ScriptFunctionTable {
 public:
  uint32_t Call(ScriptInterpreter& interpreter, ScriptRecord& instance) override;
};
