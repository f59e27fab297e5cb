#include "platform/web/html_browser.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include <litehtml/url.h>

#include "platform/core/gbk.h"
#include "platform/web/fetch.h"
#include "platform/web/page_check.h"

namespace web {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

std::string SchemeOf(const std::string& url) { return Lower(litehtml::url(url).scheme()); }

// The page's text as UTF-8: GBK pages (by their content type, else by a
// charset named near their start) are converted.
std::string PageText(const std::vector<uint8_t>& body, const std::string& content_type) {
  std::string text(body.begin(), body.end());
  std::string declared = Lower(content_type);
  if (declared.find("charset=") == std::string::npos) declared = Lower(text.substr(0, 2048));
  size_t at = declared.find("charset=");
  if (at != std::string::npos) {
    std::string charset = declared.substr(at + 8, 12);
    if (!charset.empty() && (charset[0] == '"' || charset[0] == '\'')) charset.erase(0, 1);
    if (charset.starts_with("gb")) return GbkToUtf8(text);
  }
  return text;
}

std::vector<std::string> HeaderLines(const std::string& block) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < block.size()) {
    size_t end = block.find("\r\n", start);
    if (end == std::string::npos) end = block.size();
    if (end > start) lines.push_back(block.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The document litehtml is given: plain text as it stands, a page as UTF-8.
std::string DocumentText(const std::vector<uint8_t>& body, const std::string& content_type) {
  if (Lower(content_type).starts_with("text/plain")) return "<pre>" + std::string(body.begin(), body.end()) + "</pre>";
  return PageText(body, content_type);
}

constexpr int kNoticeMarginPx = 8;
constexpr COLORREF kNoticeColour = RGB(64, 64, 64);

}  // namespace

const char HtmlBrowser::kTextPageRefused[] = "网页过大或过于复杂，无法显示。";
const char HtmlBrowser::kTextPageFailed[] = "网页无法打开。";

struct HtmlBrowser::PageSource {
  std::string text;  // UTF-8
  std::string url;
  PageResources resources;
};

struct HtmlBrowser::PreparedPage {
  std::string url;  // after redirects
  std::unique_ptr<PageDocument> page;  // built and laid out within the limits
  std::shared_ptr<const PageSource> source;
  std::string failed;   // why the page could not be had
  std::string refused;  // why it is beyond the limits
  // Built again after a call into it was stopped by its time; it is shown
  // scrolled as it was, and the host is not told again.
  bool built_again = false;
  int scroll_y = 0;
};

struct HtmlBrowser::PendingPage {
  explicit PendingPage(std::string page_url) : url(std::move(page_url)) {}
  std::string url;
  std::atomic<bool> dropped{false};   // superseded, or the browser is going
  std::atomic<bool> finished{false};  // its worker is done and can be joined
};

// The browser clears `host` when it goes; a worker posts only while it is set,
// and a posted task runs only if the browser was still there when it ran (both
// happen on the owner's thread).
struct HtmlBrowser::Mailbox {
  std::mutex mutex;
  BrowserHost* host = nullptr;
  HtmlBrowser* browser = nullptr;
};

void HtmlBrowser::PostTo(const std::shared_ptr<Mailbox>& box, std::function<void(HtmlBrowser&)> task) {
  std::lock_guard<std::mutex> lock(box->mutex);
  if (!box->host) return;
  box->host->Post([box, task = std::move(task)] {
    HtmlBrowser* browser;
    {
      std::lock_guard<std::mutex> inner(box->mutex);
      browser = box->browser;
    }
    if (browser) task(*browser);
  });
}

HtmlBrowser::HtmlBrowser(BrowserHost& host, const LayoutClocks& clocks)
    : host_(host), clocks_(clocks), mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->host = &host;
  mailbox_->browser = this;
}

// Workers are stopped and joined, never left running: one still inside
// libcurl while the process exits races the TLS library's clean-up. Each
// looks for its stop while it fetches and while its page is built.
HtmlBrowser::~HtmlBrowser() {
  {
    std::lock_guard<std::mutex> lock(mailbox_->mutex);
    mailbox_->host = nullptr;  // a fetch still running finds nobody to show its page to
    mailbox_->browser = nullptr;
  }
  for (Worker& worker : workers_) worker.page->dropped = true;
  for (Worker& worker : workers_) worker.thread.join();
}

