#include "platform/web/html_browser.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/gbk.h"
#include "platform/core/time.h"
#include "platform/web/default_style.h"
#include "platform/web/fetch.h"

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

}  // namespace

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

HtmlBrowser::HtmlBrowser(BrowserHost& host)
    : host_(host), container_(*this), mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->host = &host;
  mailbox_->browser = this;
  context_.load_master_stylesheet(kDefaultStyle);
}

// Workers are stopped and joined, never left running: one still inside
// libcurl while the process exits races the TLS library's clean-up.
HtmlBrowser::~HtmlBrowser() {
  {
    std::lock_guard<std::mutex> lock(mailbox_->mutex);
    mailbox_->host = nullptr;  // a fetch still running finds nobody to show its page to
    mailbox_->browser = nullptr;
  }
  for (Worker& worker : workers_) worker.page->dropped = true;
  for (Worker& worker : workers_) worker.thread.join();
}

void HtmlBrowser::DropFetch() {
  if (fetch_) fetch_->dropped = true;
  fetch_.reset();
  std::erase_if(workers_, [](Worker& worker) {
    if (!worker.page->finished) return false;
    worker.thread.join();
    return true;
  });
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
  request.max_bytes = kMaxPageBytes;
  DropFetch();
  auto fetch = std::make_shared<PendingPage>(navigation.url);
  request.cancelled = [fetch] { return fetch->dropped.load(); };
  // The worker holds only what it owns; the page goes back through the
  // host to the owner's thread, where a browser that is gone or has moved
  // on to another navigation lets it drop.
  workers_.reserve(workers_.size() + 1);  // a started thread is never dropped unjoined
  try {
    workers_.push_back({fetch, std::thread([box = mailbox_, fetch, request = std::move(request)] {
                          FetchResult result = web::Fetch(request);
                          PostTo(box, [fetch, result = std::move(result)](HtmlBrowser& browser) mutable {
                            browser.Finish(fetch, std::move(result));
                          });
                          fetch->finished = true;
                        })});
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "web: %s: cannot start the fetch: %s\n", navigation.url.c_str(), error.what());
    host_.NavigateError(navigation.url, "cannot start the fetch");
    return;
  }
  fetch_ = std::move(fetch);
}

void HtmlBrowser::Finish(const std::shared_ptr<PendingPage>& fetch, FetchResult result) {
  if (fetch_ != fetch) return;
  fetch_.reset();
  if (!result.ok || result.status >= 400) {
    std::string reason = result.ok ? "HTTP status " + std::to_string(result.status) : result.error;
    std::fprintf(stderr, "web: %s: %s\n", fetch->url.c_str(), reason.c_str());
    host_.NavigateError(fetch->url, reason);
    return;
  }
  std::string url = result.final_url.empty() ? fetch->url : result.final_url;
  Show(std::move(result.body), result.content_type, url);
  host_.DocumentComplete(url);
}

void HtmlBrowser::LoadHtml(std::string_view html, const std::string& url) {
  DropFetch();
  std::vector<uint8_t> body(html.begin(), html.end());
  Show(std::move(body), "text/html; charset=utf-8", url);
}

void HtmlBrowser::Show(std::vector<uint8_t> body, const std::string& content_type, const std::string& url) {
  url_ = url;
  container_.SetBaseUrl(url);
  resources_deadline_ = GetTickCount64() + kPageResourcesTimeoutMs;
  std::string text = Lower(content_type).starts_with("text/plain")
                         ? "<pre>" + std::string(body.begin(), body.end()) + "</pre>"
                         : PageText(body, content_type);
  document_ = litehtml::document::createFromString(text.c_str(), &container_, &context_);
  scroll_y_ = 0;
  Relayout();
}

void HtmlBrowser::Relayout() {
  container_.SetClientSize(width_, height_);
  if (document_ && width_ > 0) document_->render(width_);
  ScrollTo(scroll_y_);
  host_.Invalidate();
}

