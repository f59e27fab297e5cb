// Compiles fuzzed script text and runs what compiled, with bounded work:
// nothing may crash, overrun or run without end.
//
// The interpreter's keywords are in the build's execution character set
// (GBK in the product build, UTF-8 in the fuzz build), so the keyword table
// below is kept as bytes in both encodings and the one matching the build
// is chosen; bytes 0xE0 and above of the input pick a keyword from it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "script/script.h"

namespace {

// sizeof of a one-character literal tells the encoding: 2 bytes + NUL in
// GBK, 3 bytes + NUL in UTF-8.
constexpr bool kUtf8Build = sizeof("\u811a") == 4;

struct Keyword {
  const char* gbk;
  const char* utf8;
};

// 脚本开始 脚本结束 如果 否则 或者 当 从 跳出 标记 跳转 匹配 匹配完毕 返回 变量
// 全局变量 传入 传出 函数 运算 并行 整数 小数 字符 句柄 默认类型 解释器 缓存0
const Keyword kKeywords[] = {
    {"\xBD\xC5\xB1\xBE\xBF\xAA\xCA\xBC", "\xE8\x84\x9A\xE6\x9C\xAC\xE5\xBC\x80\xE5\xA7\x8B"},
    {"\xBD\xC5\xB1\xBE\xBD\xE1\xCA\xF8", "\xE8\x84\x9A\xE6\x9C\xAC\xE7\xBB\x93\xE6\x9D\x9F"},
    {"\xC8\xE7\xB9\xFB", "\xE5\xA6\x82\xE6\x9E\x9C"},
    {"\xB7\xF1\xD4\xF2", "\xE5\x90\xA6\xE5\x88\x99"},
    {"\xBB\xF2\xD5\xDF", "\xE6\x88\x96\xE8\x80\x85"},
    {"\xB5\xB1", "\xE5\xBD\x93"},
    {"\xB4\xD3", "\xE4\xBB\x8E"},
    {"\xCC\xF8\xB3\xF6", "\xE8\xB7\xB3\xE5\x87\xBA"},
    {"\xB1\xEA\xBC\xC7", "\xE6\xA0\x87\xE8\xAE\xB0"},
    {"\xCC\xF8\xD7\xAA", "\xE8\xB7\xB3\xE8\xBD\xAC"},
    {"\xC6\xA5\xC5\xE4", "\xE5\x8C\xB9\xE9\x85\x8D"},
    {"\xC6\xA5\xC5\xE4\xCD\xEA\xB1\xCF", "\xE5\x8C\xB9\xE9\x85\x8D\xE5\xAE\x8C\xE6\xAF\x95"},
    {"\xB7\xB5\xBB\xD8", "\xE8\xBF\x94\xE5\x9B\x9E"},
    {"\xB1\xE4\xC1\xBF", "\xE5\x8F\x98\xE9\x87\x8F"},
    {"\xC8\xAB\xBE\xD6\xB1\xE4\xC1\xBF", "\xE5\x85\xA8\xE5\xB1\x80\xE5\x8F\x98\xE9\x87\x8F"},
    {"\xB4\xAB\xC8\xEB", "\xE4\xBC\xA0\xE5\x85\xA5"},
    {"\xB4\xAB\xB3\xF6", "\xE4\xBC\xA0\xE5\x87\xBA"},
    {"\xBA\xAF\xCA\xFD", "\xE5\x87\xBD\xE6\x95\xB0"},
    {"\xD4\xCB\xCB\xE3", "\xE8\xBF\x90\xE7\xAE\x97"},
    {"\xB2\xA2\xD0\xD0", "\xE5\xB9\xB6\xE8\xA1\x8C"},
    {"\xD5\xFB\xCA\xFD", "\xE6\x95\xB4\xE6\x95\xB0"},
    {"\xD0\xA1\xCA\xFD", "\xE5\xB0\x8F\xE6\x95\xB0"},
    {"\xD7\xD6\xB7\xFB", "\xE5\xAD\x97\xE7\xAC\xA6"},
    {"\xBE\xE4\xB1\xFA", "\xE5\x8F\xA5\xE6\x9F\x84"},
    {"\xC4\xAC\xC8\xCF\xC0\xE0\xD0\xCD", "\xE9\xBB\x98\xE8\xAE\xA4\xE7\xB1\xBB\xE5\x9E\x8B"},
    {"\xBD\xE2\xCA\xCD\xC6\xF7", "\xE8\xA7\xA3\xE9\x87\x8A\xE5\x99\xA8"},
    {"\xBB\xBA\xB4\xE6" "0", "\xE7\xBC\x93\xE5\xAD\x98" "0"},
};
constexpr size_t kKeywordCount = sizeof kKeywords / sizeof kKeywords[0];

std::string_view KeywordText(size_t i) { return kUtf8Build ? kKeywords[i].utf8 : kKeywords[i].gbk; }

class QueueHost : public ScriptHost {
 public:
  void ShowPopupText(std::string_view) override {}
  void PostScriptEvent(uint32_t id, ScriptRecord* instance) override { events.emplace_back(id, instance); }
  std::deque<std::pair<uint32_t, ScriptRecord*>> events;
};

// 等待 of the fuzzed scripts: resumes at once on the next event.
class WaitTable : public ScriptFunctionTable {
 public:
  explicit WaitTable(QueueHost& host) : host_(host) {}
  uint32_t Call(ScriptInterpreter&, ScriptRecord& instance) override {
    // "等待" / "wait" spelled in neither encoding's keyword table: any
    // name starting with 'w' waits.
    if (instance.called_function.Length() == 0 || instance.called_function.CharAt(0) != 'w') {
      return kScriptNotHandled;
    }
    host_.events.emplace_back(kScriptEventResume, &instance);
    return kScriptSuspended;
  }

 private:
  QueueHost& host_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string text;
  text += KeywordText(0);
  text += " f(a, b);";
  for (size_t i = 0; i < size; ++i) {
    if (data[i] >= 0xE0) {
      text += KeywordText((data[i] - 0xE0u) % kKeywordCount);
      text += ' ';
    } else {
      text += static_cast<char>(data[i]);
    }
  }
  text += ' ';
  text += KeywordText(1);
  text += ';';

  QueueHost host;
  ScriptInterpreter interpreter(host);
  interpreter.SetStatementLimit(20000);
  interpreter.SetFunctionTable(ScriptFunctionTableKind::kGeneral, std::make_unique<WaitTable>(host));
  if (interpreter.Compile(ScriptValue::Text(text)) <= 0) return 0;
  interpreter.StartScript(ScriptValue::Text("f"), ScriptValue::Text("1,x"));
  for (int i = 0; i < 200 && !host.events.empty(); ++i) {
    auto [id, instance] = host.events.front();
    host.events.pop_front();
    interpreter.HandleScriptEvent(id, instance);
  }
  return 0;
}
