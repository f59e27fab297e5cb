// The web engine behind the HTML view: navigates (GET or POST, with the
// caller's headers), asks its host before every navigation so that the
// host may cancel it ("app:" addresses), and on a worker thread fetches the
// page, checks it against the page limits (page_check.h), fetches its
// pictures and style sheets within their budget (page_resources.h) and
// lays it out with litehtml at the view's size within the layout budget
// (page_document.h); then, on the owner's thread, shows it, lays it out
// again when the view's size changes, and draws it into any device
// context, each call within the same budget. A page beyond the limits, one
// whose layout goes past the budget at any time, or one that cannot be
// had, is not shown: the view says so in a line of its own and the reason
// goes to the log. A call stopped by its time alone may have been held by
// the machine rather than the page (a host that takes the processor away
// charges the thread): the page is built again from its text on a worker
// and shown where it stood, and refused only if its time stops it again
// before it has answered kCallsToForgive calls. It takes mouse input
// (links are clicked through the same before-navigate question) and
// scrolls. Nothing here needs a window: the
// window wrapper (html_window.h) and CHtmlView sit on top.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/web/fetch.h"
#include "platform/web/page_document.h"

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

class HtmlBrowser final {
 public:
  // The page's own fetch; its pictures and style sheets have their budget.
  static constexpr uint32_t kPageTimeoutMs = 15000;
  // Fetches still running at once (the newest page's and those being
  // stopped); a navigation beyond them is refused.
  static constexpr size_t kMaxFetchThreads = 4;
  static constexpr int kWheelStepPx = 48;
  // A page built again after its time stopped a call is refused when its
  // time stops one of its first so many calls: a page that costs too much
  // is stopped again at once, an ordinary one on a loaded machine once in
  // thousands of calls.
  static constexpr uint64_t kCallsToForgive = 1000;
  // What the view says instead of a page.
  static const char kTextPageRefused[];
  static const char kTextPageFailed[];

  // Its pages' budgets read `clocks`, which outlive it.
  explicit HtmlBrowser(BrowserHost& host, const LayoutClocks& clocks = SystemLayoutClocks());
  // Stops the fetches still running and waits for them (a moment: each
  // looks for its stop every kCancelCheckMs): none outlives the browser.
  ~HtmlBrowser();
  HtmlBrowser(const HtmlBrowser&) = delete;
  HtmlBrowser& operator=(const HtmlBrowser&) = delete;

  // Asks the host, then fetches and shows the page; DocumentComplete or
  // NavigateError follows through the host's Post. A newer navigation
  // supersedes one still being fetched.
  void Navigate(Navigation navigation);
  // Shows `html` (UTF-8) as the page at `url`, at once, without asking and
  // without its pictures and style sheets; within the page limits and the
  // layout budget only.
  void LoadHtml(std::string_view html, const std::string& url);
  // What the view says instead of a page (GBK), or empty while it shows one.
  const std::string& Notice() const { return notice_; }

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
  std::string Title() const { return page_ ? page_->Title() : std::string(); }
  // Where the first element matching the CSS selector lies in the view (its
  // border box). Blocks only: litehtml keeps no single box for an inline
  // element.
  std::optional<RECT> PlacementOf(const std::string& selector) const;

 private:
  struct PendingPage;  // a navigation's fetch, shared with its worker
  struct Mailbox;  // how workers reach the host while the browser lives
  struct PreparedPage;  // a page checked and with its resources, or why not
  struct PageSource;  // what a page is built from
  // What a worker does: a page, built on it; it stops soon after `dropped`.
  using WorkerJob = std::function<PreparedPage(const std::atomic<bool>& dropped)>;

  struct Worker {
    std::shared_ptr<PendingPage> page;
    std::thread thread;
  };

  static void PostTo(const std::shared_ptr<Mailbox>& box, std::function<void(HtmlBrowser&)> task);
  // On the worker: the page fetched, checked, with its resources, and laid
  // out for a view of `width` x `height`; it stops soon after `dropped`.
  static PreparedPage Prepare(const FetchRequest& request, int width, int height, const std::atomic<bool>& dropped,
                              const LayoutClocks& clocks);
  // Builds `page` from `source` for a view of `width` x `height`.
  static void Build(PreparedPage& page, std::shared_ptr<const PageSource> source, int width, int height,
                    const std::atomic<bool>* dropped, const LayoutClocks& clocks);
  // Runs `job` on a worker of its own, for the page at `url`; false, with
  // the reason logged, when none can be started.
  bool StartWorker(const std::string& url, WorkerJob job);
  // Joins the workers that are done.
  void JoinFinished();
  // Lets the page being fetched go, and joins the workers that are done.
  void DropFetch();
  void Finish(const std::shared_ptr<PendingPage>& fetch, PreparedPage page);
  void FollowClickedLinks();
  void Show(PreparedPage page);
  void ShowNotice(const char* text);
  // A call went past the page's budget: the page is built again, or the
  // view says it was refused.
  void DropPage(const std::string& reason);
  // Starts building the page again on a worker; false when it cannot.
  bool BuildAgain(const std::string& reason);
  void Relayout();

  BrowserHost& host_;
  const LayoutClocks& clocks_;
  std::unique_ptr<PageDocument> page_;
  std::shared_ptr<const PageSource> source_;  // page_'s
  bool built_again_ = false;  // page_ was built again after a call was stopped by its time
  std::shared_ptr<PendingPage> fetch_;
  std::shared_ptr<Mailbox> mailbox_;
  std::vector<Worker> workers_;  // every fetch thread not yet joined
  std::string url_;
  std::string notice_;
  int width_ = 0;
  int height_ = 0;
  int scroll_y_ = 0;
};

}  // namespace web
