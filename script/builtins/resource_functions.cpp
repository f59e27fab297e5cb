// 设置资源目录, 动态加载.
#include "engine/core/game_base.h"
#include "script/builtins/builtin_call.h"
#include "script/builtins/function_tables.h"

// Both functions work through static GameBase calls, so no engine is held here. Neither sets a
// result of its own.
uint32_t ResourceFunctions::Call(ScriptInterpreter& interpreter, ScriptRecord& instance) {
  BuiltinCall call(interpreter, instance);
  if (call.Is("设置资源目录")) {
    if (call.Count() < 1) return call.Fail(kTooFewArguments);
    GameBase::LoadResourceFile(call.Text(0));
    return kScriptGoOn;
  }
  if (call.Is("动态加载")) {
    // One name is the minimum; further names are looked up in list order.
    if (call.Count() < 1) return call.Fail(kTooFewArguments);
    // Looked up by the name the file gives; registered when missing.
    for (size_t i = 0; i < call.Count(); ++i) GameBase::FindImageResource(call.Text(i).c_str(), nullptr, 1);
    return kScriptGoOn;
  }
  return kScriptNotHandled;
}
