// CHtmlView: the web view the panes show pages in, over our web engine
// (platform/web). Navigate and Navigate2 (with flags, target, headers and a
// POST body), OnBeforeNavigate2 with cancel (asked for every navigation,
// links included), OnDocumentComplete and OnNavigateError; the page is
// drawn, clicked and scrolled in the view's window.
//
// As with MFC, a view that is not a member of something else is deleted
// when its window goes (PostNcDestroy); a class that holds its view as a
// member overrides PostNcDestroy to do nothing.
#pragma once

#include <memory>

#include "platform/afx/wnd.h"
#include "platform/core/collections.h"
#include "platform/core/cstring.h"
#include "platform/web/html_window.h"

constexpr DWORD navNoHistory = 0x02;
constexpr DWORD navNoReadFromCache = 0x04;
constexpr DWORD navNoWriteToCache = 0x08;

class CHtmlView : public CWnd, private web::HtmlWindow::Events {
 public:
  CHtmlView();
  ~CHtmlView() override;

  // `class_name` and `context` are not used: the view has its own class.
  virtual BOOL Create(LPCSTR class_name, LPCSTR window_name, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      void* context = nullptr);
  BOOL DestroyWindow();

  // A body of `post_length` bytes makes it a POST; `headers` are CRLF-ended lines.
  void Navigate(LPCSTR url, DWORD flags = 0, LPCSTR target_frame = nullptr, LPCSTR headers = nullptr,
                LPVOID post_data = nullptr, DWORD post_length = 0);
  void Navigate2(LPCSTR url, DWORD flags, CByteArray& post_data, LPCSTR target_frame = nullptr,
                 LPCSTR headers = nullptr);
  CString GetLocationURL() const;
  CString GetLocationName() const;  // the page's title

  virtual void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR target_frame, CByteArray& post_data,
                                 LPCSTR headers, BOOL* cancel);
  virtual void OnDocumentComplete(LPCSTR url);
  virtual void OnNavigateError(LPCSTR url, LPCSTR target_frame, DWORD status, BOOL* cancel);
  virtual void PostNcDestroy();

  web::HtmlBrowser* Browser() { return window_ ? &window_->browser() : nullptr; }

 private:
  bool OnBeforeNavigate(const web::Navigation& navigation) override;
  void OnDocumentComplete(const std::string& url) override;
  void OnNavigateError(const std::string& url, const std::string& reason) override;
  void OnWindowGone() override;

  std::unique_ptr<web::HtmlWindow> window_;
};
