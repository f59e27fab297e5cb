// The web engine behind the HTML view: navigates (GET or POST, with the
// caller's headers), asks its host before every navigation so that the
// host may cancel it ("app:" addresses), fetches the page on a worker
// thread, lays it out with litehtml and draws it into any device context.
// It takes mouse input (links are clicked through the same before-navigate
// question) and scrolls. Nothing here needs a window: the window wrapper
// (html_window.h) and CHtmlView sit on top.
#pragma once

#include <litehtml/litehtml.h>
#include <litehtml/url.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/web/fetch.h"
#include "platform/web/gdi_container.h"

namespace web {

struct Navigation {
  std::string url;
  uint32_t flags = 0;
  std::string target_frame;
  std::string headers;         // "Name: value" lines, each ended by CRLF
  std::vector<uint8_t> post_data;  // non-empty: a POST
};

class BrowserHost {
 public:
  virtual ~BrowserHost() = default;
  // Before every navigation, on the owner's thread: true cancels it.
  virtual bool BeforeNavigate(const Navigation& navigation) = 0;
  virtual void DocumentComplete(const std::string& url) = 0;
  virtual void NavigateError(const std::string& url, const std::string& reason) = 0;
  // Runs `task` later on the owner's thread (from any thread).
  virtual void Post(std::function<void()> task) = 0;
  // The picture changed.
  virtual void Invalidate() = 0;
};

class HtmlBrowser final : private PageSource {
 public:
  // Bounds of every fetch the browser makes.
  static constexpr uint32_t kPageTimeoutMs = 30000;
  static constexpr uint32_t kResourceTimeoutMs = 5000;
  // All pictures and style sheets of one page together: they are fetched
  // on the owner's thread while the page is laid out.
  static constexpr uint32_t kPageResourcesTimeoutMs = 10000;
  static constexpr size_t kMaxPageBytes = 4u << 20;
  static constexpr size_t kMaxResourceBytes = 4u << 20;
  static constexpr int kWheelStepPx = 48;

  explicit HtmlBrowser(BrowserHost& host);
  // Stops the fetches still running and waits for them (about a second at
  // most): none outlives the browser.
  ~HtmlBrowser() override;
  HtmlBrowser(const HtmlBrowser&) = delete;
  HtmlBrowser& operator=(const HtmlBrowser&) = delete;

  // Asks the host, then fetches and shows the page; DocumentComplete or
  // NavigateError follows through the host's Post. A newer navigation
  // supersedes one still being fetched.
  void Navigate(Navigation navigation);
  // Shows `html` (UTF-8) as the page at `url`, at once, without asking.
  void LoadHtml(std::string_view html, const std::string& url);

  void Resize(int width, int height);
  // Draws the view (white where the page draws nothing) at (0, 0).
  void Draw(HDC dc);

  void MouseMove(int x, int y);
  void LButtonDown(int x, int y);
  void LButtonUp(int x, int y);
  void MouseLeave();
  void MouseWheel(int delta);  // WHEEL_DELTA units, positive: up

  void ScrollTo(int y);
  void ScrollBy(int dy) { ScrollTo(scroll_y_ + dy); }
  int ScrollY() const { return scroll_y_; }
  int ContentHeight() const;

  const std::string& LocationUrl() const { return url_; }
  std::string Title() const { return container_.Caption(); }
  // Where the first element matching the CSS selector lies in the view (its
  // border box). Blocks only: litehtml keeps no single box for an inline
  // element.
  std::optional<RECT> PlacementOf(const std::string& selector) const;

 private:
  struct PendingPage;  // a navigation's fetch, shared with its worker
  struct Mailbox;  // how workers reach the host while the browser lives

  struct Worker {
    std::shared_ptr<PendingPage> page;
    std::thread thread;
  };

  static void PostTo(const std::shared_ptr<Mailbox>& box, std::function<void(HtmlBrowser&)> task);
  // Lets the page being fetched go, and joins the workers that are done.
  void DropFetch();
  void Finish(const std::shared_ptr<PendingPage>& fetch, FetchResult result);
  std::optional<std::vector<uint8_t>> LoadResource(const std::string& url) override;
  void OnAnchorClick(const std::string& href) override;
  void Show(std::vector<uint8_t> body, const std::string& content_type, const std::string& url);
  void Relayout();

  BrowserHost& host_;
  GdiContainer container_;
  litehtml::context context_;
  litehtml::document::ptr document_;
  std::shared_ptr<PendingPage> fetch_;
  std::shared_ptr<Mailbox> mailbox_;
  std::vector<Worker> workers_;  // every fetch thread not yet joined
  std::string url_;
  int width_ = 0;
  int height_ = 0;
  int scroll_y_ = 0;
  uint64_t resources_deadline_ = 0;  // GetTickCount64 time
};

}  // namespace web
