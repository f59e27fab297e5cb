// A facade on the headless host whose script interpreter is the engine
// object, with the built-in functions driving its entities. Scripts hand
// values out with 记录(values...) (an extension function of the test
// interpreter); popups (system event 88) are kept by the scene.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/entity_manager.h"
#include "engine/core/game_base.h"
#include "engine/resource/resource_manager.h"
#include "engine/support/headless_host.h"
#include "script/script.h"

namespace scripttest {

class RecordingInterpreter : public EngineScriptInterpreter {
 public:
  static EngineObject* Make() { return new RecordingInterpreter(); }
  uint32_t CallExtensionFunction(ScriptRecord* instance) override {
    if (!instance->called_function.EqualsText("记录")) return kScriptNotHandled;
    records.push_back(instance->JoinValues());
    return kScriptGoOn;
  }
  std::vector<std::string> records;
};

class PopupScene : public GameBase {
 public:
  // Every popup text ends in the message box; the box itself is not needed.
  void ShowMessageBox(PopupTextBlock* block) override { popups.emplace_back(block->text); }
  std::vector<std::string> popups;
};

class BuiltinFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GameBase::SetScriptObjectFactory(&RecordingInterpreter::Make);
    ASSERT_EQ(host.Attach(scene), 1);
    host.InitScreen(200, 150);
    host.Start();
    interpreter = dynamic_cast<RecordingInterpreter*>(ResourceManager::GetInstance().GetScriptInterpreter());
    ASSERT_NE(interpreter, nullptr);
  }
  void TearDown() override { GameBase::SetScriptObjectFactory(nullptr); }

  int Compile(std::string_view text) { return interpreter->Compile(text); }
  uint32_t Start(std::string_view name, std::string_view args = {}) {
    return interpreter->StartScript(ScriptValue::Text(name), ScriptValue::Text(args));
  }
  // Compiles one script 测试 of the body, runs it and lets the engine
  // handle what it posted.
  uint32_t Run(std::string_view body) {
    std::string text = "脚本开始 测试(id, id2);\n" + std::string(body) + "\n脚本结束;";
    if (Compile(text) != 1) return 0;
    uint32_t result = Start("测试", args);
    host.Tick();
    return result;
  }
  // Engine frames of the fake clock, with the events they raise handled.
  void Frames(int count, uint32_t ms = 30) {
    for (int i = 0; i < count; ++i) host.Frame(clock, ms);
  }
  const std::vector<std::string>& Records() const { return interpreter->records; }
  const std::vector<std::string>& Popups() const { return scene.popups; }
  EntityManager& M() { return scene.Entities(); }
  Entity* EntityOf(const std::string& id) { return M().GetEntity(static_cast<uint32_t>(std::stoul(id))); }

  // The arguments Run starts 测试 with (its parameters id and id2).
  std::string args = "0,0";
  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  PopupScene scene;
  RecordingInterpreter* interpreter = nullptr;
};

// The message of a failed built-in call.
inline std::string CallFailure(std::string_view script, std::string_view function, std::string_view tail) {
  return "<color=255>脚本<rgb=0,0,255;>" + std::string(script) + "<rgb=255,255,255>调用函数<rgb=0,255,0>" +
         std::string(function) + "<rgb=255,255,255>" + std::string(tail);
}
inline std::string CallFailure(std::string_view function, std::string_view tail) {
  return CallFailure("测试", function, tail);
}

}  // namespace scripttest
