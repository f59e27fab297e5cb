// Web pages before they are laid out: the bounded parse, the measure of its
// tree and the addresses it names, and the scan of style sheets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/web/page_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  web::PageLimits limits;
  limits.max_parser_bytes = size_t(4) << 20;
  std::string reason;
  web::CheckPage(text, limits, &reason);
  std::vector<std::string> images, imports;
  web::ScanStyleText(text, 16, &images, &imports);
  return 0;
}
