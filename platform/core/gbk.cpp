#include "platform/core/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace {

enum Direction : size_t { kGbkToUtf8, kUtf8ToGbk, kGbkToUtf32, kDirections };

// One conversion descriptor a direction, opened by each thread on its first
// conversion and kept: opening one loads glibc's conversion modules (and
// closing the last unloads them), which costs far more than converting a
// line of chat.
class Converters {
 public:
  ~Converters() {
    for (iconv_t cd : open_)
      if (cd != kNone) iconv_close(cd);
  }
  // The descriptor in its initial state, or kNone when iconv lacks it.
  iconv_t For(Direction direction) {
    static constexpr const char* kNames[kDirections][2] = {
        {"UTF-8", "GBK"}, {"GBK", "UTF-8"}, {"UTF-32LE", "GBK"}};
    iconv_t& cd = open_[direction];
    if (cd == kNone) cd = iconv_open(kNames[direction][0], kNames[direction][1]);
    if (cd != kNone) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
  }
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

 private:
  iconv_t open_[kDirections] = {kNone, kNone, kNone};
};

// One conversion through iconv; an invalid or incomplete input sequence is
// replaced by '?' and skipped, so the result is always complete.
template <typename Out>
Out Convert(Direction direction, std::string_view in, size_t unit_in) {
  Out out;
  thread_local Converters converters;
  iconv_t cd = converters.For(direction);
  if (cd == Converters::kNone) return out;

  using Unit = typename Out::value_type;
  const Unit question = Unit('?');
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char buffer[1024];
  while (src_left > 0) {
    char* dst = buffer;
    size_t dst_left = sizeof buffer;
    size_t rc = iconv(cd, &src, &src_left, &dst, &dst_left);
    size_t produced = (sizeof buffer - dst_left) / sizeof(Unit);
    out.append(reinterpret_cast<const Unit*>(buffer), produced);
    if (rc == size_t(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: skip one input unit and mark the gap.
      out.push_back(question);
      size_t skip = std::min(unit_in, src_left);
      src += skip;
      src_left -= skip;
    }
  }
  return out;
}

}  // namespace

size_t GbkCharLength(std::string_view text, size_t i) {
  if (i < text.size() && IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
    return 2;
  }
  return 1;
}

size_t GbkCutLength(std::string_view text, size_t max_bytes) {
  size_t i = 0;
  while (i < text.size()) {
    size_t n = GbkCharLength(text, i);
    if (i + n > max_bytes) break;
    i += n;
  }
  return i;
}

std::string GbkToUtf8(std::string_view gbk) { return Convert<std::string>(kGbkToUtf8, gbk, 1); }

std::string Utf8ToGbk(std::string_view utf8) { return Convert<std::string>(kUtf8ToGbk, utf8, 1); }

std::u32string GbkToUtf32(std::string_view gbk) { return Convert<std::u32string>(kGbkToUtf32, gbk, 1); }

std::string Utf32ToUtf8(std::u32string_view text) {
  std::string utf8;
  for (char32_t c : text) {
    if (c < 0x80) {
      utf8.push_back(char(c));
    } else if (c < 0x800) {
      utf8.push_back(char(0xC0 | (c >> 6)));
      utf8.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      utf8.push_back(char(0xE0 | (c >> 12)));
      utf8.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(char(0x80 | (c & 0x3F)));
    } else {
      utf8.push_back(char(0xF0 | (c >> 18)));
      utf8.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      utf8.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      utf8.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return utf8;
}
