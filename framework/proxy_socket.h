// CProxySocket: an asynchronous socket that reaches its target through a
// SOCKS4, SOCKS4A, SOCKS5 or HTTP CONNECT proxy. The handshake runs on the
// socket's notifications; when the proxy has connected the target, OnSend
// (0) is raised as if the socket had just become writable. A failed
// handshake closes the socket and calls OnProxyFailed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/afx/async_socket.h"
#include "platform/core/cstring.h"

enum ProxyKind : int {
  PROXY_NONE = 0,
  PROXY_SOCKS4 = 1,
  PROXY_SOCKS4A = 2,
  PROXY_SOCKS5 = 3,
  PROXY_HTTP = 4,
};

class CProxySocket : public CAsyncSocket {
 public:
  enum Operation : int { OP_NONE = 0, OP_CONNECT = 1 };
  // Failure codes recorded in m_nError.
  enum Failure : int {
    PROXY_ERROR_SEND = 1,
    PROXY_ERROR_RECEIVE,
    PROXY_ERROR_REFUSED,
    PROXY_ERROR_METHOD,
    PROXY_ERROR_REPLY,
    PROXY_ERROR_UNRESOLVED,
  };
  // An HTTP proxy's answer is read byte by byte; one longer than this is
  // no answer of a proxy.
  static constexpr size_t kMaxHttpReply = 8192;

  CProxySocket() = default;

  void SetProxy(int kind);
  void SetProxy(int kind, const char* proxy_host, UINT proxy_port);
  void SetProxy(int kind, const char* proxy_host, UINT proxy_port, const char* user,
                const char* password);

  // Starts the connection to the target through the proxy (directly
  // without one). FALSE with WSAEWOULDBLOCK means started.
  virtual BOOL Connect(const char* host, UINT port);
  virtual BOOL ConnectAddress(const sockaddr* address, int length);

  void Close() override;
  // Refused with WSAEWOULDBLOCK while the handshake runs.
  int Receive(void* buffer, int length, int flags = 0) override;
  int Send(const void* buffer, int length, int flags = 0) override;
  void OnReceive(int error) override;
  void OnConnect(int error) override;

  int m_nError = 0;

 protected:
  virtual void OnProxyFailed(int operation) = 0;

  // The handshake's messages, for the current target and settings.
  std::vector<uint8_t> BuildSocks4Request() const;
  std::vector<uint8_t> BuildSocks5Greeting() const;
  std::vector<uint8_t> BuildSocks5Login() const;
  std::vector<uint8_t> BuildSocks5Request() const;
  CString BuildHttpRequest() const;

 private:
  BOOL StartProxyConnection();
  BOOL SendHandshake(const void* bytes, size_t length);
  void Fail(int error);
  // Reads until the handshake buffer holds `total` bytes: 1 complete,
  // 0 waiting for more, -1 failed.
  int ReadReply(size_t total);
  void ReceiveSocks4();
  void ReceiveSocks5();
  void ReceiveHttp();
  void Connected();
  void DropBuffers();
  bool HasTargetName() const { return m_nTargetAddress == 0; }

  CString m_strTargetHost;
  std::vector<uint8_t> m_reply;
  size_t m_nReceived = 0;
  CString m_strHttpReply;
  int m_nState = 0;
  int m_nOperation = OP_NONE;
  uint16_t m_nTargetPort = 0;     // network order
  uint32_t m_nTargetAddress = 0;  // network order; 0: the proxy resolves the name
  int m_nProxyKind = PROXY_NONE;
  CString m_strProxyHost;
  UINT m_nProxyPort = 0;
  CString m_strUser;
  CString m_strPassword;
  BOOL m_bUseCredentials = FALSE;
};
