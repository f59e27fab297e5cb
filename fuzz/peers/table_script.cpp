// Untrusted script files through the server's script parser, and each hand
// a script gives through the wall planner.
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

#include "peers/gameserver/table/table_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto script = gameserver::ParseTableScript(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!script) return error.empty() ? (__builtin_trap(), 0) : 0;
  for (size_t h = 0; h < script->hands.size() && h < 4; ++h) {
    std::vector<int32_t> base(136);
    std::iota(base.begin(), base.end(), 0);
    const auto wall = gameserver::PlanScriptedWall(script->hands[h], int32_t(h % 4), base, error);
    if (wall && wall->size() != 136) __builtin_trap();
  }
  return 0;
}
