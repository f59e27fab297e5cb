// COzlSocket: the library's TCP client end. It connects (or takes over a
// connected socket), sends a hello, runs one worker thread whose hidden
// window receives the socket's WSAAsyncSelect events, sends messages from
// the caller's thread, lets a request wait for its response, and posts
// every other message and every connection event to its owner as
// WM_OZL_MESSAGE. The game channel derives from it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "messaging/message_codec.h"
#include "messaging/msg_record.h"
#include "messaging/ozl_buffer.h"
#include "messaging/ozl_connection.h"
#include "messaging/sync_guards.h"
#include "messaging/transport_frame.h"
#include "platform/core/cstring.h"
#include "platform/net/winsock.h"
#include "platform/win/win.h"

// What WSAAsyncSelect posts to the socket window.
constexpr UINT WM_OZL_SOCKET = 0x2B11;
// Posted to the worker thread until its message queue exists.
constexpr UINT WM_OZL_THREADSTART = 0x2B12;

constexpr const char* OZL_SOCKET_WINDOW_CLASS = "Ozl Socket Window";

// The hidden window's class, registered once for the process (the
// application does it at start-up and removes it at exit).
BOOL RegisterSocketWindowClass();
BOOL UnregisterSocketWindowClass();

class COzlSocket {
 public:
  // Read before the frames in it are cut: a flood is taken a batch at a
  // time, its bytes copied once, the buffer never holding more.
  static constexpr UINT kReadBatchBytes = 64 * 1024;
  COzlSocket(const BYTE* key, int key_bits, DWORD cipher_flags, DWORD compress_flags, BOOL crc,
             UINT max_piece);
  // Closes first when the worker thread still runs, so it never outlives
  // the object.
  virtual ~COzlSocket();
  COzlSocket(const COzlSocket&) = delete;
  COzlSocket& operator=(const COzlSocket&) = delete;

  // Connects to host:port within `connect_timeout_s`, sends the hello (mode
  // 0) or waits up to `first_data_wait_ms` for the server's first data
  // (mode non-zero), and starts the worker thread. 1 or 0 (closed again).
  virtual BOOL Open(const char* host, int port, int connect_timeout_s, HWND notify_window,
                    DWORD notify_thread, int mode, const BYTE* hello, UINT hello_length,
                    DWORD first_data_wait_ms, int socket_option = 0);
  // Ends every wait, stops the worker thread and frees the connection.
  virtual void Close();
  // The same as Open on a socket that is already connected (a proxy's).
  virtual BOOL Attach(SOCKET socket, HWND notify_window, DWORD notify_thread, int mode,
                      const BYTE* hello, UINT hello_length, DWORD first_data_wait_ms,
                      const char* host, int port, int connect_timeout_s);
  // Sends `message`; when the context asks for a response, waits up to
  // `wait_ms` for it and hands its copy to `reply` (the caller frees the
  // body). Non-zero flags replace the socket's for this message. A wait
  // that ends without the response sets `timed_out`.
  virtual BOOL SendRequest(const OzlMsgContext* context, const OzlMsgRecord* message,
                           OzlMsgRecord* reply, BOOL* timed_out, DWORD wait_ms,
                           DWORD cipher_flags, DWORD compress_flags, BOOL force_crc,
                           const char* host, int port);
  virtual SOCKET GetSocket() const { return m_hSocket; }
  virtual DWORD GetConnectionId() const;
  virtual DWORD SetConnectionId(DWORD id);
  virtual BOOL IsConnected();
  virtual BOOL SetTransform(const BYTE* key, int key_bits, DWORD cipher_flags,
                            DWORD compress_flags);

