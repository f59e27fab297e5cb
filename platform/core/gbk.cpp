#include "platform/core/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace {

// One conversion through iconv; an invalid or incomplete input sequence is
// replaced by '?' and skipped, so the result is always complete.
template <typename Out>
Out Convert(const char* to, const char* from, std::string_view in, size_t unit_in) {
  Out out;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);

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

std::string GbkToUtf8(std::string_view gbk) { return Convert<std::string>("UTF-8", "GBK", gbk, 1); }

std::string Utf8ToGbk(std::string_view utf8) { return Convert<std::string>("GBK", "UTF-8", utf8, 1); }

std::u32string GbkToUtf32(std::string_view gbk) {
  return Convert<std::u32string>("UTF-32LE", "GBK", gbk, 1);
}
