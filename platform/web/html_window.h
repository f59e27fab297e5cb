// The web engine in a child window: a window of class "MjHtmlView" that
// paints the page, feeds it the mouse and the wheel, and resizes it with
// the window. The owner hears about navigations through HtmlWindow::Events;
// CHtmlView (platform/afx) is built on this.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/web/html_browser.h"
#include "platform/win/win.h"

namespace web {

class HtmlWindow final : private BrowserHost {
 public:
  class Events {
   public:
    virtual ~Events() = default;
    // True cancels the navigation.
    virtual bool OnBeforeNavigate(const Navigation& navigation) = 0;
    virtual void OnDocumentComplete(const std::string& url) = 0;
    virtual void OnNavigateError(const std::string& url, const std::string& reason) = 0;
    // The window is gone (after WM_NCDESTROY); the owner may delete itself.
    virtual void OnWindowGone() {}
  };

  explicit HtmlWindow(Events& events) : events_(events), browser_(*this) {}
  ~HtmlWindow() override;
  HtmlWindow(const HtmlWindow&) = delete;
  HtmlWindow& operator=(const HtmlWindow&) = delete;

  // Makes the window (a child of `parent` at `rect` with control id `id`).
  bool Create(DWORD style, const RECT& rect, HWND parent, UINT id);
  void Destroy();
  HWND hwnd() const { return hwnd_.load(); }
  HtmlBrowser& browser() { return browser_; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void RunTasks();

  // BrowserHost
  bool BeforeNavigate(const Navigation& navigation) override { return events_.OnBeforeNavigate(navigation); }
  void DocumentComplete(const std::string& url) override { events_.OnDocumentComplete(url); }
  void NavigateError(const std::string& url, const std::string& reason) override {
    events_.OnNavigateError(url, reason);
  }
  void Post(std::function<void()> task) override;
  void Invalidate() override;

  Events& events_;
  std::mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_;  // run on the window's thread, in order
  std::atomic<HWND> hwnd_{nullptr};  // read by workers that post
  bool tracking_leave_ = false;
  HtmlBrowser browser_;  // last: goes first, so no worker posts to a half-gone window
};

}  // namespace web
