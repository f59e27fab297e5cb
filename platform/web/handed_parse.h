// litehtml parses a page's text itself, with gumbo, where nothing can bound
// or stop the parse, and frees the tree only after it has made the page's
// elements from it: a build abandoned in between (page_document.h) would
// leave the tree behind. So litehtml is handed the tree instead: this
// program's gumbo_parse and gumbo_destroy_output stand before the parser's
// own, and while a HandedParse lives, litehtml's parse of its text on its
// thread is the tree the build made within its budget (page_parse.h),
// which stays its owner's to free however the build ends. Any other parse
// is the parser's own, as before.
#pragma once

#include <gumbo.h>

#include "platform/web/page_parse.h"

namespace web {

class HandedParse {
 public:
  // `parse`, which holds a tree, is what `text` parses to; both outlive this.
  HandedParse(const PageParse& parse, const char* text);
  ~HandedParse();
  HandedParse(const HandedParse&) = delete;
  HandedParse& operator=(const HandedParse&) = delete;

  // Whether litehtml took the tree.
  bool Taken() const { return taken_; }

  // For the stand-ins: the tree, once, when `text` is the one handed over.
  GumboOutput* Take(const char* text);
  bool Holds(const GumboOutput* output) const { return output == parse_.Output(); }

 private:
  const PageParse& parse_;
  const char* text_;
  HandedParse* outer_;  // the one this stands in front of on the thread, if any
  bool taken_ = false;
};

}  // namespace web
