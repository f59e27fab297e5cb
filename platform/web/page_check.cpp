/*
 * Decides whether a page is small and shallow enough to lay out, and lists the addresses it will
 * ask for. CheckPage goes from cheap tests to dear ones: the byte count, a scan of the raw tags
 * for nesting, the bounded parse and last a walk over the parsed tree; the first that fails gives
 * the reason. The walk adds up sizes and weighted costs in a PageOutline and collects addresses on
 * the way, from attributes directly and from style text through ScanStyleText. The outline reaches
 * the caller only if the walk ran to its end.
 */
#include "platform/web/page_check.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "platform/core/time.h"
#include "platform/web/page_parse.h"

namespace web {
namespace {

// ---- The markup's nesting, read ahead ----

// The parser's time grows with the square of the nesting, so markup nested
// far beyond the limit is refused before it is parsed. This reads tags as a
// tokenizer would and counts open what must be closed; it errs towards too
// little (the parse's own tree is measured exactly afterwards), so it
// refuses only at kMarkupDepthFactor times the limit.
constexpr int kMarkupDepthFactor = 4;

bool SameName(std::string_view a, std::string_view b) {
  // The views point into the page and have no NUL of their own, so the sizes must match before the
  // bytes are compared.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return SameName(name, n); });
}

// Never open: void elements, and those whose end tag may be left out.
bool NeverCountedOpen(std::string_view name) {
  return OneOf(name, {"area", "base", "basefont", "bgsound", "br",     "col",   "embed",  "frame", "hr",
                      "img",  "input", "keygen",  "link",    "meta",   "param", "source", "track", "wbr",
                      "p",    "li",    "dt",      "dd",      "tr",     "td",    "th",     "option",
                      "optgroup", "thead", "tbody", "tfoot", "colgroup", "caption", "html", "head", "body",
                      "rb",   "rt",    "rp",      "rtc"});
}

// Their content is text up to their end tag.
bool HoldsRawText(std::string_view name) {
  return OneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript",
                      "plaintext"});
}

// One of these opened inside another closes it.
bool ClosesItsLike(std::string_view name) { return OneOf(name, {"a", "nobr", "button", "form", "select"}); }

// A name ends at the first other character, so "<br/>" yields "br". The cast matters: isalnum is
// undefined for negative values, which bytes above 0x7F can be where char is signed.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':'; }

// Keeps a stack of the names still open and returns true as soon as it holds more than `limit`,
// without reading the rest. The names are views into `text`, so nothing is copied.
bool MarkupNestedBeyond(std::string_view text, int limit) {
  std::vector<std::string_view> open;
  // Closes the innermost element of that name and all that was opened inside it: with div, b, i
  // open, "</div>" empties the stack. An end tag that matches nothing leaves the stack alone.
  auto pop_to = [&open](std::string_view name) {
    for (size_t i = open.size(); i-- > 0;) {
      if (SameName(open[i], name)) {
        open.resize(i);
        return;
      }
    }
  };
  size_t at = 0;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    ++at;
    if (text.compare(at, 3, "!--") == 0) {
      size_t close = text.find("-->", at + 3);
      // A comment that is never closed swallows the rest of the text.
      at = close == std::string_view::npos ? text.size() : close + 3;
      continue;
    }
    const bool end_tag = at < text.size() && text[at] == '/';
    const size_t name_at = at + (end_tag ? 1 : 0);
    // A '<' with no letter after it, as in "a < b", is plain text. `at` is already past it, so the
    // search moves on.
    if (name_at >= text.size() || !std::isalpha(static_cast<unsigned char>(text[name_at]))) continue;
    size_t name_end = name_at;
    while (name_end < text.size() && IsNameChar(text[name_end])) ++name_end;
    const std::string_view name = text.substr(name_at, name_end - name_at);
    // The tag's end: the first '>' outside quoted attribute values.
    char quote = 0;
    // A '>' inside quotes does not end the tag: in <a title="x>y"> the scan stops at the second
    // one. If the tag is never finished, `at` ends at the text's size.
    for (at = name_end; at < text.size() && (quote || text[at] != '>'); ++at) {
      if (quote ? text[at] == quote : text[at] == '"' || text[at] == '\'') quote = quote ? 0 : text[at];
    }
    const bool self_closing = at > name_end && text[at - 1] == '/';
    if (end_tag) {
      pop_to(name);
      continue;
    }
    if (HoldsRawText(name)) {
      // Jumps to the matching end tag, so that a "<div>" written in a script is not counted. `at`
      // is left on its '<' and the main loop reads it as an end tag; it pops nothing, since names
      // of this kind are never pushed.
      for (size_t close = at; (close = text.find("</", close)) != std::string_view::npos; close += 2) {
        if (SameName(text.substr(close + 2, name.size()), name)) {
          at = close;
          break;
        }
      }
      continue;
    }
    if (self_closing || NeverCountedOpen(name)) continue;
    // The earlier one goes before the new one is pushed, so a row of unclosed "<a>" tags keeps a
    // single entry instead of growing the stack.
    if (ClosesItsLike(name)) pop_to(name);
    open.push_back(name);
    if (int(open.size()) > limit) return true;
  }
  return false;
}

