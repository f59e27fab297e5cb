/*
 * Gives the interpreter ownership of one table object for each of the four kinds; three carry a
 * copy of the engine references, while the resource table is built without them.
 */
#include <memory>

#include "script/builtins/builtins.h"
#include "script/builtins/function_tables.h"
#include "script/script_interpreter.h"

void InstallBuiltinFunctions(ScriptInterpreter& interpreter, BuiltinEngine engine) {
  interpreter.SetFunctionTable(ScriptFunctionTableKind::kGeneral, std::make_unique<GeneralFunctions>(engine));
  interpreter.SetFunctionTable(ScriptFunctionTableKind::kCreate, std::make_unique<CreateFunctions>(engine));
  interpreter.SetFunctionTable(ScriptFunctionTableKind::kEntity, std::make_unique<EntityFunctions>(engine));
  interpreter.SetFunctionTable(ScriptFunctionTableKind::kResource, std::make_unique<ResourceFunctions>());
}
