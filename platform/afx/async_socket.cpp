/*
 * Turns socket notifications posted to a hidden window into virtual calls on the socket's owner.
 * Attach enters the socket in the calling thread's map and selects its events; the window
 * procedure later looks the number up there and calls the matching handler. Detach undoes both
 * steps, and Close is Detach followed by closing the socket. As window and map belong to one
 * thread, a socket must be attached, used and detached on the same thread, and that thread must
 * run a message loop.
 */
#include "platform/afx/async_socket.h"

#include <cstring>
#include <map>

#include "platform/win/hidden_window.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

constexpr const char* kSocketWindowClass = "AfxSocketNotifyWnd";

// One per thread: its hidden window and the sockets whose notifications it
// dispatches. The window layer destroys the window with its thread.
struct SocketWindow {
  HWND window = nullptr;
  // The pointers are not owned; an entry must go before its object does, which the destructor sees
  // to through Close.
  std::map<SOCKET, CAsyncSocket*> sockets;
};

// Each thread sees only its own copy, so no lock is needed, but an Untrack on another thread would
// miss the entry.
thread_local SocketWindow socket_window;

LRESULT CALLBACK SocketWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_SOCKET_NOTIFY) return DefWindowProc(window, message, wparam, lparam);
  auto found = socket_window.sockets.find(SOCKET(wparam));
  // Closed or detached since the post, or posted for an earlier socket
  // that had the same number.
  if (found == socket_window.sockets.end() || !IsCurrentSocketNotification(SOCKET(wparam), lparam)) return 0;
  CAsyncSocket* socket = found->second;
  // lparam packs the event in its low word and the error in its high word; the error is 0 on
  // success.
  int error = WSAGETSELECTERROR(lparam);
  switch (WSAGETSELECTEVENT(lparam)) {
    // Nothing touches the socket object after its handler returns, so a handler may close it.
    case FD_READ: socket->OnReceive(error); break;
    case FD_WRITE: socket->OnSend(error); break;
    case FD_OOB: socket->OnOutOfBandData(error); break;
    case FD_ACCEPT: socket->OnAccept(error); break;
    case FD_CONNECT: socket->OnConnect(error); break;
    case FD_CLOSE: socket->OnClose(error); break;
    default: break;
  }
  return 0;
}

void Track(SOCKET socket, CAsyncSocket* owner) { socket_window.sockets[socket] = owner; }

void Untrack(SOCKET socket) { socket_window.sockets.erase(socket); }

}  // namespace

HWND AfxGetSocketWindow() {
  // The handle can outlive its window, so it is checked again and a new window made when the old
  // one is gone.
  if (socket_window.window && IsWindow(socket_window.window)) return socket_window.window;
  if (!win::EnsureHiddenWindowClass(kSocketWindowClass, SocketWindowProc)) return nullptr;
  // HWND_MESSAGE makes a message-only window: it is never shown and gets no broadcasts.
  socket_window.window = CreateWindowEx(0, kSocketWindowClass, "", WS_POPUP, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, nullptr, nullptr);
  return socket_window.window;
}

CAsyncSocket::~CAsyncSocket() {
  // By now a derived class's part is already destroyed, so its own Close override does not run
  // from here.
  if (m_hSocket != INVALID_SOCKET) CAsyncSocket::Close();
}

BOOL CAsyncSocket::Create(UINT port, int type, long events, const char* address) {
  if (!Socket(type, events)) return FALSE;
  if (Bind(port, address)) return TRUE;
  // The error is saved because Close makes socket calls that could replace it, and the caller is
  // to see why Bind failed.
  int error = GetLastError();
  Close();
  WSASetLastError(error);
  return FALSE;
}

BOOL CAsyncSocket::Socket(int type, long events, int protocol, int family) {
  SOCKET s = ::socket(family, type, protocol);
  if (s == INVALID_SOCKET) return FALSE;
  if (Attach(s, events)) return TRUE;
  int error = GetLastError();
  // A failed Attach leaves the socket with its caller, so it is closed here.
  closesocket(s);
  m_hSocket = INVALID_SOCKET;
  WSASetLastError(error);
  return FALSE;
}

BOOL CAsyncSocket::Attach(SOCKET socket, long events) {
  if (socket == INVALID_SOCKET) {
    WSASetLastError(WSAENOTSOCK);
    return FALSE;
  }
  // m_hSocket must be set first, since AsyncSelect works on it. If selecting fails, both steps are
  // undone and the caller still owns the socket.
  m_hSocket = socket;
  Track(socket, this);
  if (AsyncSelect(events)) return TRUE;
  Untrack(socket);
  m_hSocket = INVALID_SOCKET;
  return FALSE;
}

