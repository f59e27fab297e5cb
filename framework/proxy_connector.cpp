/*
 * Turns the proxy socket's asynchronous handshake into a blocking call. ConnectViaMs chooses the
 * proxy settings, starts the connection and pumps messages until OnSend has counted two
 * notifications and set the event, or until the time runs out. An object can be used for several
 * attempts, since each begins by closing the old socket and clearing event and count.
 */
#include "framework/proxy_connector.h"

#include "platform/core/events.h"
#include "platform/core/time.h"
#include "platform/win/queue.h"

CProxyConnector::CProxyConnector() { m_hEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr); }

CProxyConnector::~CProxyConnector() {
  // The socket goes before the event that its OnSend signals.
  Close();
  if (m_hEvent) CloseHandle(m_hEvent);
}

BOOL CProxyConnector::ConnectVia(const char* host, UINT port, int kind, const char* proxy_host,
                                 UINT proxy_port, const char* user, const char* password,
                                 int timeout_s, int) {
  return ConnectViaMs(host, port, kind, proxy_host, proxy_port, user, password,
                      timeout_s > 0 ? DWORD(timeout_s) * 1000 : 0);
}

BOOL CProxyConnector::ConnectViaMs(const char* host, UINT port, int kind, const char* proxy_host,
                                   UINT proxy_port, const char* user, const char* password,
                                   DWORD timeout_ms) {
  switch (kind) {
    case PROXY_NONE: SetProxy(kind); break;
    case PROXY_SOCKS4:
    case PROXY_SOCKS4A: SetProxy(kind, proxy_host, proxy_port); break;
    case PROXY_SOCKS5:
    case PROXY_HTTP:
      if (user)
        SetProxy(kind, proxy_host, proxy_port, user, password ? password : "");
      else
        SetProxy(kind, proxy_host, proxy_port);
      break;
    default: return FALSE;
  }
  Close();
  if (!Create()) return FALSE;
  // A signal or count left from an earlier attempt would otherwise end this wait too early.
  ResetEvent(m_hEvent);
  m_nWriteCount = 0;
  Connect(host, port);  // its result tells nothing the wait does not

  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(int(msg.wParam));  // the thread's own loop must still see it
        Close();
        return FALSE;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    // The unsigned subtraction stays right when the tick counter wraps.
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= timeout_ms) break;
    DWORD woke = MsgWaitForMultipleObjects(1, &m_hEvent, FALSE, timeout_ms - elapsed, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) return TRUE;
    // WAIT_OBJECT_0 + 1 means messages are waiting, so the loop goes round to pump them; a
    // time-out or a failed wait leaves it.
    if (woke != WAIT_OBJECT_0 + 1) break;
  }
  Close();
  return FALSE;
}

void CProxyConnector::OnSend(int) {
  // The first comes when the proxy accepted the TCP connection, the second
  // when the handshake is through.
  if (++m_nWriteCount == 2) SetEvent(m_hEvent);
}

// The event stays unset, so the wait in ConnectViaMs runs on to its time-out.
void CProxyConnector::OnProxyFailed(int) {}
