// Connecting, the worker thread's start and end, and closing.
#include "messaging/connection_key.h"
#include "messaging/net_utils.h"
#include "messaging/ozl_log.h"
#include "messaging/ozl_socket.h"
#include "platform/core/sync.h"
#include "platform/win/hidden_window.h"

namespace {
constexpr int kThreadStartTries = 50;
constexpr DWORD kThreadStartStepMs = 100;
}  // namespace

BOOL RegisterSocketWindowClass() {
  // The window is never shown, so it needs no cursor; the program is its
  // own only module, so the instance is the null module.
  return win::RegisterHiddenWindowClass(OZL_SOCKET_WINDOW_CLASS, DefWindowProc,
                                        reinterpret_cast<HBRUSH>(uintptr_t(6))) != 0;
}

BOOL UnregisterSocketWindowClass() {
  return UnregisterClass(OZL_SOCKET_WINDOW_CLASS, nullptr);
}

COzlSocket::COzlSocket(const BYTE* key, int key_bits, DWORD cipher_flags, DWORD compress_flags,
                       BOOL crc, UINT max_piece)
    : m_pKey(key),
      m_nKeyBits(key_bits),
      m_dwCipherFlags(cipher_flags),
      m_dwCompressFlags(compress_flags),
      m_bCrc(crc),
      m_nMaxPiece(max_piece == 0 || max_piece > OZL_MAX_PIECE_SIZE ? OZL_MAX_PIECE_SIZE : max_piece) {}

COzlSocket::~COzlSocket() {
  if (m_hThread || m_hSocket != INVALID_SOCKET) COzlSocket::Close();
}

BOOL COzlSocket::Open(const char* host, int port, int connect_timeout_s, HWND notify_window,
                      DWORD notify_thread, int mode, const BYTE* hello, UINT hello_length,
                      DWORD first_data_wait_ms, int socket_option) {
  SOCKET socket = CreateSocket(socket_option);
  if (socket == INVALID_SOCKET) return FALSE;
  return Create(socket, notify_window, notify_thread, mode, hello, hello_length,
                first_data_wait_ms, host, port, connect_timeout_s, FALSE);
}

BOOL COzlSocket::Attach(SOCKET socket, HWND notify_window, DWORD notify_thread, int mode,
                        const BYTE* hello, UINT hello_length, DWORD first_data_wait_ms,
                        const char* host, int port, int connect_timeout_s) {
  return Create(socket, notify_window, notify_thread, mode, hello, hello_length,
                first_data_wait_ms, host, port, connect_timeout_s, TRUE);
}

SOCKET COzlSocket::CreateSocket(int) { return socket(AF_INET, SOCK_STREAM, IPPROTO_TCP); }

BOOL COzlSocket::Create(SOCKET socket, HWND notify_window, DWORD notify_thread, int mode,
                        const BYTE* hello, UINT hello_length, DWORD first_data_wait_ms,
                        const char* host, int port, int connect_timeout_s, BOOL skip_connect) {
  if (m_hThread || m_hSocket != INVALID_SOCKET) Close();  // one connection at a time
  m_hNotifyWnd = notify_window;
  m_dwNotifyThread = notify_thread;
  m_nMode = mode;
  m_hExitEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  m_hWriteEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  m_hThreadReadyEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  m_hSocket = socket;
  SetConnectionId(NextConnectionId());
  if (!m_hExitEvent || !m_hWriteEvent || !m_hThreadReadyEvent ||
      !ConnectWait(host, port, connect_timeout_s, skip_connect) || !AddConnection(host, port) ||
      (mode == 0 && !SendRaw(hello, hello_length, host, port))) {
    Close();
    return FALSE;
  }
  unsigned thread_id = 0;
  m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WorkerThreadEntry, this, 0, &thread_id));
  m_dwThreadId = thread_id;
  if (!m_hThread || !WaitThreadReady(thread_id)) {
    Close();
    return FALSE;
  }
  if (mode == 0) return TRUE;
  // Waiting for the server's first data. A wait that runs out fails the
  // call but keeps the connection and its worker: the data may still come
  // and complete it, and the owner decides (it closes, or opens again, which
  // closes first; the destructor closes too).
  return WaitConnectionEvent(first_data_wait_ms, host, port);
}

