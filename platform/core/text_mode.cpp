/*
 * Copies the text byte by byte, so "a\n" grows from two bytes to three.
 */
#include "platform/core/text_mode.h"

std::string TextModeBytes(std::string_view text) {
  std::string stored;
  stored.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') stored.push_back('\r');
    stored.push_back(c);
  }
  return stored;
}
