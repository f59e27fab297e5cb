/*
 * Parses and formats short texts. TrimSpaces and SplitByBar edit the caller's buffer and hand back
 * pointers into it, so it must be writable and outlive them.
 */
#include "framework/text_utils.h"

#include <cstdlib>
#include <cstring>

namespace {

struct WealthStep {
  int64_t at_least;
  const char* title;
};

// 100 x 2^k silver for k = 18 down to 0.
constexpr WealthStep kWealthSteps[] = {
    {26214400, "世界首富"}, {13107200, "超级大富豪"}, {6553600, "超级富豪"}, {3276800, "大富豪"},
    {1638400, "富豪"},      {819200, "董事长"},       {409600, "副董事长"},  {204800, "董事"},
    {102400, "总裁"},       {51200, "副总裁"},        {25600, "总经理"},     {12800, "副总经理"},
    {6400, "经理"},         {3200, "副经理"},         {1600, "主管"},        {800, "副主管"},
    {400, "正式工"},        {200, "合同工"},          {100, "临时工"},       {0, "待业"},
};

// The text behind the first blank, trimmed at both ends; null when there is
// no blank.
const char* AfterBlank(const char* text, std::string& holder) {
  // The result points into `holder`, which must outlive it; blanks alone give an empty text, not
  // null.
  const char* blank = strchr(text, ' ');
  if (!blank) return nullptr;
  holder.assign(blank + 1);
  std::string::size_type first = holder.find_first_not_of(' ');
  if (first == std::string::npos) {
    holder.clear();
  } else {
    holder.erase(0, first);
    holder.erase(holder.find_last_not_of(' ') + 1);
  }
  return holder.c_str();
}

}  // namespace

char* TrimSpaces(char* text) {
  if (!text) return text;
  size_t n = strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  size_t first = 0;
  while (text[first] == ' ') ++first;
  // The ranges overlap, hence memmove; the extra byte carries the terminator.
  if (first) memmove(text, text + first, n - first + 1);
  return text;
}

int SplitByBar(char* text, char** fields, int max_fields, char** rest) {
  if (rest) *rest = nullptr;
  if (!text || max_fields <= 0) return 0;
  int count = 0;
  char* at = text;
  for (;;) {
    fields[count++] = at;
    char* bar = strchr(at, '|');
    if (!bar) return count;
    *bar = '\0';
    at = bar + 1;
    // With two fields allowed, "a|b|c" gives "a" and "b" and leaves `rest` at "c"; "a|b" returns
    // above with `rest` null.
    if (count == max_fields) {
      if (rest) *rest = at;
      return count;
    }
  }
}

const char* GetWealthTitle(int64_t silver) {
  // The steps run downwards, so the first one reached is the highest: 250 stops at 200. Only
  // negative amounts pass the final 0.
  for (const WealthStep& step : kWealthSteps)
    if (silver >= step.at_least) return step.title;
  return "负债";
}

COLORREF ParseColorString(const char* text, COLORREF default_color) {
  if (!text || !*text) return default_color;
  // Two holders are needed because the second search reads from the first one's text.
  std::string green_text, blue_text;
  int red = atoi(text);
  int green = red, blue = red;
  if (const char* g = AfterBlank(text, green_text)) {
    green = atoi(g);
    blue = green;
    if (const char* b = AfterBlank(g, blue_text)) blue = atoi(b);
  }
  // "10 20" gives 10, 20, 20, and a component of 300 becomes 44.
  return RGB(BYTE(red), BYTE(green), BYTE(blue));
}

CString IntToString(int value) { return CString(std::to_string(value)); }