SOCKET CAsyncSocket::Detach() {
  SOCKET s = m_hSocket;
  if (s != INVALID_SOCKET) {
    // events_ is nonzero only after a successful selection, so a socket that never had one needs
    // no cancelling. Messages already posted are dropped by the window procedure, which no longer
    // finds the entry.
    if (events_) WSAAsyncSelect(s, nullptr, 0, 0);
    Untrack(s);
  }
  m_hSocket = INVALID_SOCKET;
  events_ = 0;
  return s;
}

BOOL CAsyncSocket::AsyncSelect(long events) {
  HWND window = AfxGetSocketWindow();
  if (!window) {
    WSASetLastError(WSAENOBUFS);
    return FALSE;
  }
  // A new selection replaces the earlier one; events_ changes only when the call succeeds, so
  // Detach knows what is in force.
  if (WSAAsyncSelect(m_hSocket, window, WM_SOCKET_NOTIFY, events) == SOCKET_ERROR) return FALSE;
  events_ = events;
  return TRUE;
}

BOOL CAsyncSocket::Bind(UINT port, const char* address) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(uint16_t(port));
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  if (address && *address) {
    uint32_t a = inet_addr(address);
    // Only dotted addresses are taken: "localhost" gives INADDR_NONE and fails, as no name is
    // looked up here.
    if (a == INADDR_NONE) {
      WSASetLastError(WSAEINVAL);
      return FALSE;
    }
    local.sin_addr.s_addr = a;
  }
  return bind(m_hSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Connect(const char* host, UINT port) {
  if (!host) {
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(uint16_t(port));
  remote.sin_addr.s_addr = inet_addr(host);
  // Not a dotted address, so it is tried as a name. The first address found is used, already in
  // network byte order, hence the plain copy.
  if (remote.sin_addr.s_addr == INADDR_NONE) {
    hostent* entry = gethostbyname(host);
    if (!entry || !entry->h_addr_list || !entry->h_addr_list[0]) {
      WSASetLastError(WSAEINVAL);
      return FALSE;
    }
    memcpy(&remote.sin_addr.s_addr, entry->h_addr_list[0], 4);
  }
  return Connect(reinterpret_cast<const sockaddr*>(&remote), sizeof remote);
}

// Both Connect forms end in the virtual ConnectHelper, so a derived class can step in at one
// place.
BOOL CAsyncSocket::Connect(const sockaddr* address, int length) { return ConnectHelper(address, length); }

BOOL CAsyncSocket::ConnectHelper(const sockaddr* address, int length) {
  return connect(m_hSocket, address, length) != SOCKET_ERROR;
}

BOOL CAsyncSocket::Listen(int backlog) { return listen(m_hSocket, backlog) != SOCKET_ERROR; }

BOOL CAsyncSocket::Accept(CAsyncSocket& connected, sockaddr* address, int* length) {
  SOCKET s = accept(m_hSocket, address, length);
  if (s == INVALID_SOCKET) return FALSE;
  // Attach selects all events for the new socket and overwrites the handle in `connected`, which
  // must therefore hold no socket yet.
  if (connected.Attach(s)) return TRUE;
  closesocket(s);
  return FALSE;
}

void CAsyncSocket::Close() {
  if (m_hSocket == INVALID_SOCKET) return;
  // Detached before closing: once closed, the number can be given to a new socket, whose entry
  // must not be mixed up with this one. A second Close does nothing.
  SOCKET s = Detach();
  closesocket(s);
}

int CAsyncSocket::Receive(void* buffer, int length, int flags) {
  // The result is passed on as it is: 0 when the peer has closed a stream, SOCKET_ERROR with
  // WSAEWOULDBLOCK when nothing has arrived yet.
  return recv(m_hSocket, static_cast<char*>(buffer), length, flags);
}

int CAsyncSocket::Send(const void* buffer, int length, int flags) {
  return send(m_hSocket, static_cast<const char*>(buffer), length, flags);
}

BOOL CAsyncSocket::GetSockName(sockaddr* address, int* length) {
  return getsockname(m_hSocket, address, length) != SOCKET_ERROR;
}

// The defaults ignore their event; a derived class overrides those it needs.
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
