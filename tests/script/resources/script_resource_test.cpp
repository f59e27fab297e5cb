// The interpreter behind the resource manager: a ".script" file registered
// for loading is compiled into the interpreter, and a broken one is a
// failed load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/resource/resource_manager.h"
#include "script/script_test_support.h"

namespace {

// Writes script files into a fresh folder, loads them through a ResourceManager wired to a
// ScriptInterpreter, and checks what each side reports. mkdtemp fills in the X's in place, so the
// pattern is a writable array, and the added slash lets file names be appended directly.
std::string TempFolder() {
  char pattern[] = "/tmp/script_res_XXXXXX";
  return std::string(mkdtemp(pattern)) + "/";
}

TEST(ScriptResources, LoadingAScriptResourceCompilesItIntoTheInterpreter) {
  const std::string folder = TempFolder();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the manager reads it.
  std::ofstream(folder + "game.xys") << "脚本开始 甲();\n变量 a = 1;\n脚本结束;\n脚本开始 乙();\n返回 2;\n脚本结束;\n";
  std::ofstream(folder + "broken.xys") << "脚本结束;\n脚本开始 丙(); 脚本结束;\n";

  TestHost host;
  ScriptInterpreter interpreter(host);
  ResourceManager manager;
  ResourceManager::Hooks hooks;
  std::vector<std::string> reports;
  hooks.showMessage = [&](const std::string& text) { reports.push_back(text); };
  hooks.endProcess = [](int) {};
  hooks.quitApplication = [] {};
  manager.SetHooks(hooks);
  manager.SetBaseDirectory(folder.c_str());
  manager.SetScriptInterpreter(&interpreter);

  EXPECT_NE(manager.AddResource("game.xys", nullptr, ".script", 1, 1), 0u);
  EXPECT_EQ(interpreter.GetLoadedScriptCount(), 2u);
  EXPECT_EQ(manager.AddResource("broken.xys", nullptr, ".script", 1, 1), 0u);
  // The single report belongs to broken.xys, as loading game.xys must stay silent.
  EXPECT_EQ(reports.size(), 1u);
  std::filesystem::remove_all(folder);
}

}  // namespace
