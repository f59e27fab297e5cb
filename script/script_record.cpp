#include "script/script_record.h"

#include "script/text_readers.h"

bool ScriptRecord::Init(const ScriptValue& rewritten) {
  if (Length() > 0) Reset();
  // Made here so that the compiled script and all its instances share the
  // text and its decoding: an instance copies pointers, not the text.
  source = SharedText(rewritten.View());
  statements_ = std::make_shared<StatementTable>(source);
  version = 1.0;
  offset = 0;
  status = 0;
  return ParseHeader();
}

void ScriptRecord::Reset() {
  values.clear();
  ClearVariables();
  statements_.reset();
  version = 0;
  offset = 0;
  called_function.ClearType();
  source = SharedText();
}

bool ScriptRecord::ParseHeader() {
  std::string_view text = Text();
  size_t start = text.find("脚本开始");
  if (start == std::string_view::npos) {
    error_text = ScriptValue::Text("脚本名为空!");
    return false;
  }
  start += std::string_view("脚本开始").size();
  TextRead read = ReadFunctionName(text.substr(start));
  if (read.value.Type() == ScriptValue::kNone) {
    error_text = ScriptValue::Text("脚本名为空!");
    return false;
  }
  name = read.value;
  size_t after_name = start + read.consumed;
  size_t open = text.find('(', after_name);
  if (open == std::string_view::npos) return false;
  size_t close = text.find(')', open);
  if (close == std::string_view::npos) return false;
  int count = CountParameters(text.substr(open + 1, close - open - 1));
  parameter_count = static_cast<uint8_t>(count > 255 ? 255 : count);
  return true;
}

int ScriptRecord::PushValue(const ScriptValue& v) {
  values.push_back(v);
  return 1;
}

int ScriptRecord::AddValue(const ScriptValue& v) {
  values.push_back(v);
  return static_cast<int>(values.size());
}

ScriptValue ScriptRecord::PopValue() {
  if (values.empty()) return ScriptValue();
  ScriptValue last = std::move(values.back());
  values.pop_back();
  return last;
}

ScriptValue ScriptRecord::GetValue(size_t i) const {
  if (i >= values.size()) return ScriptValue();
  return values[i];
}

std::string ScriptRecord::JoinValues() const {
  std::string joined;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) joined += ',';
    joined += values[i].Text();
  }
  return joined;
}

int ScriptRecord::SetValuesFromText(std::string_view text) {
  if (text.empty()) return static_cast<int>(values.size());
  size_t i = 0;
  while (true) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t comma = FindOutsideQuotes(text, ',', i);
    if (comma >= text.size()) {
      // The last item keeps its trailing blanks; an empty one adds nothing.
      if (i < text.size()) values.push_back(ScriptValue::Text(text.substr(i)));
      break;
    }
    size_t end = comma;
    while (end > i && text[end - 1] == ' ') --end;
    values.push_back(ScriptValue::Text(text.substr(i, end - i)));
    i = comma + 1;
  }
  return static_cast<int>(values.size());
}

void ScriptRecord::ClearVariables() {
  locals.clear();
  slot_cache_.Clear();
  ++locals_generation_;
}

int ScriptRecord::SetVariable(std::string_view var, const ScriptValue& v) {
  auto it = locals.find(var);
  if (it == locals.end()) {
    locals.emplace(std::string(var), v);
    ++locals_generation_;
  } else {
    it->second = v;
  }
  return 1;
}

StatementTable& ScriptRecord::Statements() {
  if (!statements_) statements_ = std::make_shared<StatementTable>(source);
  return *statements_;
}

ScriptValue* ScriptRecord::FindLocal(VariableSlot slot, std::string_view var) {
  VariableSlotCache::Entry& e = slot_cache_.At(slot);
  if (e.local) return e.local;
  if (e.local_miss == locals_generation_ + 1) return nullptr;
  auto it = locals.find(var);
  if (it == locals.end()) {
    e.local_miss = locals_generation_ + 1;
    return nullptr;
  }
  e.local = &it->second;
  return e.local;
}

const ScriptValue* ScriptRecord::FindVariable(VariableSlot slot, std::string_view var) {
  if (ScriptValue* local = FindLocal(slot, var)) return local;
  if (!globals) return nullptr;
  VariableSlotCache::Entry& e = slot_cache_.At(slot);
  if (e.global) return e.global;
  if (e.global_miss == globals->size() + 1) return nullptr;
  auto it = globals->find(var);
  if (it == globals->end()) {
    e.global_miss = globals->size() + 1;
    return nullptr;
  }
  e.global = &it->second;
  return e.global;
}

void ScriptRecord::SetVariable(VariableSlot slot, std::string_view var, const ScriptValue& v) {
  if (ScriptValue* local = FindLocal(slot, var)) {
    *local = v;
    return;
  }
  SetVariable(var, v);
}

ScriptValue ScriptRecord::ResolveValue(const ScriptValue& token) const {
  if (auto it = locals.find(token.View()); it != locals.end()) return it->second;
  if (globals) {
    if (auto it = globals->find(token.View()); it != globals->end()) return it->second;
  }
  return token;
}

int ScriptRecord::ParseValueList(std::string_view token) {
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
    values.push_back(ScriptValue::Text(token.substr(1, token.size() - 2)));
  } else if (auto it = locals.find(token); it != locals.end()) {
    values.push_back(it->second);
  } else {
    values.push_back(ScriptValue::Text(token));
  }
  return 1;
}

int ScriptRecord::GetParamValue(size_t i, std::string_view var) {
  if (i < values.size()) {
    SetVariable(var, values[i]);
    return 1;
  }
  error_text = ScriptValue::Text(FormatMessage("%s:GetParamValue错误,传入参数不足!", name.View()));
  return 0;
}

int ScriptRecord::PushBlock(uint32_t block_offset) {
  if (nesting_depth < kMaxNesting) {
    nesting[nesting_depth++] = block_offset;
    return 1;
  }
  error_text = ScriptValue::Text("段落嵌套过多!");
  return 0;
}
