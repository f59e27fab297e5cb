#include "framework/table_records.h"

#include <cstring>

#include "platform/core/gbk.h"

namespace table_records_detail {

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

CString ReadText(const uint8_t* p, size_t width) {
  const char* text = reinterpret_cast<const char*>(p);
  return CString(std::string_view(text, strnlen(text, width)));
}

void WriteText(uint8_t* p, size_t width, const char* text) {
  std::memset(p, 0, width);
  if (!text || width == 0) return;
  std::string_view view(text);
  size_t n = GbkCutLength(view, width - 1);
  std::memcpy(p, view.data(), n);
}

}  // namespace table_records_detail
