/*
 * Fetches the style sheets and pictures a page's outline names, one at a time, and returns those
 * that arrived and fitted. A Fetcher keeps the running totals, and Get checks them before each
 * request, so sheets and pictures draw on one allowance. Sheets go first because the pictures they
 * name join the list. A failed address is logged and left out without ending the rest.
 */
#include "platform/web/page_resources.h"

#include <litehtml/url.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/core/time.h"
#include "platform/web/fetch.h"

namespace web {
namespace {

std::string SchemeOf(const std::string& url) {
  std::string scheme = litehtml::url(url).scheme();
  // Lower case, so that schemes can be compared as plain text. The parameter is unsigned char
  // because tolower is undefined for negative values.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return scheme;
}

// How many addresses a style sheet may add to the fetch list.
constexpr size_t kMaxSheetAddresses = 64;

// Holds references to the page address, the budget and the cancel callback, so all three must
// outlive it.
class Fetcher {
 public:
  Fetcher(const std::string& page_url, const ResourceBudget& budget, const std::function<bool()>& cancelled,
          size_t style_bytes)
      : page_url_(page_url),
        budget_(budget),
        cancelled_(cancelled),
        deadline_(GetTickCount64() + budget.max_ms),
        style_bytes_(style_bytes) {}

  // A style sheet's text, with the addresses it names added to `images`
  // (resolved against the sheet) and to `imports`.
  void StyleSheet(const std::string& url, std::vector<std::string>* images, std::vector<std::string>* imports) {
    if (!FirstTry(url)) return;
    // The min keeps the subtraction from wrapping when the page's own style text is already over
    // the limit: the room is then 0.
    const size_t room = budget_.max_style_bytes - std::min(style_bytes_, budget_.max_style_bytes);
    std::optional<std::vector<uint8_t>> bytes = Get(url, std::min(room, budget_.max_bytes_each), {});
    if (!bytes) return;
    std::string css(bytes->begin(), bytes->end());
    style_bytes_ += css.size();
    std::vector<std::string> named_images, named_imports;
    ScanStyleText(css, kMaxSheetAddresses, &named_images, &named_imports);
    for (const std::string& image : named_images) images->push_back(ResolveAddress(url, image));
    for (const std::string& import : named_imports) imports->push_back(ResolveAddress(url, import));
    out_.style_sheets.emplace(url, std::move(css));
  }

  void Image(const std::string& url) {
    if (!FirstTry(url)) return;
    // With 2097152 pixels allowed and 2000000 used, 97152 are left: a 300x300 picture fits and a
    // 400x300 one does not.
    const size_t room = budget_.max_pixels - std::min(pixels_, budget_.max_pixels);
    // Cut off as soon as the picture's first bytes tell its size.
    auto fits = [room](std::span<const uint8_t> head, std::string* reason) {
      std::optional<ImageSize> size = PageImageSize(head);
      // While the size cannot be told yet the fetch goes on; a picture that never shows it here
      // still meets the same limit in DecodePageImage.
      if (!size || size_t(size->width) * size_t(size->height) <= room) return true;
      *reason = "image of " + std::to_string(size->width) + "x" + std::to_string(size->height) +
                " beyond the page's pictures' budget";
      return false;
    };
    std::optional<std::vector<uint8_t>> bytes = Get(url, budget_.max_bytes_each, fits);
    if (!bytes) return;
    std::string error;
    std::optional<PageImage> image = DecodePageImage(*bytes, room, &error);
    if (!image) {
      Drop(url, error);
      return;
    }
    pixels_ += size_t(image->width) * size_t(image->height);
    out_.images.emplace(url, std::make_shared<const PageImage>(std::move(*image)));
  }

  PageResources Take() {
    // Counts only what the budget or a cancel turned away; addresses that failed were logged one
    // by one by Drop.
    if (skipped_) {
      std::fprintf(stderr, "web: %s: %zu pictures and style sheets left out (%s)\n", page_url_.c_str(), skipped_,
                   skip_reason_.c_str());
    }
    // Moves the results out, so this is the last call on a Fetcher.
    return std::move(out_);
  }

 private:
  // Each address is tried once, and only one the page may load.
  bool FirstTry(const std::string& url) {
    // Recorded before the permission check, so a refused address is logged once however often it
    // is named. Sheets and pictures share the set.
    if (!tried_.insert(url).second) return false;
    if (MayLoadInto(url, page_url_)) return true;
    Drop(url, "not loaded into " + page_url_);
    return false;
  }