// ---- The tree, measured ----

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The pieces litehtml makes of a text: each word and each run of blanks,
// and each character of the scripts written without spaces.
size_t TextPieces(std::string_view text) {
  // "ab  cd" makes three pieces: a word, one run of two blanks, a word. Continuation bytes (0x80
  // to 0xBF) match no branch and change nothing, so a two-byte letter stays part of its word and a
  // three-byte character counts once, at its lead byte.
  size_t pieces = 0;
  bool in_word = false, in_blank = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsBlank(c)) {
      if (!in_blank) ++pieces;
      in_blank = true, in_word = false;
    } else if (c >= 0xE0) {  // the lead byte of a character of three or four bytes
      ++pieces;
      in_blank = in_word = false;
    } else if (c < 0x80 || c >= 0xC0) {
      if (!in_word) ++pieces;
      in_word = true, in_blank = false;
    }
  }
  return pieces;
}

// Returns nullptr when the attribute is absent. The value belongs to the parse tree, so what is
// kept must be copied.
const char* Attribute(const GumboElement& element, const char* name) {
  const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
  return attribute ? attribute->value : nullptr;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && IsBlank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// How many addresses of each kind one page may name; the rest are not fetched.
constexpr size_t kMaxAddressesEach = 256;

// Blanks around the address are dropped first, so " a.png" and "a.png" are one entry. The search
// for duplicates is linear, which the cap keeps short.
void AddAddress(std::string_view address, std::vector<std::string>* to) {
  address = Trimmed(address);
  if (address.empty() || to->size() >= kMaxAddressesEach) return;
  if (std::find(to->begin(), to->end(), address) == to->end()) to->emplace_back(address);
}

// What one piece inside `tables` nested tables costs litehtml, in pieces:
// 2.5 times more for each table.
uint64_t TableWeight(int tables) {
  // In whole numbers, rounded to the nearest or just below: 1, 3, 8, 20, 50 for none to four
  // tables.
  uint64_t weight = 1;
  for (int i = 0; i < tables; ++i) weight = (weight * 5 + 1) / 2;
  return weight;
}

// One pass over the parsed tree. Run visits the nodes and keeps the totals, and Element handles
// what a single element's attributes and style text add. When either returns false, `reason` says
// why and the outline is only partly filled.
struct Walk {
  const PageLimits& limits;
  PageOutline outline;
  std::string reason;

  // Returns false so that a check can record its reason and fail in one statement.
  bool Over(std::string why) {
    reason = std::move(why);
    return false;
  }

  bool Element(const GumboElement& element) {
    const char* style = Attribute(element, "style");
    if (style) {
      outline.style_bytes += std::strlen(style);
      // Style text can name pictures and, by @import, style sheets, so both lists are handed over.
      ScanStyleText(style, kMaxAddressesEach, &outline.images, &outline.style_sheets);
    }
    if (const char* background = Attribute(element, "background")) AddAddress(background, &outline.images);
    switch (element.tag) {
      case GUMBO_TAG_IMG:
        if (const char* src = Attribute(element, "src")) AddAddress(src, &outline.images);
        break;
      case GUMBO_TAG_LINK: {
        const char* rel = Attribute(element, "rel");
        const char* href = Attribute(element, "href");
        if (rel && href && strcasecmp(rel, "stylesheet") == 0) AddAddress(href, &outline.style_sheets);
        break;
      }
      case GUMBO_TAG_BASE:
        // The first base element with a non-empty href wins; later ones are ignored.
        if (const char* href = Attribute(element, "href"); href && outline.base.empty()) outline.base = href;
        break;
      case GUMBO_TAG_STYLE:
        for (unsigned i = 0; i < element.children.length; ++i) {
          const auto* child = static_cast<const GumboNode*>(element.children.data[i]);
          if (child->type != GUMBO_NODE_TEXT && child->type != GUMBO_NODE_WHITESPACE) continue;
          outline.style_bytes += std::strlen(child->v.text.text);
          ScanStyleText(child->v.text.text, kMaxAddressesEach, &outline.images, &outline.style_sheets);
        }
        break;
      default:
        break;
    }
    // The total runs over the whole page, attributes and style elements together, and is tested
    // after each element. Exactly the limit still passes.
    return outline.style_bytes <= limits.max_style_bytes ||
           Over("more than " + std::to_string(limits.max_style_bytes) + " bytes of style text");
  }

  // Without recursion: the tree may be as deep as the parser's budget allowed.
  bool Run(const GumboNode* root) {
    struct Visit {
      const GumboNode* node;
      int depth;
      int tables;
    };
    // The root stands at depth 1, inside no table.
    std::vector<Visit> stack{{root, 1, 0}};
    while (!stack.empty()) {
      const Visit visit = stack.back();
      stack.pop_back();
      const GumboNode* node = visit.node;
      const bool is_element = node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
      // A table counts itself, so its own node already bears the weight of one table.
      const int tables = visit.tables + (is_element && node->v.element.tag == GUMBO_TAG_TABLE ? 1 : 0);
      // Anything that is not text counts as one piece.
      size_t pieces = 1;
      if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        pieces = TextPieces(node->v.text.text);
      }
      outline.nodes += pieces;
      // A text of 10 pieces at depth 5 adds 50 here; inside two tables it adds 10 * 8 = 80 to the
      // table work.
      outline.depth_work += pieces * uint64_t(visit.depth);
      outline.table_work += pieces * TableWeight(std::min(tables, limits.max_table_depth + 1));
      outline.depth = std::max(outline.depth, visit.depth);
      outline.table_depth = std::max(outline.table_depth, tables);
      // The limits are tested at each node, before its children are pushed, so a page beyond them
      // is left early.
      if (outline.nodes > limits.max_nodes) return Over("more than " + std::to_string(limits.max_nodes) + " pieces");
      if (visit.depth > limits.max_depth) return Over("nested deeper than " + std::to_string(limits.max_depth));
      if (tables > limits.max_table_depth) {
        return Over("tables nested deeper than " + std::to_string(limits.max_table_depth));
      }
      if (outline.depth_work > limits.max_depth_work) return Over("its nesting would take too long to lay out");
      if (outline.table_work > limits.max_table_work) return Over("its tables would take too long to lay out");
      if (!is_element) continue;
      const GumboElement& element = node->v.element;
      if (!Element(element)) return false;
      // Pushed last to first, so that they are popped in document order. The address lists then
      // follow the page, and their cap keeps the earliest ones.
      for (unsigned i = element.children.length; i-- > 0;) {
        stack.push_back({static_cast<const GumboNode*>(element.children.data[i]), visit.depth + 1, tables});
      }
    }
    return true;
  }
};

