// The pictures and style sheets of one page, fetched ahead on the page's
// worker thread (never on the user-interface thread) within one budget: a
// count of addresses, bytes for each and for all, decoded pixels for all
// pictures together (each picture's size is read from its first bytes, as
// they arrive, and one that does not fit is cut off before the rest comes),
// one deadline for all. What is not fetched is left out of the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/web/page_check.h"
#include "platform/web/page_image.h"

namespace web {

struct ResourceBudget {
  size_t max_count = 64;           // addresses fetched, pictures and style sheets together
  size_t max_bytes_each = 1u << 20;
  size_t max_bytes = 8u << 20;     // everything downloaded
  size_t max_pixels = 2u << 20;    // all pictures, decoded (4 bytes a pixel)
  size_t max_style_bytes = kMaxStyleBytes;  // style sheets, with the page's own style text
  uint32_t max_ms = 10000;         // all of it
  uint32_t max_ms_each = 5000;
};

struct PageResources {
  // By absolute address, as the page's container asks for them.
  std::map<std::string, std::string> style_sheets;
  std::map<std::string, std::shared_ptr<const PageImage>> images;
};

// Whether a page at `page_url` may load `url` into itself: a page from the
// web may not read local files.
bool MayLoadInto(const std::string& url, const std::string& page_url);

// `url` seen from `base`.
std::string ResolveAddress(const std::string& base, const std::string& url);

// Fetches what `outline` names for the page at `page_url`. `cancelled` is
// asked between fetches and during them; true stops it all.
PageResources FetchPageResources(const PageOutline& outline, const std::string& page_url,
                                 const ResourceBudget& budget, const std::function<bool()>& cancelled);

}  // namespace web