 protected:
  virtual BOOL Create(SOCKET socket, HWND notify_window, DWORD notify_thread, int mode,
                      const BYTE* hello, UINT hello_length, DWORD first_data_wait_ms,
                      const char* host, int port, int connect_timeout_s, BOOL skip_connect);
  virtual void CancelAllConnections();
  virtual void FreeAllConnections();
  virtual BOOL AddConnection(const char* host, int port);
  virtual OzlConnectionPtr FindConnection(const char* host, int port, CString* key);
  virtual OzlConnectionPtr GetFirstConnection(CString* key);
  virtual void SetConnection(const char* host, int port, OzlConnectionPtr connection);
  virtual SOCKET CreateSocket(int ignored);
  virtual BOOL ConnectWait(const char* host, int port, int timeout_s, BOOL skip);
  virtual BOOL Bind(const char* host, int port);
  virtual HWND CreateSocketWindow();
  virtual BOOL WaitThreadReady(DWORD thread_id);
  virtual DWORD ThreadMain();
  // `frame` points behind the length word; 1 accepts, 0 refuses.
  virtual BOOL ValidateFrame(BYTE* frame, UINT length, COzlConnection& connection);
  virtual BOOL HandleFrame(BYTE* frame, UINT length, COzlConnection& connection);
  virtual BOOL DeliverMessage(const BYTE* buffer, UINT size, COzlConnection& connection);
  virtual BOOL DeliverResponse(const BYTE* buffer, UINT size, COzlConnection& connection);
  virtual BOOL OnError();
  virtual BOOL OnClose();
  virtual BOOL OnRead();
  // Cuts and handles the whole frames of the connections read into.
  BOOL CutFrames(std::map<CString, OzlConnectionPtr>& touched, bool first);
  virtual BOOL OnWrite();
  // Sends an encoded message's pieces as frames; `msg_id` receives its id.
  virtual BOOL SendMsg(COzlBuffer& pieces, BOOL need_response, BOOL force_crc, const char* host,
                       int port, DWORD* msg_id = nullptr);
  virtual BOOL SendPiece(const BYTE* piece, UINT length, const OzlTransportHead& head,
                         BOOL force_crc, COzlConnection& connection);
  virtual BOOL SendRaw(const BYTE* bytes, UINT length, const char* host, int port);
  virtual int Recv(SOCKET socket, BYTE* buffer, int length, CString* host, int* port);
  virtual int Send(SOCKET socket, const BYTE* bytes, int length, const char* host, int port);
  // Reads until the socket has no more, or, with `more`, until a batch of
  // kReadBatchBytes is in; `more` then tells whether bytes may be left.
  virtual UINT ReadAll(std::map<CString, OzlConnectionPtr>& touched, bool* more = nullptr);
  virtual UINT SendAll(COzlBuffer& buffer, const char* host, int port);
  virtual UINT GetRecvChunkSize() { return 4096; }
  // Before received bytes are buffered; non-zero when it consumed them.
  virtual BOOL OnRawData(COzlConnection& connection, const BYTE* bytes, UINT length);
  virtual void ResetResponse(LONG expected_id, COzlConnection& connection);
  virtual void GetExpectedResponse(LONG* id, LONG* last_index, COzlConnection& connection);
  virtual void AppendPiece(COzlBuffer& buffer, const BYTE* frame, const OzlTransportHead& head);
  virtual BOOL WaitConnectionEvent(DWORD wait_ms, const char* host, int port);
  virtual BOOL OnFirstData(COzlConnection& connection);
  virtual UINT Split(COzlBuffer& source, COzlBuffer& destination);
  virtual UINT Join(COzlBuffer& source, COzlBuffer& destination);

  static unsigned WorkerThreadEntry(void* socket);
  // One message of the worker's queue: the start handshake, a socket event,
  // or anything else (dispatched).
  void HandleWorkerMessage(const MSG& msg);

  // Hands a context and a record to the owner; whatever is not handed over
  // is freed here, so each record is freed exactly once.
  void PostToOwner(std::unique_ptr<OzlMsgContext> context, std::unique_ptr<OzlMsgRecord> record);
  void PostEvent(DWORD code);
  OzlConnectionPtr FindOrFirst(const char* host, int port);
  // A send gave up inside a frame: nothing more may go out on this stream.
  void BreakConnection(COzlConnection& connection);
  OzlTransformSettings Transform(DWORD cipher_flags, DWORD compress_flags) const;
  // Decodes a reassembled message with the socket's settings; a failure is
  // logged as a dropped `what`.
  bool Unpack(const BYTE* buffer, UINT size, std::unique_ptr<OzlMsgContext>& context,
              std::unique_ptr<OzlMsgRecord>& record, const char* what);

  SOCKET m_hSocket = INVALID_SOCKET;
  LONG volatile m_nConnectionId = 0;
  const BYTE* m_pKey = nullptr;  // not owned
  int m_nKeyBits = 0;
  DWORD m_dwCipherFlags = 0;
  DWORD m_dwCompressFlags = 0;
  BOOL m_bCrc = FALSE;
  UINT m_nMaxPiece = OZL_MAX_PIECE_SIZE;
  int m_nMode = 0;
  HWND m_hNotifyWnd = nullptr;
  DWORD m_dwNotifyThread = 0;
  HANDLE m_hThread = nullptr;
  DWORD m_dwThreadId = 0;
  HANDLE m_hExitEvent = nullptr;
  HANDLE m_hWriteEvent = nullptr;
  HWND m_hSocketWnd = nullptr;
  HANDLE m_hThreadReadyEvent = nullptr;
  ULONGLONG m_nBytesRead = 0;
  std::vector<BYTE> m_recvChunk;  // worker thread only
  DWORD m_nReadCount = 0;
  COzlCriticalSection m_mapLock;
  std::map<CString, OzlConnectionPtr> m_connections;
  LONG volatile m_nInFlight = 0;
};
