// Sending on the caller's thread: requests and their waits, frames, the
// hello.
#include "platform/core/le_bytes.h"
#include "messaging/ozl_log.h"
#include "messaging/ozl_socket.h"
#include "platform/core/sync.h"
#include "platform/core/time.h"

namespace {
// The limit for one wait on a full socket, not for a whole send: SendAll starts it anew after each
// would-block.
constexpr DWORD kWriteWaitMs = 1000;
}  // namespace

// With no response wanted, TRUE means only that SendMsg handed over every piece. Otherwise it
// means this request's own reply arrived in time; a null reply pointer still takes the reply and
// frees it.
BOOL COzlSocket::SendRequest(const OzlMsgContext* context, const OzlMsgRecord* message,
                             OzlMsgRecord* reply, BOOL* timed_out, DWORD wait_ms,
                             DWORD cipher_flags, DWORD compress_flags, BOOL force_crc,
                             const char* host, int port) {
  InterlockedIncrement(&m_nInFlight);
  COzlCounterGuard in_flight(&m_nInFlight);
  OzlConnectionPtr connection = FindOrFirst(host, port);
  if (!connection || InterlockedCompareExchange(&connection->m_nCancel, 0, 0) > 0) return FALSE;
  if (timed_out) *timed_out = FALSE;
  if (!message) return FALSE;

  COzlBuffer pieces;
  if (!OzlPackMessage(*message, Transform(cipher_flags, compress_flags), m_nMaxPiece, pieces))
    return FALSE;
  BOOL need_response = context && context->dwNeedResponse;
  // Cleared before sending, because the reply may arrive before SendMsg returns. A reset after it
  // could wipe out that signal and leave the wait to run its full time.
  ResetEvent(connection->m_hResponseEvent);
  DWORD msg_id = 0;
  if (!SendMsg(pieces, need_response, force_crc, host, port, &msg_id)) return FALSE;
  if (!need_response) return TRUE;

  // Takes the reply when it is this request's own.
  auto take = [&]() {
    COzlLock lock(connection->m_replyLock);
    if (connection->m_dwReplyId != msg_id) return false;
    if (reply) *reply = std::move(connection->m_reply);
    FreeMsgRecordBody(&connection->m_reply);
    connection->m_dwReplyId = 0;
    return true;
  };
  // Wait for this request's own reply: a late reply to an earlier request
  // may set the event too, and is passed over.
  HANDLE handles[2] = {m_hExitEvent, connection->m_hResponseEvent};
  DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512
    // ms, so a wait of 5000 has 4488 left. Late replies to other requests therefore don't stretch
    // the wait.
    DWORD elapsed = GetTickCount() - start;
    DWORD left = wait_ms == INFINITE ? INFINITE : (elapsed >= wait_ms ? 0 : wait_ms - elapsed);
    // With both events set the lower index is reported, so an exit wins over a reply.
    if (WaitForMultipleObjects(2, handles, FALSE, left) != WAIT_OBJECT_0 + 1) break;
    // Reset first, then look: a reply that comes after the look sets the event again, while the
    // other order could erase its signal.
    ResetEvent(connection->m_hResponseEvent);
    if (take()) return TRUE;
  }
  if (timed_out) *timed_out = TRUE;
  return FALSE;
}

