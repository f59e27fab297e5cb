/*
 * Converts between CString text and fixed-width record fields, accepting an unterminated field on
 * reading.
 */
#include "framework/table_records.h"

#include <cstring>

#include "platform/core/gbk.h"

namespace table_records_detail {

CString ReadText(const uint8_t* p, size_t width) {
  const char* text = reinterpret_cast<const char*>(p);
  return CString(std::string_view(text, strnlen(text, width)));
}

void WriteText(uint8_t* p, size_t width, const char* text) {
  std::memset(p, 0, width);
  if (!text || width == 0) return;
  std::string_view view(text);
  // The last byte stays zero from the memset: a 16-byte field takes at most 15.
  size_t n = GbkCutLength(view, width - 1);
  std::memcpy(p, view.data(), n);
}

}  // namespace table_records_detail