void HtmlBrowser::Resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  Relayout();
}

int HtmlBrowser::ContentHeight() const { return document_ ? document_->height() : 0; }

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
  if (!document_) return;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, 0, 0, width_, height_);
  litehtml::position clip;
  clip.x = 0;
  clip.y = 0;
  clip.width = width_;
  clip.height = height_;
  container_.BeginDraw(dc);
  document_->draw(reinterpret_cast<litehtml::uint_ptr>(dc), 0, -scroll_y_, &clip);
  container_.EndDraw();
  RestoreDC(dc, saved);
}

void HtmlBrowser::MouseMove(int x, int y) {
  litehtml::position::vector redraw;
  if (document_ && document_->on_mouse_over(x, y + scroll_y_, x, y, redraw)) host_.Invalidate();
}

void HtmlBrowser::LButtonDown(int x, int y) {
  litehtml::position::vector redraw;
  if (document_ && document_->on_lbutton_down(x, y + scroll_y_, x, y, redraw)) host_.Invalidate();
}

void HtmlBrowser::LButtonUp(int x, int y) {
  litehtml::position::vector redraw;
  if (document_ && document_->on_lbutton_up(x, y + scroll_y_, x, y, redraw)) host_.Invalidate();
}

void HtmlBrowser::MouseLeave() {
  litehtml::position::vector redraw;
  if (document_ && document_->on_mouse_leave(redraw)) host_.Invalidate();
}

void HtmlBrowser::MouseWheel(int delta) { ScrollBy(-delta * kWheelStepPx / 120); }

std::optional<RECT> HtmlBrowser::PlacementOf(const std::string& selector) const {
  if (!document_) return std::nullopt;
  litehtml::element::ptr element = document_->root()->select_one(selector);
  if (!element) return std::nullopt;
  // The border box: the content with its padding and borders.
  litehtml::position p = element->get_placement();
  litehtml::margins padding = element->get_paddings(), borders = element->get_borders();
  int left = p.x - padding.left - borders.left;
  int top = p.y - padding.top - borders.top - scroll_y_;
  return RECT{left, top, p.x + p.width + padding.right + borders.right,
              p.y + p.height + padding.bottom + borders.bottom - scroll_y_};
}

std::optional<std::vector<uint8_t>> HtmlBrowser::LoadResource(const std::string& url) {
  // A page from the web may not read local files into itself.
  std::string scheme = SchemeOf(url);
  bool allowed = scheme == "http" || scheme == "https" || (scheme == "file" && SchemeOf(url_) == "file");
  if (!allowed) {
    std::fprintf(stderr, "web: %s: not loaded into %s\n", url.c_str(), url_.c_str());
    return std::nullopt;
  }
  const uint64_t now = GetTickCount64();
  if (now >= resources_deadline_) {
    std::fprintf(stderr, "web: %s: skipped, the page's pictures took too long\n", url.c_str());
    return std::nullopt;
  }
  FetchRequest request;
  request.url = url;
  request.timeout_ms = uint32_t(std::min<uint64_t>(kResourceTimeoutMs, resources_deadline_ - now));
  request.max_bytes = kMaxResourceBytes;
  FetchResult result = web::Fetch(request);
  if (!result.ok || result.status >= 400) {
    std::fprintf(stderr, "web: %s: %s\n", url.c_str(),
                 result.ok ? ("HTTP status " + std::to_string(result.status)).c_str() : result.error.c_str());
    return std::nullopt;
  }
  return std::move(result.body);
}

void HtmlBrowser::OnAnchorClick(const std::string& href) {
  if (href.starts_with("#")) return;  // within the page: nothing to fetch
  Navigation navigation;
  navigation.url = container_.Resolve(href);
  // Not from inside litehtml's event handling: the host may replace the page.
  PostTo(mailbox_, [navigation = std::move(navigation)](HtmlBrowser& browser) mutable {
    browser.Navigate(std::move(navigation));
  });
}

}  // namespace web
