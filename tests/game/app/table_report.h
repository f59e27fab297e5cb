// Reading the table report the program keeps under QORV_TABLE_REPORT (what
// a player acting by the pointer meets, rewritten after each frame that
// changed it): its keys' values, places on the screen and lists of numbers.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qorv_test {

// A place on the screen as the report gives it.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int x() const { return (left + right) / 2; }
  int y() const { return (top + bottom) / 2; }
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text after "key": in the report; empty when the key is not there.
inline std::string After(const std::string& report, const std::string& key) {
  const size_t at = report.find("\"" + key + "\":");
  return at == std::string::npos ? std::string() : report.substr(at + key.size() + 3);
}

inline bool IsNull(const std::string& report, const std::string& key) {
  return After(report, key).rfind("null", 0) == 0;
}

inline bool RectAfter(const std::string& text, Box& box) {
  return std::sscanf(text.c_str(), "[%d,%d,%d,%d]", &box.left, &box.top, &box.right, &box.bottom) == 4;
}

// The number the text starts with; `otherwise` when it starts with none.
inline int NumberAfter(const std::string& text, int otherwise = -1) {
  int value = 0;
  return std::sscanf(text.c_str(), "%d", &value) == 1 ? value : otherwise;
}

// The numbers of a list "[a,b,...]"; empty for anything else.
inline std::vector<int> Numbers(const std::string& text) {
  std::vector<int> numbers;
  const char* from = text.c_str();
  if (*from != '[') return numbers;
  int value = 0, used = 0;
  while (std::sscanf(++from, "%d%n", &value, &used) == 1) {
    numbers.push_back(value);
    from += used;
    if (*from != ',') break;
  }
  return numbers;
}

// The codes of the own hand's tiles on the screen, by their records: the
// drawn tile first.
inline std::vector<int> HandCodes(const std::string& report) {
  const std::string hand = After(report, "hand");
  const std::string tiles = hand.substr(0, hand.find("\"throw\":"));
  std::vector<int> codes;
  for (size_t at = tiles.find("{\"code\":"); at != std::string::npos; at = tiles.find("{\"code\":", at + 1))
    codes.push_back(NumberAfter(tiles.substr(at + 8)));
  return codes;
}

}  // namespace qorv_test