// The buffer holds pieces back to back, each behind a 4-byte length. All go out under one message
// id, each with a serial of its own. FALSE may come after earlier pieces were already sent.
BOOL COzlSocket::SendMsg(COzlBuffer& pieces, BOOL need_response, BOOL force_crc,
                         const char* host, int port, DWORD* msg_id) {
  OzlConnectionPtr connection = FindOrFirst(host, port);
  if (!connection || InterlockedCompareExchange(&connection->m_nCancel, 0, 0) > 0) return FALSE;
  if (m_hSocket == 0 || m_hSocket == INVALID_SOCKET || !IsConnected()) return FALSE;
  OzlTransportHead head;
  head.dwFrameType = OZL_FRAME_MESSAGE;
  head.dwNeedResponse = need_response ? 1 : 0;
  head.dwMsgId = DWORD(InterlockedIncrement(&connection->m_nMsgIdCounter));
  if (msg_id) *msg_id = head.dwMsgId;
  if (need_response) ResetResponse(LONG(head.dwMsgId), *connection);

  std::span<const BYTE> stream = pieces.View();
  while (stream.size() > 4) {
    UINT n = LoadLe32(stream.data());
    stream = stream.subspan(4);
    if (stream.size() < n) return FALSE;
    head.dwSerial = DWORD(InterlockedIncrement(&connection->m_nSerialCounter));
    // Fewer than 5 bytes behind this piece would not enter the loop again, so it is the last.
    // Pieces of 100 and 50 bytes: 54 bytes follow the first, giving 0, and none follow the second,
    // giving 1.
    head.dwLastPiece = stream.size() - n < 5 ? 1 : 0;
    ++head.dwPieceIndex;
    if (!SendPiece(stream.data(), n, head, force_crc, *connection)) return FALSE;
    stream = stream.subspan(n);
  }
  return TRUE;
}

BOOL COzlSocket::SendPiece(const BYTE* piece, UINT length, const OzlTransportHead& head,
                           BOOL force_crc, COzlConnection& connection) {
  if (m_hSocket == 0 || m_hSocket == INVALID_SOCKET || !IsConnected()) return FALSE;
  if (InterlockedCompareExchange(&connection.m_nSendBroken, 0, 0)) return FALSE;
  COzlBuffer frame;
  frame.Reserve(4 + OZL_FRAME_OVERHEAD + length);
  OzlAppendFrame(frame, head, piece, length, force_crc == 1 || m_bCrc);
  UINT whole = frame.GetSize();
  UINT sent = SendAll(frame, nullptr, 0);
  if (sent == whole) return TRUE;
  // If nothing was sent, the stream still stands at a frame boundary and the connection stays
  // usable.
  if (sent > 0) BreakConnection(connection);
  return FALSE;
}

BOOL COzlSocket::SendRaw(const BYTE* bytes, UINT length, const char* host, int port) {
  if (m_hSocket == 0 || m_hSocket == INVALID_SOCKET || !IsConnected()) return FALSE;
  COzlBuffer frame;
  BYTE word[4];
  StoreLe32(word, length);
  frame.Append(word, 4);
  if (length) frame.Append(bytes, length);
  return SendAll(frame, host, port) == length + 4;
}

int COzlSocket::Send(SOCKET socket, const BYTE* bytes, int length, const char*, int) {
  return send(socket, reinterpret_cast<const char*>(bytes), length, 0);
}

// Eats the buffer from the front and returns how much the socket took; a result below the starting
// size means it gave up.
UINT COzlSocket::SendAll(COzlBuffer& buffer, const char* host, int port) {
  UINT total = 0;
  while (buffer.GetSize() > 0) {
    int sent = Send(m_hSocket, buffer.GetAt(0), int(buffer.GetSize()), host, port);
    if (sent > 0) {
      buffer.Discard(UINT(sent));
      total += UINT(sent);
      continue;
    }
    // The worker thread's OnWrite sets the write event when the socket has room again.
    if (sent < 0 && WSAGetLastError() == WSAEWOULDBLOCK && m_hWriteEvent && m_hExitEvent) {
      HANDLE handles[2] = {m_hExitEvent, m_hWriteEvent};
      if (WaitForMultipleObjects(2, handles, FALSE, kWriteWaitMs) == WAIT_OBJECT_0 + 1) continue;
    }
    break;
  }
  return total;
}

// The exchange lets only the first caller log, report and shut down; SendPiece then refuses
// further frames on this connection.
void COzlSocket::BreakConnection(COzlConnection& connection) {
  // Part of a frame is on the wire and the rest never will be: the peer
  // would read the next frame's bytes as this one's. End the stream and
  // tell the owner.
  if (InterlockedExchange(&connection.m_nSendBroken, 1)) return;
  OzlLog("send gave up inside a frame, connection shut down");
  OnError();
  shutdown(m_hSocket, SD_BOTH);
}
