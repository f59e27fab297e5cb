// gumbo's parse of a page, as litehtml parses it, with the memory it may
// hold bounded and its owner asked now and then whether it goes on. The
// parser has no bounds and no way to stop of its own: its allocations are
// ours, kept in one list, so that a parse given up half way is left by a
// jump out of the parser and freed whole; a finished tree is freed the
// same way when its owner goes, never by the parser's own clean-up, which
// recurses through the tree.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace web {

class PageParse {
 public:
  // Asked every kAskEvery allocations; false gives the parse up. It must
  // not throw: it is called from within the parser.
  using GoOn = std::function<bool()>;
  static constexpr unsigned kAskEvery = 256;

  // Parses `text`, holding at most `max_bytes` at once.
  PageParse(std::string_view text, size_t max_bytes, const GoOn& go_on);
  ~PageParse();
  PageParse(const PageParse&) = delete;
  PageParse& operator=(const PageParse&) = delete;

  // The tree, or null when the parse was given up.
  GumboOutput* Output() const { return output_; }
  // Given up for the memory it needed, not because it was asked to.
  bool OverMemory() const;

  struct Memory;  // what the parser holds

 private:
  std::unique_ptr<Memory> memory_;
  GumboOutput* output_ = nullptr;
};

}  // namespace web