  // What the budget leaves for one more fetch, or why nothing.
  std::optional<std::string> Exhausted() {
    if (cancelled_()) return "the page was left";
    // Tested before the count goes up, so a max_count of 64 lets exactly 64 fetches through.
    if (count_ >= budget_.max_count) return "more than " + std::to_string(budget_.max_count) + " addresses";
    if (bytes_ >= budget_.max_bytes) return "more than " + std::to_string(budget_.max_bytes) + " bytes in all";
    if (GetTickCount64() >= deadline_) return "they took longer than " + std::to_string(budget_.max_ms) + " ms";
    return std::nullopt;
  }

  std::optional<std::vector<uint8_t>> Get(const std::string& url, size_t max_bytes,
                                          std::function<bool(std::span<const uint8_t>, std::string*)> accept) {
    if (std::optional<std::string> why = Exhausted()) {
      // Only the first reason is kept; later ones just add to the count.
      if (!skipped_++) skip_reason_ = *why;
      return std::nullopt;
    }
    // Counted before the fetch, so an address that fails uses up its place too.
    ++count_;
    FetchRequest request;
    request.url = url;
    request.timeout_ms = uint32_t(std::min<ULONGLONG>(budget_.max_ms_each, deadline_ - GetTickCount64()));
    // Exhausted has just shown that bytes_ is below the total, so this cannot wrap. With 7.5 MiB
    // of 8 used, a picture gets 512 KiB, not its usual 1 MiB.
    request.max_bytes = std::min(max_bytes, budget_.max_bytes - bytes_);
    request.cancelled = cancelled_;
    request.accept = std::move(accept);
    FetchResult result = Fetch(request);
    // Added before the result is judged, so the body of an error answer counts against the total
    // as well.
    bytes_ += result.body.size();
    if (!result.ok || result.status >= 400) {
      Drop(url, result.ok ? "HTTP status " + std::to_string(result.status) : result.error);
      return std::nullopt;
    }
    return std::move(result.body);
  }

  void Drop(const std::string& url, const std::string& why) {
    std::fprintf(stderr, "web: %s: left out of %s: %s\n", url.c_str(), page_url_.c_str(), why.c_str());
  }

  const std::string& page_url_;
  const ResourceBudget& budget_;
  const std::function<bool()>& cancelled_;
  // Fixed at construction, so the time is shared by all fetches and does not start afresh for
  // each.
  const ULONGLONG deadline_;
  // Starts at the size of the page's own style text, which shares the limit with the fetched
  // sheets.
  size_t style_bytes_;
  size_t count_ = 0;
  size_t bytes_ = 0;
  size_t pixels_ = 0;
  size_t skipped_ = 0;
  std::string skip_reason_;
  std::set<std::string> tried_;
  PageResources out_;
};

}  // namespace

bool MayLoadInto(const std::string& url, const std::string& page_url) {
  const std::string scheme = SchemeOf(url);
  // Any other scheme is refused, and so is an address without one, so relative addresses must be
  // resolved first.
  return scheme == "http" || scheme == "https" || (scheme == "file" && SchemeOf(page_url) == "file");
}

std::string ResolveAddress(const std::string& base, const std::string& url) {
  if (base.empty()) return url;
  return litehtml::resolve(litehtml::url(base), litehtml::url(url)).string();
}

PageResources FetchPageResources(const PageOutline& outline, const std::string& page_url,
                                 const ResourceBudget& budget, const std::function<bool()>& cancelled) {
  // The outline's base may itself be relative, so it is resolved against the page's address before
  // anything is resolved against it.
  const std::string base = outline.base.empty() ? page_url : ResolveAddress(page_url, outline.base);
  Fetcher fetcher(page_url, budget, cancelled, outline.style_bytes);
  std::vector<std::string> images, sheets, imports;
  for (const std::string& image : outline.images) images.push_back(ResolveAddress(base, image));
  for (const std::string& sheet : outline.style_sheets) sheets.push_back(ResolveAddress(base, sheet));
  // Style sheets first: they name pictures too. One level of imports.
  for (const std::string& sheet : sheets) fetcher.StyleSheet(sheet, &images, &imports);
  // Takes the imports found in imported sheets, which are not followed. A separate list is needed
  // because adding to imports while looping over it would invalidate the loop.
  std::vector<std::string> deeper;
  for (const std::string& import : imports) fetcher.StyleSheet(import, &images, &deeper);
  // Pictures come last and get whatever count, bytes and time the sheets have left.
  for (const std::string& image : images) fetcher.Image(image);
  return fetcher.Take();
}

}  // namespace web
