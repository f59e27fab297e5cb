// What a page must keep to before litehtml sees it. litehtml builds one
// element per tag and per word, lays the tree out recursively, keeps it all
// in memory, and parses with gumbo, which has no bounds of its own: a few
// megabytes of nested tables or misnested formatting grow to gigabytes, and
// deep nesting takes seconds per tag. So the page is parsed once here first,
// away from the user-interface thread, by the same parser with the memory it
// may hold and the time it may take bounded; the tree it builds is then
// measured (elements and words, nesting, nested tables, style text) and a
// page beyond the limits is refused whole. The same walk lists what the page
// will ask for (pictures, style sheets), so that they can be fetched ahead,
// off the user-interface thread, within one budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// Style text of one page, its own and its style sheets' together: litehtml
// keeps each rule, and matches every rule against every element.
constexpr size_t kMaxStyleBytes = 64u << 10;

struct PageLimits {
  size_t max_bytes = 1u << 20;
  // What the parser may hold at once while it reads the page, and how long
  // it may take.
  size_t max_parser_bytes = 16u << 20;
  uint32_t max_parse_ms = 2000;
  // Elements and text pieces (words, runs of blanks) of the tree: litehtml
  // holds some 600 bytes for each. A long article (150 KB of text, tables
  // and lists) has about 51,000.
  size_t max_nodes = 60000;
  // Elements nested in one another: litehtml lays each level out by
  // recursion, and a piece costs it about as much as its depth. The pieces'
  // depths together must stay within the depth work.
  int max_depth = 80;
  uint64_t max_depth_work = 800000;
  // Tables within tables: litehtml lays a table's cells out more than once
  // to find the columns' widths, so a piece inside n tables costs about
  // 2.5^n pieces. The pieces, so weighted, must stay within the table work.
  int max_table_depth = 10;
  uint64_t max_table_work = 400000;
  // The page's own style text (style elements and attributes).
  size_t max_style_bytes = kMaxStyleBytes;
};

// What the page asks for, as written in it: addresses are resolved later
// against `base`.
struct PageOutline {
  size_t nodes = 0;
  int depth = 0;
  int table_depth = 0;
  uint64_t depth_work = 0;
  uint64_t table_work = 0;
  size_t style_bytes = 0;
  std::string base;                       // the base element's address, if any
  std::vector<std::string> images;        // img src, background attributes, url() in style text
  std::vector<std::string> style_sheets;  // link rel=stylesheet href, @import in style text
};

// The page's outline, or nullopt with the reason in `reason` when the page
// is beyond `limits` (or `cancelled`, asked now and then, says to stop).
// `text` is UTF-8, read as litehtml reads it (up to its first NUL byte).
std::optional<PageOutline> CheckPage(const std::string& text, const PageLimits& limits, std::string* reason,
                                     const std::function<bool()>& cancelled = {});

// The addresses a style sheet names: url() values and @import rules, in the
// order written, at most `max_each` of each.
void ScanStyleText(std::string_view css, size_t max_each, std::vector<std::string>* images,
                   std::vector<std::string>* imports);

}  // namespace web
