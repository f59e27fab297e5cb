// The seams between the language core and the engine it runs in.
//
// ScriptHost is what the interpreter needs of the engine: a popup for its
// messages and a queued event for its own control. The engine object
// (EngineScriptInterpreter) is its own host; tests supply one.
//
// ScriptFunctionTable is one table of built-in functions (general, create,
// entity, resource). The engine build plugs its tables in; the interpreter
// offers every call to them before it looks for a script of that name.
#pragma once

#include <cstdint>
#include <string_view>

class ScriptInterpreter;
class ScriptRecord;

// Engine event ids the interpreter uses.
inline constexpr uint32_t kScriptEventPopupText = 88;
inline constexpr uint32_t kScriptEventResume = 131;         // a wait has run out
inline constexpr uint32_t kScriptEventStartParallel = 132;  // start a parallel instance

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // Shows a message as the engine's popup (system event 88); the text may
  // hold the engine's rich-text tags.
  virtual void ShowPopupText(std::string_view text) = 0;
  // Queues an event for the interpreter's own control; the engine hands it
  // back, on its next event processing, to ScriptInterpreter::HandleScriptEvent.
  virtual void PostScriptEvent(uint32_t event_id, ScriptRecord* instance) = 0;
};

enum class ScriptFunctionTableKind { kGeneral, kCreate, kEntity, kResource };

class ScriptFunctionTable {
 public:
  virtual ~ScriptFunctionTable() = default;
  // Carries out the instance's called function when this table knows the
  // name: arguments are the instance's value list, results replace it.
  // Returns 10500 (done), 11000 (the instance waits for an event 131),
  // interpreter.ReportCallFailure(...) on failure, or 15000 for a name the
  // table does not know.
  virtual uint32_t Call(ScriptInterpreter& interpreter, ScriptRecord& instance) = 0;
};
