/*
 * Keeps a script's state: its shared text, the value list that carries arguments and results, its
 * local variables and its block nesting. The same type serves as the compiled script, filled by
 * Init, and as a running instance, copied from that or refilled by ReuseAs. Values pass between
 * caller and callee through TakeValues, which moves them or joins and splits them again. The
 * statement table maps variable names to slots, and where locals and globals are both searched,
 * the locals come first.
 */
#include "script/script_record.h"

#include <algorithm>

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

// Assigns field by field instead of replacing the record, so that strings and vectors can keep
// their buffers. A field added to the class has to be added here too, or a reused instance would
// carry the value of its previous run.
void ScriptRecord::ReuseAs(const ScriptRecord& compiled) {
  parallel_count = compiled.parallel_count;
  parameter_count = compiled.parameter_count;
  // Equal data pointers mean the spare last ran this same script and already shares its text.
  if (source.View().data() != compiled.source.View().data()) source = compiled.source;
  caller = compiled.caller;
  name = compiled.name;
  error_text = compiled.error_text;
  version = compiled.version;
  offset = compiled.offset;
  status = compiled.status;
  run_id = compiled.run_id;
  awaited_run_id = compiled.awaited_run_id;
  pending_type = compiled.pending_type;
  nesting = compiled.nesting;
  nesting_depth = compiled.nesting_depth;
  called_function = compiled.called_function;
  values = compiled.values;
  globals = compiled.globals;
  if (statements_ != compiled.statements_) statements_ = compiled.statements_;
  // A compiled record has no locals; each slot just stops being defined.
  for (Local& local : locals_) local.defined = false;
  if (!compiled.locals_.empty()) locals_ = compiled.locals_;
  // The cache is indexed by slot, and slots belong to one statement table; entries kept from
  // another script would answer for the wrong names.
  global_cache_.Clear();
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
  // Clamped because the field is one byte: a cast alone would turn 300 into 44.
  parameter_count = static_cast<uint8_t>(count > 255 ? 255 : count);
  return true;
}

int ScriptRecord::PushValue(const ScriptValue& v) {
  values.push_back(v);
  return 1;
}

// Returns the new length of the list, where PushValue returns 1.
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

// Values are not quoted, so one that holds a comma cannot be told from two afterwards: "a,b" and
// "c" join to a,b,c.
std::string ScriptRecord::JoinValues() const {
  std::string joined;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) joined += ',';
    joined += values[i].Text();
  }
  return joined;
}

// Appends to the list and returns its total length. The text "a, b ,,c " adds "a", "b", an empty
// value and "c " with its blank; "a," adds just "a". Commas inside quotes do not split.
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

// Appends the values of another list and leaves that list empty. If one of them does not report
// SplitsWhole, all are joined and split again, so "a,b" and "c" arrive as three values. Otherwise
// they are moved one by one, with the rules for empty items kept the same as in the split.
void ScriptRecord::TakeValues(std::vector<ScriptValue>& from) {
  if (!std::all_of(from.begin(), from.end(), [](const ScriptValue& v) { return v.SplitsWhole(); })) {
    std::string joined;
    for (size_t i = 0; i < from.size(); ++i) {
      if (i > 0) joined += ',';
      joined += from[i].Text();
    }
    from.clear();
    SetValuesFromText(joined);
    return;
  }
  // An empty last item adds nothing; an empty one before a comma stays.
  size_t count = from.size();
  if (count > 0 && from.back().IsEmptyText()) --count;
  // With nothing here and nothing to drop, the two vectors trade buffers and no value is moved
  // singly. MakeText then gives the values the text type they would have had after a split.
  if (values.empty() && count == from.size()) {
    values.swap(from);
    for (ScriptValue& v : values) v.MakeText();
    from.clear();
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    values.push_back(std::move(from[i]));
    values.back().MakeText();
  }
  from.clear();
}

