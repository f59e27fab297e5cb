// The engine's script interpreter: a statement language with Chinese
// keywords, compiled from ".script" resources and run as instances.
//
//   ScriptValue        the one value type (GBK text + type code)
//   ScriptRecord       a compiled script, and a running instance of one
//   ScriptInterpreter  Compile, StartScript, the run loop and calls
//
// In the engine, EngineScriptInterpreter (engine_interpreter.h) is the
// interpreter as an engine object, with the built-in functions of
// script/builtins driving the facade. The seams, for it and for tests:
//   - Compile(text), Enable*Functions(), GetLoadedScriptCount(),
//     GetRunningScriptCount(): what the resource manager and the system
//     overlay call.
//   - ScriptHost: popups for messages (engine event 88) and queued events
//     for the interpreter's own control (132 starts a parallel instance; the
//     wait built-in's timed action raises 131). The engine hands both back
//     through HandleScriptEvent.
//   - ScriptFunctionTable: the general, create, entity and resource
//     built-in tables, plugged in with SetFunctionTable; each call is
//     offered to them (as the function-table flags allow) before scripts.
//   - CallExtensionFunction: a virtual hook for functions beyond the tables.
#pragma once

#include "script/engine_interpreter.h"
#include "script/script_host.h"
#include "script/script_interpreter.h"
#include "script/script_record.h"
#include "script/script_status.h"
#include "script/script_value.h"
