// The worker thread: socket events, reading and cutting frames.
#include "platform/core/le_bytes.h"
#include "messaging/frame_reader.h"
#include "messaging/ozl_log.h"
#include "messaging/ozl_socket.h"
#include "platform/core/sync.h"

DWORD COzlSocket::ThreadMain() {
  HWND window = CreateSocketWindow();
  if (!window) return 0;
  m_hSocketWnd = window;
  if (WSAAsyncSelect(m_hSocket, window, WM_OZL_SOCKET, FD_READ | FD_WRITE | FD_CLOSE) == 0) {
    // The thread's own wait watches the socket, so a reply wakes this thread
    // alone; the socket's events still come as WM_OZL_SOCKET in the queue.
    MSG msg;
    for (bool running = true; running;) {
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          running = false;
          break;
        }
        HandleWorkerMessage(msg);
      }
      if (running && MsgWaitForSocket(m_hSocket, INFINITE) == WAIT_FAILED) break;
    }
    WSAAsyncSelect(m_hSocket, window, 0, 0);
  }
  m_hSocketWnd = nullptr;
  DestroyWindow(window);
  return 0;
}

void COzlSocket::HandleWorkerMessage(const MSG& msg) {
  if (msg.message == WM_OZL_THREADSTART) {
    SetEvent(m_hThreadReadyEvent);
  } else if (msg.message == WM_OZL_SOCKET) {
    WORD event = WSAGETSELECTEVENT(msg.lParam);
    if (WSAGETSELECTERROR(msg.lParam) != 0) {
      OnError();
    } else if (event == FD_READ) {
      if (!OnRead()) OnError();
    } else if (event == FD_WRITE) {
      OnWrite();
    } else if (event == FD_CLOSE) {
      OnClose();
    }
  } else {
    DispatchMessage(&msg);
  }
}

BOOL COzlSocket::OnWrite() {
  SetEvent(m_hWriteEvent);
  return TRUE;
}

int COzlSocket::Recv(SOCKET socket, BYTE* buffer, int length, CString*, int*) {
  return recv(socket, reinterpret_cast<char*>(buffer), length, 0);
}

BOOL COzlSocket::OnRawData(COzlConnection&, const BYTE*, UINT) { return FALSE; }

UINT COzlSocket::ReadAll(std::map<CString, OzlConnectionPtr>& touched, bool* more) {
  UINT total = 0;
  if (more) *more = false;
  while (UINT chunk_size = GetRecvChunkSize()) {
    if (m_recvChunk.size() < chunk_size) m_recvChunk.resize(chunk_size);  // kept: no allocation per read
    BYTE* chunk = m_recvChunk.data();
    CString host;
    int port = 0;
    int got = Recv(m_hSocket, chunk, int(chunk_size), &host, &port);
    if (got <= 0) {
      if (got < 0) WSAGetLastError();  // would-block ends the drain; others show up as FD_CLOSE
      break;
    }
    total += UINT(got);
    CString key;
    OzlConnectionPtr connection = FindConnection(host, port, &key);
    if (!connection) connection = GetFirstConnection(&key);
    if (!connection) continue;  // records already freed: the bytes have nowhere to go
    if (!OnRawData(*connection, chunk, UINT(got))) {
      if (connection->m_bStreamLost) continue;
      connection->m_recvBuffer.Append(chunk, UINT(got));
    }
    touched[key] = connection;
    // A short read took all there was: the next recv would block. What
    // comes later arms FD_READ again.
    if (UINT(got) < chunk_size) break;
    if (more && total >= kReadBatchBytes) {
      *more = true;
      break;
    }
  }
  return total;
}

BOOL COzlSocket::OnRead() {
  // The first read is taken whole: it may only complete the connect.
  const bool first = ++m_nReadCount == 1;
  BOOL ok = TRUE;
  for (bool more = true; more;) {
    std::map<CString, OzlConnectionPtr> touched;
    m_nBytesRead += ReadAll(touched, first ? nullptr : &more);
    if (first) more = false;
    if (!CutFrames(touched, first)) ok = FALSE;
  }
  return ok;
}

BOOL COzlSocket::CutFrames(std::map<CString, OzlConnectionPtr>& touched, bool first) {
  BOOL ok = TRUE;
  for (auto& entry : touched) {
    OzlConnectionPtr& connection = entry.second;
    if (first && OnFirstData(*connection)) {
      connection->m_recvBuffer.Clear();  // the first data only completes the connect
      continue;
    }
    if (connection->m_bStreamLost) continue;
    OzlFrameHandler handler = [this, &connection](BYTE* frame, UINT length) {
      return ValidateFrame(frame, length, *connection) && HandleFrame(frame, length, *connection);
    };
    for (;;) {
      OzlFrameStatus status = OzlCutFrames(connection->m_recvBuffer, m_nMaxPiece, handler);
      if (status == OzlFrameStatus::kNeedMore) break;
      ok = FALSE;
      if (status == OzlFrameStatus::kBadLength) {
        // No frame boundary can be found again: drop the rest of the stream.
        OzlLog("bad frame length %ld, rest of the stream dropped",
               long(LONG(LoadLe32(connection->m_recvBuffer.GetAt(0)))));
        connection->m_bStreamLost = true;
        connection->m_recvBuffer.Clear();
        break;
      }
      // A refused frame was discarded; the frames behind it still count.
    }
  }
  return ok;
}

BOOL COzlSocket::OnFirstData(COzlConnection& connection) {
  if (m_nMode == 0) return FALSE;
  SetEvent(connection.m_hResponseEvent);
  return TRUE;
}

BOOL COzlSocket::WaitConnectionEvent(DWORD wait_ms, const char* host, int port) {
  OzlConnectionPtr connection = FindOrFirst(host, port);
  if (!connection) return FALSE;
  HANDLE handles[2] = {m_hExitEvent, connection->m_hResponseEvent};
  if (WaitForMultipleObjects(2, handles, FALSE, wait_ms) != WAIT_OBJECT_0 + 1) return FALSE;
  ResetEvent(connection->m_hResponseEvent);
  return TRUE;
}
