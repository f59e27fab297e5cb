/*
 * Connects a CWnd-style view to the web engine's window. Navigate turns C strings and buffers into
 * a web::Navigation for the browser, and the engine's events come back through private overrides
 * that pass them on to the MFC-like virtual handlers. m_hWnd holds the engine window's handle, so
 * the CWnd side works on the same window.
 */
#include "platform/afx/html_view.h"

#include <cstring>

namespace {

// Texts cross between the view (GBK, as the program's) and the engine
// (addresses and headers are ASCII; a GBK byte passes as it is).
std::string Text(LPCSTR text) { return text ? text : ""; }

}  // namespace

CHtmlView::CHtmlView() = default;

CHtmlView::~CHtmlView() {
  if (window_) window_->Destroy();
}

BOOL CHtmlView::Create(LPCSTR, LPCSTR, DWORD style, const RECT& rect, CWnd* parent, UINT id, void*) {
  // A view has one engine window. A failed creation resets window_, so Create may then be called
  // again.
  if (window_) return FALSE;
  window_ = std::make_unique<web::HtmlWindow>(static_cast<web::HtmlWindow::Events&>(*this));
  if (!window_->Create(style, rect, parent ? parent->GetSafeHwnd() : nullptr, id)) {
    window_.reset();
    return FALSE;
  }
  m_hWnd = window_->hwnd();
  return TRUE;
}

BOOL CHtmlView::DestroyWindow() {
  if (!window_ || !window_->hwnd()) return FALSE;
  window_->Destroy();
  m_hWnd = nullptr;
  return TRUE;
}

void CHtmlView::Navigate(LPCSTR url, DWORD flags, LPCSTR target_frame, LPCSTR headers, LPVOID post_data,
                         DWORD post_length) {
  // Before Create there is no browser, and the request is dropped.
  if (!window_) return;
  web::Navigation navigation;
  navigation.url = Text(url);
  navigation.flags = flags;
  navigation.target_frame = Text(target_frame);
  navigation.headers = Text(headers);
  // The body is copied, so the caller's buffer need not outlast the call. A pointer with length 0
  // gives no body.
  if (post_data && post_length) {
    const auto* bytes = static_cast<const uint8_t*>(post_data);
    navigation.post_data.assign(bytes, bytes + post_length);
  }
  window_->browser().Navigate(std::move(navigation));
}

void CHtmlView::Navigate2(LPCSTR url, DWORD flags, CByteArray& post_data, LPCSTR target_frame, LPCSTR headers) {
  // An empty array goes on as null with length 0, which Navigate takes as no body.
  Navigate(url, flags, target_frame, headers, post_data.GetSize() ? post_data.GetData() : nullptr,
           DWORD(post_data.GetSize()));
}

CString CHtmlView::GetLocationURL() const {
  return CString(window_ ? window_->browser().LocationUrl().c_str() : "");
}

CString CHtmlView::GetLocationName() const {
  return CString(window_ ? window_->browser().Title().c_str() : "");
}

// Unless a derived class overrides this, every navigation goes ahead.
void CHtmlView::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL* cancel) { *cancel = FALSE; }
void CHtmlView::OnDocumentComplete(LPCSTR) {}
void CHtmlView::OnNavigateError(LPCSTR, LPCSTR, DWORD, BOOL* cancel) { *cancel = FALSE; }
void CHtmlView::PostNcDestroy() { delete this; }

bool CHtmlView::OnBeforeNavigate(const web::Navigation& navigation) {
  // The handler gets a copy of the body; what it changes there does not go back into the
  // navigation.
  CByteArray post;
  post.SetSize(int(navigation.post_data.size()));
  if (!navigation.post_data.empty()) std::memcpy(post.GetData(), navigation.post_data.data(), navigation.post_data.size());
  BOOL cancel = FALSE;
  OnBeforeNavigate2(navigation.url.c_str(), navigation.flags, navigation.target_frame.c_str(), post,
                    navigation.headers.c_str(), &cancel);
  return cancel != FALSE;
}

void CHtmlView::OnDocumentComplete(const std::string& url) { OnDocumentComplete(url.c_str()); }

void CHtmlView::OnNavigateError(const std::string& url, const std::string&) {
  BOOL cancel = FALSE;
  OnNavigateError(url.c_str(), "", 0, &cancel);
}

void CHtmlView::OnWindowGone() {
  // Cleared first, because no member may be touched once PostNcDestroy has run.
  m_hWnd = nullptr;
  PostNcDestroy();  // may delete this
}
