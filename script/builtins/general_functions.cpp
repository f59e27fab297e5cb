// 等待, 红黄绿, 触发脚本, 获取当前屏幕大小, 时间戳, 播放音效.
#include "engine/core/engine_clock.h"
#include "engine/core/entity_manager.h"
#include "engine/core/game_base.h"
#include "engine/sound/sound_player.h"
#include "engine/util/program_files.h"
#include "script/builtins/builtin_call.h"
#include "script/builtins/function_tables.h"
#include "script/script_host.h"

namespace {

// The low byte of each of r, g and b.
uint32_t ColourOf(int r, int g, int b) {
  // Red lands in the lowest byte: 255, 128, 0 gives 0x0080FF. Masking wraps parts that are out of
  // range, so 256 counts as 0 and -1 as 255.
  return (static_cast<uint32_t>(r) & 0xFF) | (static_cast<uint32_t>(g) & 0xFF) << 8 |
         (static_cast<uint32_t>(b) & 0xFF) << 16;
}

}  // namespace

// Compares the name with one function after another. Argument counts are checked after the match,
// so an unknown name reaches kScriptNotHandled whatever its arguments are.
uint32_t GeneralFunctions::Call(ScriptInterpreter& interpreter, ScriptRecord& instance) {
  BuiltinCall call(interpreter, instance);
  if (call.Is("等待") || call.Is("WAIT")) {
    if (call.Count() < 1) return call.Fail(kTooFewArguments);
    // The timed action raises event 131 for this instance at the
    // interpreter's own control; the run goes on from there.
    engine_.game.AddInstantApply(call.Int(0), kScriptEventResume, &instance, engine_.self.GetOwnControlId(), 0);
    // Differs from kScriptGoOn so that the run stops here until the event arrives. The record's
    // address travels with the timed action, so the record must stay alive until then.
    return kScriptSuspended;
  }
  if (call.Is("红黄绿") || call.Is("颜色") || call.Is("RGB")) {
    if (call.Count() < 3) return call.Fail(kTooFewArguments);
    call.Return(ScriptValue::FromUnsigned(ColourOf(call.Int(0), call.Int(1), call.Int(2))));
    return kScriptGoOn;
  }
  if (call.Is("触发脚本") || call.Is("RUNSCRIPT")) {
    if (call.Count() < 1) return call.Fail(kTooFewArguments);
    std::string args;
    for (size_t i = 1; i < call.Count(); ++i) {
      // The comma depends on the position and not on the text so far, so an empty argument keeps
      // its place: a, empty, c becomes a,,c.
      if (i > 1) args += ',';
      args += call.Text(i);
    }
    const ScriptValue name = instance.values[0];
    interpreter.StartScript(name, ScriptValue::Text(args));
    return kScriptGoOn;
  }
  if (call.Is("获取当前屏幕大小")) {
    // Cleared first because the two results are appended one by one, width and then height.
    instance.ClearValues();
    instance.AddValue(ScriptValue::FromInt(engine_.self.GetViewWidth()));
    instance.AddValue(ScriptValue::FromInt(engine_.self.GetViewHeight()));
    return kScriptGoOn;
  }
  if (call.Is("时间戳")) {
    if (call.Count() < 1) return call.Fail(kTooFewArguments);
    WriteGameLog("%d:%s", static_cast<int>(EngineClock::LastNow()), call.Text(0).c_str());
    return kScriptGoOn;
  }
  if (call.Is("播放音效")) {
    if (call.Count() < 1) return call.Fail(kTooFewArguments);
    engine_.game.Entities().Sound().PlayEffectInFolder(call.Text(0).c_str());
    return kScriptGoOn;
  }
  return kScriptNotHandled;
}
