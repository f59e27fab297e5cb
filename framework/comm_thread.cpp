/*
 * Runs a message-driven thread that passes server messages on to a target window and drives the
 * wait dialog. Payloads arrive as raw pointers in posted messages, so their handlers must either
 * hand them on or free them. OnThreadMessage picks the handler; OnStop tears the windows down,
 * empties the queue and ends the thread.
 */
#include "framework/comm_thread.h"

#include "messaging/msg_record.h"
#include "platform/win/hidden_window.h"
#include "platform/win/window.h"

IMPLEMENT_DYNCREATE(CGameCommThread)

namespace {

constexpr const char* kHiddenWindowClass = "GameCommThreadWnd";

}  // namespace

void FreeServerMessage(WPARAM context, LPARAM record) {
  delete reinterpret_cast<OzlMsgContext*>(context);
  auto* r = reinterpret_cast<OzlMsgRecord*>(record);
  FreeMsgRecordBody(r);
  delete r;
}

CGameCommThread::CGameCommThread() = default;

CGameCommThread::~CGameCommThread() = default;

BOOL CGameCommThread::InitInstance() {
  if (!win::EnsureHiddenWindowClass(kHiddenWindowClass, DefWindowProc)) return FALSE;
  m_hHiddenWnd = CreateWindowEx(0, kHiddenWindowClass, "", 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  // The view is optional; without one, or if its creation fails, the thread still runs and relays
  // messages.
  if (m_pWaitView && m_pWaitView->Create(m_hHiddenWnd)) m_hWaitWnd = m_pWaitView->Window();
  return TRUE;
}

BOOL CGameCommThread::OnThreadMessage(const MSG& msg) {
  switch (msg.message) {
    case WM_COMM_SET_TARGET: OnSetTarget(reinterpret_cast<HWND>(msg.wParam)); return TRUE;
    case WM_COMM_STOP: OnStop(); return TRUE;
    case WM_OZL_MESSAGE: OnServerMessage(msg.wParam, msg.lParam); return TRUE;
    case WM_COMM_WAIT_TEXT: OnShowWait(msg.wParam, msg.lParam); return TRUE;
    default: return FALSE;
  }
}

void CGameCommThread::OnSetTarget(HWND window) { m_hTarget = window; }

void CGameCommThread::OnServerMessage(WPARAM context, LPARAM record) {
  // A successful post hands ownership to the target window; otherwise the pair still belongs to
  // this thread and is freed below.
  if (m_hTarget && IsWindow(m_hTarget) && PostMessage(m_hTarget, WM_OZL_MESSAGE, context, record))
    return;
  FreeServerMessage(context, record);
}

void CGameCommThread::OnShowWait(WPARAM text, LPARAM seconds) {
  if (!text) {
    if (m_pWaitView) m_pWaitView->Hide();
    return;
  }
  // Taken over before the view is tested, so the text is freed even without a view.
  std::unique_ptr<char[]> copy(reinterpret_cast<char*>(text));
  if (m_pWaitView) m_pWaitView->ShowText(copy.get(), int(seconds));
}

void CGameCommThread::DropQueuedPayloads() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.hwnd) continue;
    if (msg.message == WM_OZL_MESSAGE) FreeServerMessage(msg.wParam, msg.lParam);
    if (msg.message == WM_COMM_WAIT_TEXT) delete[] reinterpret_cast<char*>(msg.wParam);
  }
}

void CGameCommThread::OnStop() {
  // Cleared first, so that other threads stop picking up the handle of a window about to go. The
  // view is then destroyed before the hidden window, which is its parent.
  m_hWaitWnd = nullptr;
  if (m_pWaitView) {
    m_pWaitView->Destroy();
    m_pWaitView.reset();
  }
  if (m_hHiddenWnd) DestroyWindow(m_hHiddenWnd);
  m_hHiddenWnd = nullptr;
  DropQueuedPayloads();
  // The wait dialog's painting made temporary window objects of this thread.
  CWnd::DeleteTempMap();
  // TRUE deletes this object, so no member may be touched afterwards.
  AfxEndThread(0, TRUE);
}
