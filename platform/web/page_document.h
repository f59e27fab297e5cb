// A page as litehtml holds it: its document, the container it is laid out
// and drawn through, and the budget (layout_budget.h) that every call into
// it runs under: building it, laying it out, drawing it, the pointer over
// it. A call past the budget is abandoned half way and leaves the page
// spent: it answers nothing more, and its owner builds it again or shows a
// notice instead.
// A page is built and first laid out on whatever thread fetched it, then
// handed to the thread that shows it; one thread uses it at a time.
#pragma once

#include <litehtml/litehtml.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/web/gdi_container.h"
#include "platform/web/layout_budget.h"
#include "platform/web/page_resources.h"

namespace web {

class PageDocument {
 public:
  // The page of `text` (UTF-8) at `url`, with its pictures and style
  // sheets, laid out for a view of `width` x `height` when `width` is above
  // 0; null, with the reason, when that is past the budget (building it,
  // its parse included, has the build's limits of LayoutLimits). Building
  // stops, and answers null, soon after `*stop` turns true when it is
  // given. However it ends, nothing of it is left behind. The budget reads
  // `clocks`, which outlive the page.
  static std::unique_ptr<PageDocument> Build(const std::string& text, const std::string& url,
                                             PageResources resources, int width, int height,
                                             const LayoutLimits& limits, std::string* reason,
                                             const std::atomic<bool>* stop = nullptr,
                                             const LayoutClocks& clocks = SystemLayoutClocks());
  PageDocument(const PageDocument&) = delete;
  PageDocument& operator=(const PageDocument&) = delete;

  // Each of these is one call under the budget: false when the page is
  // spent (now or before), with the reason in `reason`.
  // Lays the page out for a view of this size; media queries are asked again.
  bool Layout(int width, int height, std::string* reason);
  // Draws the page at (0, -scroll_y) into `dc`, within the view.
  bool Draw(HDC dc, int scroll_y, std::string* reason);
  // The pointer, in the page's coordinates; `changed` tells whether the
  // page's look changed.
  bool MouseOver(int x, int y, int client_x, int client_y, bool* changed, std::string* reason);
  bool LButtonDown(int x, int y, int client_x, int client_y, bool* changed, std::string* reason);
  bool LButtonUp(int x, int y, int client_x, int client_y, bool* changed, std::string* reason);
  bool MouseLeave(bool* changed, std::string* reason);
  // The border box of the first element matching the CSS selector, in the
  // page's coordinates (blocks only: litehtml keeps no single box for an
  // inline element).
  bool PlacementOf(const std::string& selector, std::optional<RECT>* box, std::string* reason);

  // What stopped the call that spent the page, once it is spent.
  std::optional<OverrunCause> SpentBy() const { return spent_.empty() ? std::nullopt : std::optional(spent_by_); }
  // The calls it has answered since it was built, its build's own included.
  uint64_t Answered() const { return answered_; }
  // The work the last call took, in the budget's steps.
  uint64_t LastWork() const { return budget_.Spent(); }
  // The page's height as last laid out.
  int Height() const { return content_height_; }
  // Whether it was last laid out for a view of this size.
  bool LaidOutFor(int width, int height) const { return width == view_width_ && height == view_height_; }
  const std::string& Title() const { return container_.Caption(); }
  // The links clicked since the last call, as written in the page.
  std::vector<std::string> TakeClickedLinks() { return container_.TakeClickedLinks(); }
  // The address `href` names, seen from the page's base address.
  std::string Resolve(const std::string& href) const { return container_.Resolve(href); }

 private:
  PageDocument(const LayoutLimits& limits, const LayoutClocks& clocks);
  // One of litehtml's pointer events at (x, y).
  using PointerEvent = bool (litehtml::document::*)(int, int, int, int, litehtml::position::vector&);
  bool Pointer(PointerEvent event, int x, int y, int client_x, int client_y, bool* changed, std::string* reason);
  // Runs `call` on the document within the budget of a call, or of a
  // build when `building`.
  template <class Call>
  bool Run(Call&& call, std::string* reason, bool building = false);

  LayoutBudget budget_;
  litehtml::context context_;
  GdiContainer container_;
  litehtml::document::ptr document_;  // last: it goes before what it uses
  std::string spent_;  // why the page is spent; empty while it is not
  OverrunCause spent_by_ = OverrunCause::kWork;
  uint64_t answered_ = 0;
  int view_width_ = 0;  // the view it was last laid out for
  int view_height_ = 0;
  int content_height_ = 0;
};

}  // namespace web