BOOL COzlSocket::ConnectWait(const char* host, int port, int timeout_s, BOOL skip) {
  if (skip) return TRUE;
  sockaddr_in address;
  if (!ResolveAddress(host, port, &address)) return FALSE;
  // Connect without blocking so the time-out holds even for a host that
  // never answers; the socket blocks again afterwards for the hello.
  u_long non_blocking = 1;
  ioctlsocket(m_hSocket, FIONBIO, &non_blocking);
  connect(m_hSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // A refused connect shows in the exception set at once, so a closed port
  // fails without waiting out the time-out.
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(m_hSocket, &writable);
  FD_SET(m_hSocket, &failed);
  timeval timeout{timeout_s < 0 ? 0 : timeout_s, 0};
  bool connected = select(0, nullptr, &writable, &failed, &timeout) > 0 && FD_ISSET(m_hSocket, &writable) &&
                   !FD_ISSET(m_hSocket, &failed);
  u_long blocking = 0;
  ioctlsocket(m_hSocket, FIONBIO, &blocking);
  return connected;
}

BOOL COzlSocket::Bind(const char* host, int port) {
  sockaddr_in address;
  if (!ResolveAddress(host, port, &address)) return FALSE;
  return bind(m_hSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

HWND COzlSocket::CreateSocketWindow() {
  return CreateWindowEx(0, OZL_SOCKET_WINDOW_CLASS, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                        nullptr, nullptr);
}

BOOL COzlSocket::WaitThreadReady(DWORD thread_id) {
  for (int tries = 0;; ++tries) {
    if (WaitForSingleObject(m_hExitEvent, kThreadStartStepMs) == WAIT_OBJECT_0) return FALSE;
    if (PostThreadMessage(thread_id, WM_OZL_THREADSTART, 0, 0)) break;
    if (tries >= kThreadStartTries) return FALSE;
  }
  WaitForSingleObject(m_hThreadReadyEvent, kThreadStartStepMs);
  return TRUE;
}

unsigned COzlSocket::WorkerThreadEntry(void* socket) {
  return unsigned(static_cast<COzlSocket*>(socket)->ThreadMain());
}

void COzlSocket::Close() {
  // 1. Wake every request and send wait, and refuse new requests.
  if (m_hExitEvent) SetEvent(m_hExitEvent);
  CancelAllConnections();
  // 2. Stop the worker thread and wait until it has ended, so nothing it
  //    uses is freed under it (not when Close runs on the worker itself).
  if (m_hThread) {
    if (GetCurrentThreadId() != m_dwThreadId) {
      while (WaitForSingleObject(m_hThread, 0) != WAIT_OBJECT_0) {
        PostThreadMessage(m_dwThreadId, WM_QUIT, 0, 0);
        WaitForSingleObject(m_hThread, 100);
      }
    }
    CloseHandle(m_hThread);
    m_hThread = nullptr;
    m_dwThreadId = 0;
  }
  // 3. Let requests still in flight leave their waits before the socket and
  //    the events they use go away. Every wait ends on the exit event, so
  //    this is short; it is not cut off, as that could close a descriptor
  //    while a send still uses it.
  for (int i = 0; InterlockedCompareExchange(&m_nInFlight, 0, 0) > 0; ++i) {
    if (i == 30) OzlLog("socket close: requests still in flight after 3 s");
    Sleep(100);
  }
  if (m_hSocket != INVALID_SOCKET) {
    closesocket(m_hSocket);
    m_hSocket = INVALID_SOCKET;
  }
  SetConnectionId(0);
  for (HANDLE* event : {&m_hWriteEvent, &m_hExitEvent, &m_hThreadReadyEvent}) {
    if (*event) CloseHandle(*event);
    *event = nullptr;
  }
  m_nBytesRead = 0;
  m_nReadCount = 0;
  FreeAllConnections();
  InterlockedExchange(&m_nInFlight, 0);
}

DWORD COzlSocket::GetConnectionId() const {
  return DWORD(InterlockedCompareExchange(const_cast<LONG volatile*>(&m_nConnectionId), 0, 0));
}

DWORD COzlSocket::SetConnectionId(DWORD id) {
  return DWORD(InterlockedExchange(&m_nConnectionId, LONG(id)));
}

BOOL COzlSocket::IsConnected() { return IsSocketConnected(m_hSocket); }

BOOL COzlSocket::SetTransform(const BYTE* key, int key_bits, DWORD cipher_flags,
                              DWORD compress_flags) {
  m_pKey = key;
  m_nKeyBits = key_bits;
  m_dwCipherFlags = cipher_flags;
  m_dwCompressFlags = compress_flags;
  return TRUE;
}

OzlTransformSettings COzlSocket::Transform(DWORD cipher_flags, DWORD compress_flags) const {
  return OzlTransformSettings{m_pKey, m_nKeyBits, cipher_flags ? cipher_flags : m_dwCipherFlags,
                              compress_flags ? compress_flags : m_dwCompressFlags};
}
