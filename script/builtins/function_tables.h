// The four tables of built-in functions (see builtins.h).
#pragma once

#include "script/builtins/builtins.h"
#include "script/script_host.h"

class GeneralFunctions : public ScriptFunctionTable {
 public:
  explicit GeneralFunctions(BuiltinEngine engine) : engine_(engine) {}
  uint32_t Call(ScriptInterpreter& interpreter, ScriptRecord& instance) override;

 private:
  BuiltinEngine engine_;
};

class CreateFunctions : public ScriptFunctionTable {
 public:
  explicit CreateFunctions(BuiltinEngine engine) : engine_(engine) {}
  uint32_t Call(ScriptInterpreter& interpreter, ScriptRecord& instance) override;

 private:
  BuiltinEngine engine_;
};

class EntityFunctions : public ScriptFunctionTable {
 public:
  explicit EntityFunctions(BuiltinEngine engine) : engine_(engine) {}
  uint32_t Call(ScriptInterpreter& interpreter, ScriptRecord& instance) override;

 private:
  BuiltinEngine engine_;
};

class ResourceFunctions : public ScriptFunctionTable {
 public:
  uint32_t Call(ScriptInterpreter& interpreter, ScriptRecord& instance) override;
};