void ScriptRecord::ClearVariables() {
  locals_.clear();
  global_cache_.Clear();
}

int ScriptRecord::SetVariable(std::string_view var, const ScriptValue& v) {
  SetVariable(Statements().SlotOf(var), var, v);
  return 1;
}

void ScriptRecord::MakeStatements() { statements_ = std::make_shared<StatementTable>(source); }

void ScriptRecord::GrowLocals(VariableSlot slot) {
  // Makes room for all slots the table knows at once, so that the next new variables need no
  // further resize. Resizing may move the locals, so a pointer from FindVariable must not be kept
  // across it.
  locals_.resize(std::max<size_t>(slot + 1, Statements().SlotCount()));
}

// Returns a pointer to the variable itself, or null if neither a local nor a global has the name.
// A global found once is answered from the cache, which requires that the container keeps its
// elements in place.
const ScriptValue* ScriptRecord::FindVariable(VariableSlot slot, std::string_view var) {
  if (ScriptValue* local = FindLocal(slot, var)) return local;
  if (!globals) return nullptr;
  GlobalSlotCache::Entry& e = global_cache_.At(slot);
  if (e.global) return e.global;
  // A miss is remembered as the number of globals plus one, so it lapses when a global is added: a
  // miss among 4 stores 5, and with 5 globals the test compares 6. This relies on globals not
  // being removed, since a removal and an addition would leave the size unchanged.
  if (e.miss == globals->size() + 1) return nullptr;
  auto it = globals->find(var);
  if (it == globals->end()) {
    e.miss = globals->size() + 1;
    return nullptr;
  }
  e.global = &it->second;
  return e.global;
}

bool ScriptRecord::KnownSlot(std::string_view var, VariableSlot& slot) const {
  return statements_ && statements_->FindSlot(var, slot);
}

const ScriptValue* ScriptRecord::FindLocalByName(std::string_view var) const {
  VariableSlot slot = 0;
  // A name can have a slot before locals_ has grown to it, and a reused instance still holds slots
  // marked undefined; both count as not found.
  if (!KnownSlot(var, slot) || slot >= locals_.size() || !locals_[slot].defined) return nullptr;
  return &locals_[slot].value;
}

// A token that names no variable stands for itself, which is how literals come through.
ScriptValue ScriptRecord::ResolveValue(const ScriptValue& token) const {
  if (const ScriptValue* local = FindLocalByName(token.View())) return *local;
  if (globals) {
    if (auto it = globals->find(token.View()); it != globals->end()) return it->second;
  }
  return token;
}

// Adds exactly one value for the token, without splitting at commas or looking at globals. A
// quoted token loses its quotes and is not looked up, so "x" in quotes gives the text x even when
// a local x exists. The size test keeps a lone quote mark from counting as both ends.
int ScriptRecord::ParseValueList(std::string_view token) {
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
    values.push_back(ScriptValue::Text(token.substr(1, token.size() - 2)));
  } else if (const ScriptValue* local = FindLocalByName(token)) {
    values.push_back(*local);
  } else {
    values.push_back(ScriptValue::Text(token));
  }
  return 1;
}

// The index counts from 0. When too few values were passed, the variable is left alone and
// error_text says so.
int ScriptRecord::GetParamValue(size_t i, std::string_view var) {
  if (i < values.size()) {
    SetVariable(var, values[i]);
    return 1;
  }
  error_text = ScriptValue::Text(FormatMessage("%s:GetParamValue错误,传入参数不足!", name.View()));
  return 0;
}

// nesting_depth is the number of open blocks, so the innermost one is at nesting_depth - 1. A full
// array refuses the block and leaves the depth unchanged.
int ScriptRecord::PushBlock(uint32_t block_offset) {
  if (nesting_depth < kMaxNesting) {
    nesting[nesting_depth++] = block_offset;
    return 1;
  }
  error_text = ScriptValue::Text("段落嵌套过多!");
  return 0;
}
