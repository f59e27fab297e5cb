// What the engine needs of the script interpreter. The interpreter lives
// in a higher layer, implements this and registers itself with the
// resource manager, so the engine never includes it.
#pragma once

#include <cstdint>
#include <string_view>

class GameBase;

class ScriptInterpreterInterface {
 public:
  virtual ~ScriptInterpreterInterface() = default;
  // Compiles every script block of a script resource's text; the number of
  // blocks compiled, or -1 after the first error.
  virtual int32_t Compile(std::string_view source) = 0;
  // Make the built-ins that create entities, drive entities and use
  // resources callable (function-table flags 1, 2 and 4).
  virtual void EnableCreateFunctions() = 0;
  virtual void EnableEntityFunctions() = 0;
  virtual void EnableResourceFunctions() = 0;
  // The facade that made the interpreter, told before the tables are
  // enabled: the built-in functions drive its engine.
  virtual void AttachGame(GameBase&) {}
  virtual uint32_t GetLoadedScriptCount() const = 0;
  virtual uint32_t GetRunningScriptCount() const = 0;
};
