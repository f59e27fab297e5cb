/*
 * Turns a page's text into a litehtml document and passes all later work on it through Run, which
 * starts a budget for each call and turns an overrun into false with a reason. Build parses the
 * text itself, lets litehtml make its document from that tree, then lays the page out once if it
 * was given a width. The first overrun fills spent_, and from then on Run refuses every call
 * without touching the document. The other calls use document_ unchecked, which holds because
 * Build hands out no page without one.
 */
#include "platform/web/page_document.h"

#include "platform/web/default_style.h"
#include "platform/web/handed_parse.h"
#include "platform/web/page_check.h"
#include "platform/web/page_parse.h"

namespace web {

namespace {

// What the parse is charged for each allocation it makes.
constexpr uint64_t kParseStep = 1;

}  // namespace

// budget_ is declared before container_, so it exists by the time container_ takes it. The master
// style sheet goes into the context here, before any document is made with that context.
PageDocument::PageDocument(const LayoutLimits& limits, const LayoutClocks& clocks)
    : budget_(limits, clocks), container_(budget_) {
  context_.load_master_stylesheet(kDefaultStyle);
}

std::unique_ptr<PageDocument> PageDocument::Build(const std::string& text, const std::string& url,
                                                  PageResources resources, int width, int height,
                                                  const LayoutLimits& limits, std::string* reason,
                                                  const std::atomic<bool>* stop, const LayoutClocks& clocks) {
  // The constructor is private, so std::make_unique could not reach it.
  std::unique_ptr<PageDocument> page(new PageDocument(limits, clocks));
  // The stop flag, base address, resources and view size all go in before Run, because litehtml
  // calls back into the container while it builds the document.
  page->budget_.StopWhen(stop);
  page->container_.SetBaseUrl(url);
  page->container_.SetResources(std::move(resources));
  page->container_.SetClientSize(width, height);
  // The text is parsed first, within the build's budget, and litehtml
  // makes the page from that tree, which is freed however the build ends.
  const bool built = page->Run(
      [&](litehtml::document::ptr& document) {
        const size_t max_bytes = PageLimits{}.max_parser_bytes;
        std::optional<LayoutOverrun> overrun;
        // c_str() ends at the first zero byte, so this parse, the handed tree and createFromString
        // all work from the same stretch of text.
        const PageParse parse(text.c_str(), max_bytes, [&] {
          try {  // nothing may be thrown through the parser
            // One question stands for 256 allocations, so each one charges 1 * 256 steps.
            page->budget_.Charge(kParseStep * PageParse::kAskEvery);
            return true;
          } catch (const LayoutOverrun& stopped) {
            // Kept aside so that the callback can return normally; it is thrown again below, once
            // the parser has been left.
            overrun = stopped;
            return false;
          }
        });
        if (!parse.Output()) {
          // Memory is looked at first. Testing overrun as well means the throw further down never
          // reads an empty optional.
          if (parse.OverMemory() || !overrun) {
            throw LayoutOverrun(OverrunCause::kWork,
                                "its parse needs more than " + std::to_string(max_bytes) + " bytes");
          }
          throw *overrun;
        }
        // Declared after parse, so it is destroyed first, while the tree it was given still
        // exists.
        const HandedParse handed(parse, text.c_str());
        document = litehtml::document::createFromString(text.c_str(), &page->container_, &page->context_);
      },
      reason, /*building=*/true);
  // Run can succeed and still leave no document. spent_ is empty then, so the reason has to be
  // written here.
  if (!built || !page->document_) {
    if (built) *reason = "it cannot be read as a page";
    return nullptr;
  }
  // A second Run, with the limits of an ordinary call and not those of a build, so a page that was
  // built can still be refused here.
  if (width > 0 && !page->Layout(width, height, reason)) return nullptr;
  page->budget_.StopWhen(nullptr);  // the page outlives what asked
  return page;
}

template <class Call>
bool PageDocument::Run(Call&& call, std::string* reason, bool building) {
  if (spent_.empty()) {
    const LayoutLimits& limits = budget_.Limits();
    if (building) {
      budget_.Begin(limits.build_factor, limits.max_build_ms);
    } else {
      budget_.Begin();
    }
    try {
      call(document_);
      // Reached only when the call ran to its end, so an overrun is not counted. A page built with
      // a width starts at 2: its build and its first layout.
      ++answered_;
      return true;
    } catch (const LayoutOverrun& overrun) {
      spent_ = overrun.what();
      spent_by_ = overrun.Cause();
    }
  }
  *reason = spent_;
  return false;
}

bool PageDocument::Layout(int width, int height, std::string* reason) {
  return Run(
      [&](litehtml::document::ptr& document) {
        container_.SetClientSize(width, height);
        // Media queries are asked again after the new client size is set and before rendering, so
        // that the layout uses the rules that match this view.
        document->media_changed();
        document->render(width);
        // Recorded only after render returns: if it overruns, LaidOutFor still answers for the
        // earlier view.
        view_width_ = width;
        view_height_ = height;
        content_height_ = document->height();
      },
      reason);
}

bool PageDocument::Draw(HDC dc, int scroll_y, std::string* reason) {
  RECT view{};
  GetClipBox(dc, &view);
  // The clips the page opened are closed however the draw ends.
  struct Drawing {
    GdiContainer& container;
    Drawing(GdiContainer& c, HDC dc) : container(c) { container.BeginDraw(dc); }
    ~Drawing() { container.EndDraw(); }
  } drawing(container_, dc);
  return Run(
      [&](litehtml::document::ptr& document) {
        litehtml::position clip(int(view.left), int(view.top), int(view.right - view.left),
                                int(view.bottom - view.top));
        // A scroll_y of 300 puts the page's top at -300, so its row 300 lands on the view's first
        // row.
        document->draw(reinterpret_cast<litehtml::uint_ptr>(dc), 0, -scroll_y, &clip);
      },
      reason);
}

bool PageDocument::Pointer(PointerEvent event, int x, int y, int client_x, int client_y, bool* changed,
                           std::string* reason) {
  // The boxes litehtml wants redrawn are dropped; the caller learns only whether something
  // changed. When the page is spent, *changed is not written.
  return Run(
      [&](litehtml::document::ptr& document) {
        litehtml::position::vector redraw;
        *changed = (document.get()->*event)(x, y, client_x, client_y, redraw);
      },
      reason);
}

bool PageDocument::MouseOver(int x, int y, int client_x, int client_y, bool* changed, std::string* reason) {
  return Pointer(&litehtml::document::on_mouse_over, x, y, client_x, client_y, changed, reason);
}

bool PageDocument::LButtonDown(int x, int y, int client_x, int client_y, bool* changed, std::string* reason) {
  return Pointer(&litehtml::document::on_lbutton_down, x, y, client_x, client_y, changed, reason);
}

bool PageDocument::LButtonUp(int x, int y, int client_x, int client_y, bool* changed, std::string* reason) {
  return Pointer(&litehtml::document::on_lbutton_up, x, y, client_x, client_y, changed, reason);
}

bool PageDocument::MouseLeave(bool* changed, std::string* reason) {
  // Leaving has no coordinates, so its litehtml method does not fit PointerEvent and it needs its
  // own Run.
  return Run(
      [&](litehtml::document::ptr& document) {
        litehtml::position::vector redraw;
        *changed = document->on_mouse_leave(redraw);
      },
      reason);
}

bool PageDocument::PlacementOf(const std::string& selector, std::optional<RECT>* box, std::string* reason) {
  return Run(
      [&](litehtml::document::ptr& document) {
        *box = std::nullopt;
        // No root or no match is still an answered call: it returns true with an empty box. False
        // means only that the page is spent.
        if (!document->root()) return;
        litehtml::element::ptr element = document->root()->select_one(selector);
        if (!element) return;
        // The border box: the content with its padding and borders.
        const litehtml::position p = element->get_placement();
        // With content at x 20, 100 wide, padding 5 and borders 1 on both sides, the box runs from
        // 14 to 126.
        const litehtml::margins padding = element->get_paddings(), borders = element->get_borders();
        *box = RECT{p.x - padding.left - borders.left, p.y - padding.top - borders.top,
                    p.x + p.width + padding.right + borders.right, p.y + p.height + padding.bottom + borders.bottom};
      },
      reason);
}

}  // namespace web
