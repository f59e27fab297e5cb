// CProxyConnector: connects a socket to the game server through a proxy and
// waits for it with a message loop, so the calling thread's windows and the
// socket's own notifications keep being served. The caller then takes the
// connected handle over (Detach).
#pragma once

#include "framework/proxy_socket.h"
#include "platform/core/handles.h"

class CProxyConnector : public CProxySocket {
 public:
  CProxyConnector();
  ~CProxyConnector() override;

  // 1 when connected through the proxy within `timeout_s` seconds. A failed
  // handshake ends by the time-out, as a silent proxy does. The last
  // argument is not used.
  BOOL ConnectVia(const char* host, UINT port, int kind, const char* proxy_host, UINT proxy_port,
                  const char* user, const char* password, int timeout_s, int flag);
  // The same with the wait in milliseconds.
  BOOL ConnectViaMs(const char* host, UINT port, int kind, const char* proxy_host,
                    UINT proxy_port, const char* user, const char* password, DWORD timeout_ms);

  void OnSend(int error) override;

 protected:
  void OnProxyFailed(int operation) override;

 private:
  HANDLE m_hEvent = nullptr;
  int m_nWriteCount = 0;
};
