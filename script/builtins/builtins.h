// The built-in functions of the script language: what scripts can do to
// the engine of the facade they run in. Four tables, offered every call in
// turn (as the interpreter's function-table flags allow) before scripts:
//   general   等待/WAIT, 红黄绿/颜色/RGB, 触发脚本/RUNSCRIPT, 获取当前屏幕大小,
//             时间戳, 播放音效
//   create    创建平面, 创建图片
//   entity    操作实体, 读取实体, 绑定实体, 解除绑定, 贴图, 操作图片, 操作平面
//   resource  设置资源目录, 动态加载
// Arguments are the calling instance's value list; results replace it.
#pragma once

#include <cstdint>

class EngineObject;
class GameBase;
class ScriptInterpreter;

// What a built-in hands ScriptInterpreter::ReportCallFailure.
enum BuiltinFailure : uint32_t {
  kTooFewArguments = 1,
  kCallFailed = 10,        // entity missing or of the wrong kind, creation failed
  kInvalidArgument = 20,   // an unrecognised word
};

// The engine a set of tables drives: the facade and the interpreter's own
// engine object (whose control receives the events 131 it asks for).
struct BuiltinEngine {
  GameBase& game;
  EngineObject& self;
};

// Plugs the four tables into the interpreter.
void InstallBuiltinFunctions(ScriptInterpreter& interpreter, BuiltinEngine engine);
