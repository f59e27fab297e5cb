/*
 * Folds case, strips quotes, splits comma lists and parses integers, walking GBK text by whole
 * characters where single bytes would mislead.
 */
#include "engine/util/text.h"

#include <cstdlib>
#include <cstring>

#include "platform/core/gbk.h"

void ToLowerAscii(std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = GbkCharLength(text, i);
    if (n == 1 && text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
    i += n;
  }
}

void ToLowerAscii(char* text) {
  if (!text) return;
  const size_t length = std::strlen(text);
  for (size_t i = 0; i < length;) {
    const size_t n = GbkCharLength(std::string_view(text, length), i);
    if (n == 1 && text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
    i += n;
  }
}

std::string_view StripQuotes(std::string_view text) {
  const size_t first = text.find('"');
  const size_t last = text.rfind('"');
  // Equal positions mean a single quote, which encloses nothing.
  if (first == std::string_view::npos || first == last) return text;
  return text.substr(first + 1, last - first - 1);
}

// Empty parts in the middle are kept: "a,,b" gives three values, "a," gives one and an empty text
// none. The result also counts values that were in the list before the call.
size_t SplitStringToValues(std::string_view text, std::vector<std::string>& values) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      values.emplace_back(text.substr(start));
      break;
    }
    values.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return values.size();
}

int StrToInt(const char* text) { return text ? std::atoi(text) : 0; }
