// The script interpreter as an engine object: the one interpreter of a
// facade, made by the engine's registration protocol (GameBase's script
// object factory), fed every ".script" resource the resource manager
// loads, its messages shown as the engine's popups (system event 88), its
// instances resumed and started by the engine events 131 and 132 at its own
// control, and its built-in functions driving the facade's engine.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/engine_object.h"
#include "script/script_host.h"
#include "script/script_interpreter.h"

class EngineScriptInterpreter : public EngineObject, private ScriptHost, public ScriptInterpreter {
 public:
  EngineScriptInterpreter();
  ~EngineScriptInterpreter() override;

  // What GameBase's script object factory makes.
  static EngineObject* Make();

  int HandleEvent(EngineEvent* event) override;
  void AttachGame(GameBase& game) override;

 private:
  void ShowPopupText(std::string_view text) override;
  void PostScriptEvent(uint32_t event_id, ScriptRecord* instance) override;
};

// Makes every facade created from now on make its interpreter.
void RegisterScriptInterpreter();
