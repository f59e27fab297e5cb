// Runs fuzzed scripts that call the built-in functions on the entities of a
// headless scene, with waits resumed by engine frames: nothing may crash,
// leak or run without end.
//
// Bytes below 0xE0 pass through; a byte of 0xE0 or above takes the next
// byte to pick a word (keyword, built-in name or one of their words), so
// that short inputs reach deep into the built-ins.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine_clock.h"
#include "engine/core/game_base.h"
#include "engine/resource/resource_manager.h"
#include "script/builtins/function_tables.h"
#include "script/script.h"
#include "tests/engine/support/headless_host.h"

namespace {

// Literals are in the build's execution character set, as the
// interpreter's own words are.
constexpr std::string_view kWords[] = {
    "脚本开始", "脚本结束", "如果", "否则", "当", "从", "跳出", "标记", "跳转", "返回", "传出", "函数", "并行",
    "等待", "颜色", "触发脚本", "获取当前屏幕大小", "时间戳", "创建平面", "创建图片", "操作实体", "读取实体",
    "绑定实体", "解除绑定", "贴图", "操作图片", "操作平面", "设置资源目录", "动态加载", "坐标", "位移", "显示",
    "隐藏", "半透明", "图层", "图层升降", "角度", "旋转", "绕点旋转", "宽高", "放缩", "删除", "左边", "下边",
    "宽度", "老爸", "类型", "儿子", "位置", "全部", "标准", "记忆显示", "切帧", "跳帧", "载入", "背景色",
    "播放", "时间", "帧数", "轮数", "底色", "边界色", "文字", "块", "f", "g",
};
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];

uint32_t g_now = 1000;
uint32_t FuzzClock() { return g_now; }

// Planes beyond this side are refused, so a loop of creations cannot
// exhaust the fuzzer's memory.
class BoundedCreate : public CreateFunctions {
 public:
  using CreateFunctions::CreateFunctions;
  uint32_t Call(ScriptInterpreter& interpreter, ScriptRecord& instance) override {
    if (instance.GetValueCount() >= 2 && (instance.GetValue(0).AsInt() > 64 || instance.GetValue(1).AsInt() > 64)) {
      return interpreter.ReportCallFailure(&instance, kCallFailed);
    }
    return CreateFunctions::Call(interpreter, instance);
  }
};

std::string ScriptOf(const uint8_t* data, size_t size) {
  std::string text = "脚本开始 f(a, b); ";
  for (size_t i = 0; i < size; ++i) {
    if (data[i] >= 0xE0 && i + 1 < size) {
      text += kWords[data[++i] % kWordCount];
      text += ' ';
    } else {
      text += static_cast<char>(data[i]);
    }
  }
  text += " 脚本结束; 脚本开始 g(n); 等待(n); 传出 n; 脚本结束;";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  static const bool once = [] {
    EngineClock::SetSource(FuzzClock);
    ResourceManager::Hooks hooks;
    hooks.showMessage = [](const std::string&) {};
    hooks.endProcess = [](int) {};
    hooks.quitApplication = [] {};
    ResourceManager::GetInstance().SetHooks(hooks);
    ImageRecord image = enginetest::SolidImage(4, 4, 0xFFFF0000, 0, 2);
    ResourceManager::GetInstance().AddImage("块", std::move(image));
    GameBase::SetScriptObjectFactory(&EngineScriptInterpreter::Make);
    return true;
  }();
  (void)once;

  enginetest::HeadlessHost host;
  GameBase scene;
  if (!host.Attach(scene)) return 0;
  host.InitScreen(64, 48);
  host.Start();
  auto* interpreter = dynamic_cast<EngineScriptInterpreter*>(ResourceManager::GetInstance().GetScriptInterpreter());
  if (!interpreter) return 0;
  interpreter->SetFunctionTable(ScriptFunctionTableKind::kCreate,
                                std::make_unique<BoundedCreate>(BuiltinEngine{scene, *interpreter}));
  interpreter->SetStatementLimit(5000);
  // Entities for the scripts' ids to find: a plane and an image.
  scene.CreatePlaneEntity(4, 10, 10, 16, 16, 0xFF00FF, 0);
  scene.CreateImageEntityEx(4, 30, 30, GameBase::GetImageFrameByName("块", 0), 0, 0xFF00FF);

  if (interpreter->Compile(ScriptOf(data, size)) > 0) {
    interpreter->StartScript(ScriptValue::Text("f"), ScriptValue::Text("1,2"));
    // Frames resume what waits; a wait longer than they last stays pending.
    for (int i = 0; i < 20; ++i) {
      g_now += 50;
      host.Tick();
    }
  }
  return 0;
}
