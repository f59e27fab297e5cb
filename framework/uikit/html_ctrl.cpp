/*
 * Adds request bodies to web navigation, puts a web view in the place of a dialog's static, and
 * diverts command addresses to the pane. Each navigation passes through OnBeforeNavigate2, which
 * cancels those that AppCommand recognises and hands the rest of the address to OnAppCmd.
 */
#include "framework/uikit/html_ctrl.h"

#include <cstring>
#include <string>

void CFixHtmlView::NavigatePost(LPCSTR url, DWORD flags, LPCSTR target_frame, LPCSTR headers, LPCSTR body,
                                DWORD length) {
  if (!body) {
    Navigate(url, flags, target_frame, headers);
    return;
  }
  // A body with zero bytes inside needs an explicit length, since counting stops at the first one.
  if (length == 0) length = DWORD(std::strlen(body));
  // Navigate takes a writable buffer; the view copies it again.
  std::string bytes(body, length);
  Navigate(url, flags, target_frame, headers, bytes.data(), length);
}

BOOL CHtmlCtrl::CreateFromStatic(UINT id, CWnd* parent) {
  if (!parent || !parent->m_hWnd) return FALSE;
  HWND placeholder = ::GetDlgItem(parent->m_hWnd, int(id));
  if (!placeholder) return FALSE;
  // The place is read before the static is destroyed, then converted from screen to parent
  // coordinates. If Create fails, the static is gone all the same.
  RECT rect{};
  ::GetWindowRect(placeholder, &rect);
  parent->ScreenToClient(&rect);
  ::DestroyWindow(placeholder);
  return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, id, nullptr);
}

bool CHtmlCtrl::AppCommand(LPCSTR url, std::string_view* command) {
  if (!url) return false;
  // The first four bytes, ASCII letters without regard to case; a GBK byte
  // never matches one of the prefix's.
  for (size_t i = 0; i < kAppPrefix.size(); ++i) {
    char c = url[i];
    // Stops at the end of a short address such as "ap", so nothing behind it is read.
    if (c == '\0') return false;
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != kAppPrefix[i]) return false;
  }
  // "APP:close" yields "close". The view points into `url` and is valid only as long as that
  // string.
  if (command) *command = std::string_view(url + kAppPrefix.size());
  return true;
}

void CHtmlCtrl::OnBeforeNavigate2(LPCSTR url, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL* cancel) {
  std::string_view command;
  const bool app = AppCommand(url, &command);
  if (cancel) *cancel = app;
  if (app) OnAppCmd(std::string(command).c_str());
}

void CHtmlCtrl::OnAppCmd(LPCSTR) {}

CInterfaceHolder::~CInterfaceHolder() {
  if (held) held->Release();
  held = nullptr;
  values[0] = values[1] = values[2] = 0;
}