void HtmlBrowser::JoinFinished() {
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.page->finished) return false;
    worker.thread.join();
    return true;
  });
}

void HtmlBrowser::DropFetch() {
  if (fetch_) fetch_->dropped = true;
  fetch_.reset();
  JoinFinished();
}

void HtmlBrowser::Navigate(Navigation navigation) {
  if (host_.BeforeNavigate(navigation)) return;
  std::string scheme = SchemeOf(navigation.url);
  if (Lower(navigation.url) == "about:blank") {
    LoadHtml("", navigation.url);
    host_.DocumentComplete(navigation.url);
    return;
  }
  if (scheme != "http" && scheme != "https" && scheme != "file") {
    std::fprintf(stderr, "web: %s: addresses of this kind are not opened\n", navigation.url.c_str());
    host_.NavigateError(navigation.url, "unsupported address");
    return;
  }
  FetchRequest request;
  request.url = navigation.url;
  request.headers = HeaderLines(navigation.headers);
  if (!navigation.post_data.empty()) {
    request.method = "POST";
    request.body = std::move(navigation.post_data);
  }
  request.timeout_ms = kPageTimeoutMs;
  request.max_bytes = PageLimits{}.max_bytes;
  // Fetches being stopped end within a moment; a host that makes the view
  // navigate faster than that gets no more threads, and the page already
  // on its way stays so.
  JoinFinished();
  if (workers_.size() >= kMaxFetchThreads) {
    std::fprintf(stderr, "web: %s: not opened, %zu fetches are still running\n", navigation.url.c_str(),
                 workers_.size());
    host_.NavigateError(navigation.url, "too many fetches");
    return;
  }
  DropFetch();
  if (!StartWorker(navigation.url, [request = std::move(request), width = width_, height = height_,
                                    &clocks = clocks_](const std::atomic<bool>& dropped) mutable {
        request.cancelled = [&dropped] { return dropped.load(); };
        return Prepare(request, width, height, dropped, clocks);
      })) {
    host_.NavigateError(navigation.url, "cannot start the fetch");
  }
}

// The worker holds only what it owns (the page on its way before it was
// let go); the page goes back through the host to the owner's thread,
// where a browser that is gone or has moved on to another navigation lets
// it drop. It is laid out for the view's size now:
// the view lays it out again if that changes meanwhile.
bool HtmlBrowser::StartWorker(const std::string& url, WorkerJob job) {
  auto fetch = std::make_shared<PendingPage>(url);
  workers_.reserve(workers_.size() + 1);  // a started thread is never dropped unjoined
  try {
    workers_.push_back({fetch, std::thread([box = mailbox_, fetch, job = std::move(job)] {
                          auto page = std::make_shared<PreparedPage>(job(fetch->dropped));
                          PostTo(box, [fetch, page](HtmlBrowser& browser) { browser.Finish(fetch, std::move(*page)); });
                          fetch->finished = true;
                        })});
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "web: %s: cannot start a worker: %s\n", url.c_str(), error.what());
    return false;
  }
  fetch_ = std::move(fetch);
  return true;
}

HtmlBrowser::PreparedPage HtmlBrowser::Prepare(const FetchRequest& request, int width, int height,
                                               const std::atomic<bool>& dropped, const LayoutClocks& clocks) {
  PreparedPage page;
  page.url = request.url;
  FetchResult result = web::Fetch(request);
  if (result.over_size) {
    page.refused = result.error;
    return page;
  }
  if (!result.ok || result.status >= 400) {
    page.failed = result.ok ? "HTTP status " + std::to_string(result.status) : result.error;
    return page;
  }
  if (!result.final_url.empty()) page.url = result.final_url;
  std::string text = DocumentText(result.body, result.content_type);
  result.body = {};
  std::optional<PageOutline> outline = CheckPage(text, PageLimits{}, &page.refused, request.cancelled);
  if (!outline) return page;
  PageResources resources = FetchPageResources(*outline, page.url, ResourceBudget{}, request.cancelled);
  if (request.cancelled()) {  // nobody waits for it
    page.failed = "left before it was laid out";
    return page;
  }
  Build(page, std::make_shared<const PageSource>(PageSource{std::move(text), page.url, std::move(resources)}), width,
        height, &dropped, clocks);
  return page;
}

