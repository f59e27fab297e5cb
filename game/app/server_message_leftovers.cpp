// Server messages the communication thread posted to the main window carry
// heap payloads that the window's handler frees. One that arrives after the
// window has gone, or stays queued when the loop ends, is freed here.
#include "framework/comm_thread.h"
#include "game/app/qorv_app.h"
#include "messaging/msg_record.h"

BOOL CQorvApp::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message == WM_OZL_MESSAGE && msg->hwnd && !::IsWindow(msg->hwnd)) {
    FreeServerMessage(msg->wParam, msg->lParam);
    return TRUE;
  }
  return CMJGameApp::PreTranslateMessage(msg);
}

void CQorvApp::DropQueuedServerMessages() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, WM_OZL_MESSAGE, WM_OZL_MESSAGE, PM_REMOVE))
    FreeServerMessage(msg.wParam, msg.lParam);
}
