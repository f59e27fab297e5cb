// A stand-in engine for the interpreter's tests: it keeps the popups, queues
// the events the interpreter posts and delivers them on Pump(); a small
// function table lets scripts hand values out (记录) and wait (等待).
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/script.h"

class TestHost : public ScriptHost {
 public:
  void ShowPopupText(std::string_view text) override { popups.emplace_back(text); }
  void PostScriptEvent(uint32_t event_id, ScriptRecord* instance) override { events.emplace_back(event_id, instance); }

  std::vector<std::string> popups;
  std::deque<std::pair<uint32_t, ScriptRecord*>> events;
};

// 记录(values...): appends the argument texts, joined by ",", to `records`.
// 类型(values...): appends their type codes the same way.
// 等待(ms): queues the resume event, as the engine's timed action would.
class TestFunctions : public ScriptFunctionTable {
 public:
  explicit TestFunctions(TestHost& host) : host_(host) {}
  uint32_t Call(ScriptInterpreter& interpreter, ScriptRecord& instance) override {
    if (instance.called_function.EqualsText("记录")) {
      records.push_back(instance.JoinValues());
      return kScriptGoOn;
    }
    if (instance.called_function.EqualsText("类型")) {
      std::string types;
      for (const ScriptValue& v : instance.values) types += (types.empty() ? "" : ",") + std::to_string(v.Type());
      records.push_back(types);
      return kScriptGoOn;
    }
    if (instance.called_function.EqualsText("等待")) {
      if (instance.GetValueCount() < 1) return interpreter.ReportCallFailure(&instance, 1);
      host_.events.emplace_back(kScriptEventResume, &instance);
      return kScriptSuspended;
    }
    return kScriptNotHandled;
  }
  std::vector<std::string> records;

 private:
  TestHost& host_;
};

class ScriptFixture {
 public:
  ScriptFixture() {
    auto table = std::make_unique<TestFunctions>(host);
    functions = table.get();
    interpreter.SetFunctionTable(ScriptFunctionTableKind::kGeneral, std::move(table));
  }
  int Compile(std::string_view text) { return interpreter.Compile(ScriptValue::Text(text)); }
  uint32_t Start(std::string_view name, std::string_view args = {}) {
    return interpreter.StartScript(ScriptValue::Text(name), ScriptValue::Text(args));
  }
  // Delivers queued events until none is left (or a bound is reached).
  void Pump(int max_events = 1000) {
    while (!host.events.empty() && max_events-- > 0) {
      auto [id, instance] = host.events.front();
      host.events.pop_front();
      interpreter.HandleScriptEvent(id, instance);
    }
  }
  const std::vector<std::string>& Records() const { return functions->records; }

  TestHost host;
  ScriptInterpreter interpreter{host};
  TestFunctions* functions = nullptr;
};

// A rewritten text as "stmt; stmt; ...": indents and line ends removed.
inline std::string Flatten(std::string_view rewritten) {
  std::string out;
  size_t i = 0;
  while (i < rewritten.size()) {
    size_t end = rewritten.find("\r\n", i);
    if (end == std::string_view::npos) end = rewritten.size();
    std::string_view line = rewritten.substr(i, end - i);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (!line.empty()) {
      if (!out.empty()) out += ' ';
      out += line;
    }
    i = end + 2;
  }
  return out;
}
