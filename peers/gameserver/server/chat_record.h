// The chat record (201210) as the server relays it: the sender's head, his
// machine id and the text, 128 bytes whatever the request's length. A line
// of the server's own comes from user 0, whom no client enters as.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "peers/gameserver/server/protocol.h"
#include "platform/core/le_bytes.h"

namespace gameserver {

inline constexpr size_t kChatBytes = 128;
inline constexpr size_t kChatText = 48;

// A line of the server's own; the text is cut to what the record holds
// with its terminator.
inline std::vector<uint8_t> ServerChatLine(std::string_view text) {
  std::vector<uint8_t> line(kChatBytes, 0);
  StoreLe32(line.data(), kServerUserId);
  std::copy_n(text.begin(), std::min(text.size(), kChatBytes - kChatText - 1), line.begin() + kChatText);
  return line;
}

}  // namespace gameserver
