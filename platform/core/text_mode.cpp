#include "platform/core/text_mode.h"

#include <string>

bool WriteTextMode(FILE* file, std::string_view text) {
  std::string stored;
  stored.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') stored.push_back('\r');
    stored.push_back(c);
  }
  // One write, so that a line of one writer is not split by the other's.
  return std::fwrite(stored.data(), 1, stored.size(), file) == stored.size();
}