void HtmlBrowser::Build(PreparedPage& page, std::shared_ptr<const PageSource> source, int width, int height,
                        const std::atomic<bool>* dropped, const LayoutClocks& clocks) {
  page.page = PageDocument::Build(source->text, source->url, source->resources, width, height, LayoutLimits{},
                                  &page.refused, dropped, clocks);
  if (!page.page && dropped && *dropped) {  // stopped half way: not the page's fault
    page.refused.clear();
    page.failed = "left before it was laid out";
  }
  page.source = std::move(source);
}

void HtmlBrowser::Finish(const std::shared_ptr<PendingPage>& fetch, PreparedPage page) {
  if (fetch_ != fetch) return;
  fetch_.reset();
  const std::string url = page.url;
  if (page.built_again) {
    if (!page.page) {
      std::fprintf(stderr, "web: %s: refused: %s\n", url.c_str(), page.refused.c_str());
      ShowNotice(kTextPageRefused);
      return;
    }
    const int scroll_y = page.scroll_y;
    Show(std::move(page));
    ScrollTo(scroll_y);
    return;
  }
  if (!page.failed.empty() || !page.refused.empty()) {
    const std::string& reason = page.failed.empty() ? page.refused : page.failed;
    std::fprintf(stderr, "web: %s: %s: %s\n", url.c_str(), page.failed.empty() ? "refused" : "not opened",
                 reason.c_str());
    url_ = url;
    ShowNotice(page.failed.empty() ? kTextPageRefused : kTextPageFailed);
    host_.NavigateError(url, reason);
    return;
  }
  Show(std::move(page));
  host_.DocumentComplete(url);
}

void HtmlBrowser::LoadHtml(std::string_view html, const std::string& url) {
  DropFetch();
  const std::string text(html);
  PreparedPage page;
  page.url = url;
  url_ = url;
  if (CheckPage(text, PageLimits{}, &page.refused)) {
    Build(page, std::make_shared<const PageSource>(PageSource{text, url, {}}), width_, height_, nullptr, clocks_);
  }
  if (!page.page) {
    std::fprintf(stderr, "web: %s: refused: %s\n", url.c_str(), page.refused.c_str());
    ShowNotice(kTextPageRefused);
    return;
  }
  Show(std::move(page));
}

void HtmlBrowser::Show(PreparedPage page) {
  url_ = page.url;
  notice_.clear();
  page_ = std::move(page.page);
  source_ = std::move(page.source);
  built_again_ = page.built_again;
  scroll_y_ = 0;
  if (!page_->LaidOutFor(width_, height_)) {
    Relayout();
    return;
  }
  host_.Invalidate();
}

void HtmlBrowser::ShowNotice(const char* text) {
  page_.reset();
  source_.reset();
  notice_ = text;
  scroll_y_ = 0;
  host_.Invalidate();
}

// Only a call stopped by its time is forgiven, once in so many calls: one
// stopped by its work or by what its parse needs would be stopped again.
// A page forgiven while another is on its way is let go for that one.
void HtmlBrowser::DropPage(const std::string& reason) {
  const bool forgiven = page_->SpentBy() == OverrunCause::kTime &&
                        (!built_again_ || page_->Answered() >= kCallsToForgive);
  if (forgiven && fetch_) {
    std::fprintf(stderr, "web: %s: let go for the page on its way: %s\n", url_.c_str(), reason.c_str());
    page_.reset();
    source_.reset();
    host_.Invalidate();
    return;
  }
  if (forgiven && BuildAgain(reason)) return;
  std::fprintf(stderr, "web: %s: refused: %s\n", url_.c_str(), reason.c_str());
  ShowNotice(kTextPageRefused);
}

