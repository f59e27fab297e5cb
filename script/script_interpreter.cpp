/*
 * Turns a resource text into named scripts and offers calls to the plugged-in function tables.
 * Compile works block by block: it cuts one out, strips comments, rewrites it into flat
 * statements, parses the header into a ScriptRecord and stores that in scripts_, from which
 * instances are later copied. Errors from compiling and from calls go through ReportError to the
 * host's popup. A table must be plugged in before a call can reach it, and the create, entity and
 * resource tables must also be enabled by their flags.
 */
#include "script/script_interpreter.h"

#include "script/script_blocks.h"
#include "script/text_readers.h"

ScriptInterpreter::ScriptInterpreter(ScriptHost& host) : host_(host) {}

ScriptInterpreter::~ScriptInterpreter() = default;

int ScriptInterpreter::Compile(const ScriptValue& source, unsigned /*reserved*/) {
  // The resource text is a C string: it ends at its first zero byte.
  std::string_view text = source.View();
  text = text.substr(0, text.find('\0'));
  size_t position = 0;
  int blocks = 0;
  std::string_view block;
  while (true) {
    BlockSearch found = ExtractScriptBlock(text, position, block);
    if (found == BlockSearch::kNone) break;
    if (found == BlockSearch::kEndBeforeStart) {
      ReportError(ScriptValue::Text("脚本结束之前缺少脚本开始!"));
      return -1;
    }
    ++blocks;
    ScriptValue rewritten = RewriteScript(ScriptValue::Text(StripComments(block)));
    // Blocks stored before the failing one stay in scripts_; a result of -1 does not undo them.
    if (rewritten.Type() == ScriptValue::kNone) return -1;
    // Every record gets the same globals_ pointer, and its instances copy it, which is how scripts
    // share global variables.
    ScriptRecord record(&globals_);
    if (!record.Init(rewritten)) {
      ReportError(record.error_text);
      return -1;
    }
    // The first script compiled under a name stays.
    scripts_.try_emplace(record.name.Text(), record);
  }
  // Counts blocks, not stored names: two blocks with the same name give 2 but add one entry.
  return blocks;
}

const ScriptRecord* ScriptInterpreter::FindScript(std::string_view name) const {
  auto it = scripts_.find(name);
  return it == scripts_.end() ? nullptr : &it->second;
}

void ScriptInterpreter::SetFunctionTable(ScriptFunctionTableKind kind,
                                         std::unique_ptr<ScriptFunctionTable> table) {
  tables_[static_cast<size_t>(kind)] = std::move(table);
}

void ScriptInterpreter::ReportError(const ScriptValue& text) {
  // A failed caller's own error text is usually empty: nothing to show.
  if (text.Length() == 0) return;
  host_.ShowPopupText(text.View());
}

// Returns kScriptError whatever the code, so a table can return this call's result directly. An
// unlisted code leaves the message empty and shows no popup.
uint32_t ScriptInterpreter::ReportCallFailure(ScriptRecord* instance, uint32_t code) {
  std::string_view script = instance->name.View();
  std::string_view function = instance->called_function.View();
  std::string message;
  switch (code) {
    case 1:
      message = FormatMessage(
          "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>参数不足!",
          script, function);
      break;
    case 10:
      message = FormatMessage(
          "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>失败!",
          script, function);
      break;
    case 20:
      message = FormatMessage(
          "<color=255>脚本<rgb=0,0,255;>%s<rgb=255,255,255>调用函数<rgb=0,255,0>%s<rgb=255,255,255>失败,参数不合法!",
          script, function);
      break;
    case 30:
      message = FormatMessage("<color=255>调用脚本<rgb=0,0,255;>%s<rgb=255,255,255>失败,串行调用被打断!", script);
      break;
    default:
      break;
  }
  ReportError(ScriptValue::Text(message));
  return kScriptError;
}

uint32_t ScriptInterpreter::CallBuiltinFunction(ScriptRecord* instance) {
  // Indexed in the order of ScriptFunctionTableKind, so the two must change together. The 0 marks
  // the general table, which needs no flag.
  static constexpr uint32_t kTableFlag[] = {0, kCreateFunctions, kEntityFunctions, kResourceFunctions};
  for (size_t i = 0; i < tables_.size(); ++i) {
    if (!tables_[i]) continue;
    if (kTableFlag[i] != 0 && (function_flags_ & kTableFlag[i]) == 0) continue;
    uint32_t result = tables_[i]->Call(*this, *instance);
    if (result != kScriptNotHandled) return result;
  }
  return kScriptNotHandled;
}

uint32_t ScriptInterpreter::CallExtensionFunction(ScriptRecord* /*instance*/) { return kScriptNotHandled; }
