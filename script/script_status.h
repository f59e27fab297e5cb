// Status and result codes of script statements, runs and calls.
#pragma once

#include <cstdint>

enum ScriptStatus : uint32_t {
  kScriptEnded = 10000,
  kScriptGoOn = 10500,
  kScriptSuspended = 11000,
  kScriptCallWanted = 12000,
  kScriptError = 13000,
  kScriptReserved = 14000,  // produced by nothing; passed on when met
  kScriptNotHandled = 15000,
};

// Pending type words: how 运算 types its two operands.
enum ScriptPendingType : uint32_t {
  kPendingDefault = 0,  // 默认类型: detected from each text
  kPendingInteger = 1,  // 整数
  kPendingHandle = 2,   // 句柄
  kPendingDecimal = 3,  // 小数
  kPendingText = 4,     // 字符
};
