/*
 * Joins the script interpreter to the engine's object and event system. The factory registered
 * with GameBase creates the object, and AttachGame then installs the built-in tables, which
 * scripts need before they can drive the engine. Script events go out through PostScriptEvent and
 * are taken in by HandleEvent, which reads the instance from the event's parameter. On destruction
 * the object withdraws from the resource manager, but only if it is the one registered there.
 */
#include "script/engine_interpreter.h"

#include <cstring>

#include "engine/core/engine_event.h"
#include "engine/core/game_base.h"
#include "engine/resource/resource_manager.h"
#include "script/builtins/builtins.h"

namespace {

// Must be delete[], to match the new char[] in ShowPopupText.
void FreePopupText(void* text) { delete[] static_cast<char*>(text); }

}  // namespace

// ScriptHost is an earlier base than ScriptInterpreter, so it is already constructed when the
// reference is passed.
EngineScriptInterpreter::EngineScriptInterpreter() : ScriptInterpreter(static_cast<ScriptHost&>(*this)) {}

EngineScriptInterpreter::~EngineScriptInterpreter() {
  // The resource manager outlives the facade: it must not compile into a
  // freed interpreter.
  ResourceManager& resources = ResourceManager::GetInstance();
  if (resources.GetScriptInterpreter() == static_cast<ScriptInterpreterInterface*>(this)) {
    resources.SetScriptInterpreter(nullptr);
  }
}

EngineObject* EngineScriptInterpreter::Make() { return new EngineScriptInterpreter(); }

void EngineScriptInterpreter::AttachGame(GameBase& game) { InstallBuiltinFunctions(*this, BuiltinEngine{game, *this}); }

int EngineScriptInterpreter::HandleEvent(EngineEvent* event) {
  if (!event) return 1;
  // The instance is not the engine's to free: 0 for the two script events.
  return static_cast<int>(HandleScriptEvent(event->id, static_cast<ScriptRecord*>(event->param)));
}

void EngineScriptInterpreter::ShowPopupText(std::string_view text) {
  // Copied because the viewed text may be gone when the event is handled; the extra byte holds the
  // terminator, which a view need not have.
  auto* copy = new char[text.size() + 1];
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  PostEvent(engine_event::kPopupText, copy, 0, 0, FreePopupText);
}

void EngineScriptInterpreter::PostScriptEvent(uint32_t event_id, ScriptRecord* instance) {
  PostEvent(event_id, instance, GetOwnControlId(), 1);
}

void RegisterScriptInterpreter() { GameBase::SetScriptObjectFactory(&EngineScriptInterpreter::Make); }
