// CAsyncSocket: a non-blocking socket whose WSAAsyncSelect notifications
// come back as OnReceive, OnSend, OnConnect, OnAccept, OnOutOfBandData and
// OnClose calls. As in MFC, each thread that creates such sockets has one
// hidden socket window; the notifications are dispatched by that thread's
// message loop, so a socket's handlers run on the thread that made it.
#pragma once

#include "platform/afx/runtime_class.h"
#include "platform/net/winsock.h"

// The message WSAAsyncSelect posts to a thread's socket window.
constexpr UINT WM_SOCKET_NOTIFY = 0x0373;

class CAsyncSocket : public CObject {
 public:
  static constexpr long kAllEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

  CAsyncSocket() = default;
  ~CAsyncSocket() override;
  CAsyncSocket(const CAsyncSocket&) = delete;
  CAsyncSocket& operator=(const CAsyncSocket&) = delete;

  operator SOCKET() const { return m_hSocket; }  // NOLINT: as MFC

  // A stream socket bound to `port` (0: any) on `address` (null: any),
  // selecting `events`.
  BOOL Create(UINT port = 0, int type = SOCK_STREAM, long events = kAllEvents,
              const char* address = nullptr);
  BOOL Socket(int type = SOCK_STREAM, long events = kAllEvents, int protocol = 0,
              int family = AF_INET);
  // Takes over a socket of someone else's; Detach gives it back, unclosed,
  // and stops its notifications here.
  BOOL Attach(SOCKET socket, long events = kAllEvents);
  SOCKET Detach();
  BOOL AsyncSelect(long events = kAllEvents);

  BOOL Bind(UINT port, const char* address = nullptr);
  // A dotted address or a name resolved with gethostbyname (WSAEINVAL when
  // it does not resolve). A connect in progress answers FALSE with
  // WSAEWOULDBLOCK; OnConnect tells how it ended.
  BOOL Connect(const char* host, UINT port);
  BOOL Connect(const sockaddr* address, int length);
  BOOL Listen(int backlog = 5);
  virtual BOOL Accept(CAsyncSocket& connected, sockaddr* address = nullptr, int* length = nullptr);
  virtual void Close();
  virtual int Receive(void* buffer, int length, int flags = 0);
  virtual int Send(const void* buffer, int length, int flags = 0);
  BOOL GetSockName(sockaddr* address, int* length);

  static int GetLastError() { return WSAGetLastError(); }

  virtual void OnReceive(int error);
  virtual void OnSend(int error);
  virtual void OnOutOfBandData(int error);
  virtual void OnAccept(int error);
  virtual void OnConnect(int error);
  virtual void OnClose(int error);

  SOCKET m_hSocket = INVALID_SOCKET;

 protected:
  virtual BOOL ConnectHelper(const sockaddr* address, int length);

 private:
  long events_ = 0;
};

// The calling thread's socket window (made on first use); null when it
// cannot be made.
HWND AfxGetSocketWindow();
