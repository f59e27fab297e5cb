// Notices that cost the chat the most to keep, as a hostile notice host
// or server might send them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace testsupport {

// One-letter runs, each in a format of its own with the longest face name
// a tag gives: the most a byte of notice can make the chat keep for each
// character. It is at least `bytes` long and passes it by at most
// kCostlyNoticeRunBytes (its last run and the line's end).
inline std::string CostlyNotice(int notice, size_t bytes) {
  static const char* const kEffects[] = {"b", "i", "u", "l", "bi", "ul", "biul"};
  std::string text;
  for (int run = 0; text.size() < bytes; ++run) {
    char tag[96];
    std::snprintf(tag, sizeof tag, "<s=%d,c=%d,e=%s,f=Face%07d%07dxxxxxxxxxxxxxx,>%c", 150 + run % 4 * 30,
                  (notice * 4099 + run) % 0x1000000, kEffects[run % 7], notice, run, 'a' + run % 26);
    text += tag;
  }
  return text + "\r\n";
}

// The most CostlyNotice may pass the size it is asked for by.
inline constexpr size_t kCostlyNoticeRunBytes = 96;

}  // namespace testsupport
