/*
 * Finds the called name in a table of handlers and runs that handler with the engine; the
 * two-value minimum is checked only after the name matches, so another table's short call still
 * passes through as not handled.
 */
#include <string_view>

#include "script/builtins/entity_operations.h"
#include "script/builtins/function_tables.h"

namespace {

struct EntityFunction {
  std::string_view name;
  uint32_t (*run)(BuiltinCall&, BuiltinEngine);
};

constexpr EntityFunction kEntityFunctions[] = {
    {"操作实体", OperateEntity}, {"读取实体", ReadEntity},   {"绑定实体", BindEntity},   {"解除绑定", UnbindEntity},
    {"贴图", DrawOnPlane},       {"操作图片", OperateImage}, {"操作平面", OperatePlane},
};

}  // namespace

uint32_t EntityFunctions::Call(ScriptInterpreter& interpreter, ScriptRecord& instance) {
  BuiltinCall call(interpreter, instance);
  for (const EntityFunction& f : kEntityFunctions) {
    if (!call.Is(f.name)) continue;
    if (call.Count() < 2) return call.Fail(kTooFewArguments);
    return f.run(call, engine_);
  }
  return kScriptNotHandled;
}
