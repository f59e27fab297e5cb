// Untrusted game request bodies through the server's parser: the first four
// bytes pick the request, the rest is its body.
#include <cstddef>
#include <cstdint>
#include <span>

#include "peers/gameserver/table/game_requests.h"
#include "platform/core/le_bytes.h"

namespace {
constexpr uint32_t kCodes[] = {229000, 229005, 229010, 229015, 229020, 229025, 229030,
                               229045, 229047, 229049, 229060, 229080, 221080, 201001};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t code = kCodes[LoadLe32(data) % (sizeof kCodes / sizeof kCodes[0])];
  auto request = gameserver::ParseGameRequest(code, std::span<const uint8_t>(data + 4, size - 4));
  if (request && request->tiles.size() > 64) __builtin_trap();
  return 0;
}
