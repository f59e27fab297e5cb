// The entity functions, one per file, behind EntityFunctions. Each gets a
// call whose value list holds at least two values.
#pragma once

#include <cstdint>

#include "script/builtins/builtin_call.h"
#include "script/builtins/builtins.h"

uint32_t OperateEntity(BuiltinCall& call, BuiltinEngine engine);   // 操作实体
uint32_t ReadEntity(BuiltinCall& call, BuiltinEngine engine);      // 读取实体
uint32_t BindEntity(BuiltinCall& call, BuiltinEngine engine);      // 绑定实体
uint32_t UnbindEntity(BuiltinCall& call, BuiltinEngine engine);    // 解除绑定
uint32_t DrawOnPlane(BuiltinCall& call, BuiltinEngine engine);     // 贴图
uint32_t OperateImage(BuiltinCall& call, BuiltinEngine engine);    // 操作图片
uint32_t OperatePlane(BuiltinCall& call, BuiltinEngine engine);    // 操作平面

// The key colour (magenta: none) of the images scripts draw and load.
inline constexpr uint32_t kScriptKeyColour = 0xFF00FF;