// The page is not to be trusted once a call into it was abandoned half
// way: until it is built again the view shows nothing.
bool HtmlBrowser::BuildAgain(const std::string& reason) {
  JoinFinished();
  if (!source_ || workers_.size() >= kMaxFetchThreads) return false;
  std::fprintf(stderr, "web: %s: built again: %s\n", url_.c_str(), reason.c_str());
  if (!StartWorker(url_, [source = source_, width = width_, height = height_, scroll_y = scroll_y_, url = url_,
                          &clocks = clocks_](const std::atomic<bool>& dropped) {
        PreparedPage page;
        page.url = url;
        page.built_again = true;
        page.scroll_y = scroll_y;
        Build(page, source, width, height, &dropped, clocks);
        return page;
      })) {
    return false;
  }
  page_.reset();
  host_.Invalidate();
  return true;
}

void HtmlBrowser::Relayout() {
  std::string reason;
  if (page_ && width_ > 0 && !page_->Layout(width_, height_, &reason)) {
    DropPage(reason);
    return;
  }
  ScrollTo(scroll_y_);
  host_.Invalidate();
}

void HtmlBrowser::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  Relayout();
}

int HtmlBrowser::ContentHeight() const { return page_ ? page_->Height() : 0; }

void HtmlBrowser::ScrollTo(int y) {
  int limit = std::max(0, ContentHeight() - height_);
  int clamped = std::clamp(y, 0, limit);
  if (clamped == scroll_y_) return;
  scroll_y_ = clamped;
  host_.Invalidate();
}

void HtmlBrowser::Draw(HDC dc) {
  RECT view{0, 0, width_, height_};
  FillRect(dc, &view, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (!page_) {
    if (notice_.empty()) return;
    RECT text{kNoticeMarginPx, kNoticeMarginPx, width_ - kNoticeMarginPx, height_ - kNoticeMarginPx};
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kNoticeColour);
    DrawText(dc, notice_.c_str(), int(notice_.size()), &text, DT_CENTER | DT_WORDBREAK);
    SelectObject(dc, old);
    return;
  }
  int saved = SaveDC(dc);
  IntersectClipRect(dc, 0, 0, width_, height_);
  std::string reason;
  const bool drawn = page_->Draw(dc, scroll_y_, &reason);
  RestoreDC(dc, saved);
  if (!drawn) {
    DropPage(reason);
    Draw(dc);
  }
}

void HtmlBrowser::MouseMove(int x, int y) {
  bool changed = false;
  std::string reason;
  if (!page_) return;
  if (!page_->MouseOver(x, y + scroll_y_, x, y, &changed, &reason)) return DropPage(reason);
  if (changed) host_.Invalidate();
}

void HtmlBrowser::LButtonDown(int x, int y) {
  bool changed = false;
  std::string reason;
  if (!page_) return;
  if (!page_->LButtonDown(x, y + scroll_y_, x, y, &changed, &reason)) return DropPage(reason);
  if (changed) host_.Invalidate();
}

void HtmlBrowser::LButtonUp(int x, int y) {
  bool changed = false;
  std::string reason;
  if (!page_) return;
  if (!page_->LButtonUp(x, y + scroll_y_, x, y, &changed, &reason)) return DropPage(reason);
  if (changed) host_.Invalidate();
  FollowClickedLinks();
}

void HtmlBrowser::MouseLeave() {
  bool changed = false;
  std::string reason;
  if (!page_) return;
  if (!page_->MouseLeave(&changed, &reason)) return DropPage(reason);
  if (changed) host_.Invalidate();
}

void HtmlBrowser::MouseWheel(int delta) { ScrollBy(-delta * kWheelStepPx / 120); }

// A page spent here is dropped by the next call that is not const.
std::optional<RECT> HtmlBrowser::PlacementOf(const std::string& selector) const {
  std::optional<RECT> box;
  std::string reason;
  if (!page_ || !page_->PlacementOf(selector, &box, &reason) || !box) return std::nullopt;
  box->top -= scroll_y_;
  box->bottom -= scroll_y_;
  return box;
}

void HtmlBrowser::FollowClickedLinks() {
  for (const std::string& href : page_->TakeClickedLinks()) {
    if (href.starts_with("#")) continue;  // within the page: nothing to fetch
    Navigation navigation;
    navigation.url = page_->Resolve(href);
    // Later, from the host's queue: the host may replace the page.
    PostTo(mailbox_, [navigation = std::move(navigation)](HtmlBrowser& browser) mutable {
      browser.Navigate(std::move(navigation));
    });
  }
}

}  // namespace web
