/*
 * Splits the line in one pass from left to right, copying each argument into its own string. The
 * optional program name is read first under simpler rules, then a loop reads the rest with a flag
 * that lets blanks through inside quotes. Double-byte characters are tested before backslashes and
 * quotes.
 */
#include "platform/core/command_line.h"

#include "platform/core/gbk.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line, bool first_is_program) {
  std::vector<std::string> out;
  const size_t n = line.size();
  size_t i = 0;
  if (first_is_program) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i < n) {
      std::string token;
      const bool quoted = line[i] == '"';
      if (quoted) ++i;
      while (i < n && (quoted ? line[i] != '"' : !IsBlank(line[i]))) {
        size_t c = GbkCharLength(line, i);
        token.append(line.substr(i, c));
        i += c;
      }
      if (quoted && i < n) ++i;
      out.push_back(std::move(token));
    }
  }
  while (true) {
    while (i < n && IsBlank(line[i])) ++i;
    if (i >= n) break;
    std::string token;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(line[i]))) {
      if (GbkCharLength(line, i) == 2) {
        token.append(line.substr(i, 2));
        i += 2;
      } else if (line[i] == '\\') {
        size_t k = i;
        while (k < n && line[k] == '\\') ++k;
        const size_t count = k - i;
        if (k < n && line[k] == '"') {
          // Three backslashes and a quote give one backslash and a literal quote; with two, the
          // quote stays at k for the next turn to toggle grouping.
          token.append(count / 2, '\\');
          if (count % 2) {
            token += '"';
            ++k;
          }
        } else {
          token.append(count, '\\');
        }
        i = k;
      } else if (line[i] == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          token += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        token += line[i++];
      }
    }
    // An empty pair of quotes still yields an empty argument.
    out.push_back(std::move(token));
  }
  return out;
}