// Finds `word` (ASCII, lower case) at `at` without regard to case.
bool WordAt(std::string_view text, size_t at, std::string_view word) {
  // `at` must not be past the end of `text`, or the unsigned subtraction would wrap.
  if (text.size() - at < word.size()) return false;
  return strncasecmp(text.data() + at, word.data(), word.size()) == 0;
}

// The address of a url(...) or a quoted string that starts at `at`; `end`
// is set past it.
std::string_view AddressAt(std::string_view css, size_t at, size_t* end) {
  while (at < css.size() && IsBlank(static_cast<unsigned char>(css[at]))) ++at;
  bool in_url = WordAt(css, at, "url(");
  if (in_url) at += 4;
  while (at < css.size() && IsBlank(static_cast<unsigned char>(css[at]))) ++at;
  char quote = at < css.size() && (css[at] == '"' || css[at] == '\'') ? css[at] : 0;
  if (quote) ++at;
  // Neither form is here, as after a bare "@import". The empty address is dropped by AddAddress,
  // and the caller goes on from where the reading stopped.
  if (!quote && !in_url) {
    *end = at;
    return {};
  }
  // Runs to the closing quote, or to ')' when unquoted. For url("a.png") the end is set just past
  // the quote, and the caller skips the ')' as ordinary text. An address left open runs to the end
  // of the text.
  size_t stop = at;
  while (stop < css.size() && (quote ? css[stop] != quote : css[stop] != ')')) ++stop;
  *end = std::min(stop + 1, css.size());
  return css.substr(at, stop - at);
}

}  // namespace

// Each branch moves `at` forward, so the scan ends. Comments are skipped first, so addresses
// inside them are not listed. @import takes its whole url(...) with it, which keeps a style sheet
// out of the images.
void ScanStyleText(std::string_view css, size_t max_each, std::vector<std::string>* images,
                   std::vector<std::string>* imports) {
  for (size_t at = 0; at < css.size();) {
    if (css.compare(at, 2, "/*") == 0) {
      size_t close = css.find("*/", at + 2);
      at = close == std::string_view::npos ? css.size() : close + 2;
    } else if (WordAt(css, at, "@import")) {
      std::string_view address = AddressAt(css, at + 7, &at);
      // `max_each` can only lower the cap: AddAddress applies kMaxAddressesEach as well.
      if (imports->size() < max_each) AddAddress(address, imports);
    } else if (WordAt(css, at, "url(")) {
      std::string_view address = AddressAt(css, at, &at);
      if (images->size() < max_each) AddAddress(address, images);
    } else {
      ++at;
    }
  }
}

std::optional<PageOutline> CheckPage(const std::string& page, const PageLimits& limits, std::string* reason,
                                     const std::function<bool()>& cancelled) {
  // The view stops at the first NUL, while the size test below counts the whole string.
  const std::string_view text(page.c_str());
  if (page.size() > limits.max_bytes) {
    *reason = "larger than " + std::to_string(limits.max_bytes) + " bytes";
    return std::nullopt;
  }
  // With the default depth of 80 this refuses at the 321st tag held open. Pages between the two
  // depths are left to the walk.
  if (MarkupNestedBeyond(text, kMarkupDepthFactor * limits.max_depth)) {
    *reason = "nested deeper than " + std::to_string(limits.max_depth);
    return std::nullopt;
  }
  const ULONGLONG deadline = GetTickCount64() + limits.max_parse_ms;
  bool over_time = false, stopped = false;
  // The callback returns false to stop the parse. Its two flags live outside it, so that the
  // reason can be told apart afterwards.
  const PageParse parse(text, limits.max_parser_bytes, [&] {
    over_time = GetTickCount64() > deadline;
    stopped = cancelled && cancelled();
    return !over_time && !stopped;
  });
  std::optional<PageOutline> outline;
  if (!parse.Output()) {
    *reason = parse.OverMemory() ? "its parse needs more than " + std::to_string(limits.max_parser_bytes) + " bytes"
              : stopped          ? "left before it was parsed"
                                 : "not parsed within " + std::to_string(limits.max_parse_ms) + " ms";
  } else {
    Walk walk{limits, {}, {}};
    if (walk.Run(parse.Output()->root)) {
      // The outline holds copies of its strings, so it stays valid once the parse is gone.
      outline = std::move(walk.outline);
    } else {
      *reason = walk.reason;
    }
  }
  return outline;
}

}  // namespace web
