// Received frames: checks, reassembly of messages and responses, delivery.
#include <vector>

#include "platform/core/le_bytes.h"
#include "messaging/message_limits.h"
#include "messaging/ozl_log.h"
#include "messaging/ozl_socket.h"
#include "messaging/split_join.h"
#include "platform/core/sync.h"

// The length is checked first, so the CRC check only runs with a length that passed. As frame
// points behind the length word, stepping back 4 bytes hands over the frame from that word on.
BOOL COzlSocket::ValidateFrame(BYTE* frame, UINT length, COzlConnection&) {
  if (!OzlIsFrameLengthValid(LONG(length), m_nMaxPiece)) return FALSE;
  if (OzlCheckFrameCrc(frame - 4, length)) return TRUE;
  OzlLog("frame CRC error, frame dropped");
  return FALSE;
}

// Routes one frame by its type: message pieces go to the connection's assembler, response pieces
// to the buffer of the waiting request. FALSE means the frame was refused; TRUE also covers frames
// that are ignored.
BOOL COzlSocket::HandleFrame(BYTE* frame, UINT length, COzlConnection& connection) {
  // A frame of the shortest valid length holds no whole head: it carries
  // nothing.
  if (length < OZL_FRAME_OVERHEAD) return TRUE;
  // The subtraction cannot wrap, because shorter frames have already returned. Once the two
  // lengths agree, AppendPiece can rely on the stored piece length without being given the frame
  // length.
  if (LoadLe32(frame + OZL_HEAD_SIZE) != length - OZL_FRAME_OVERHEAD) {
    OzlLog("frame piece length %lu disagrees with frame length %lu",
           static_cast<unsigned long>(LoadLe32(frame + OZL_HEAD_SIZE)),
           static_cast<unsigned long>(length));
    return FALSE;
  }
  OzlTransportHead head = OzlTransportHead::Decode(frame);
  // Ids and piece indexes start at 1. Read as signed, a value of 0x80000000 or more turns negative
  // and is refused below together with zero.
  LONG id = LONG(head.dwMsgId), index = LONG(head.dwPieceIndex);
  if ((head.dwFrameType != OZL_FRAME_MESSAGE && head.dwFrameType != OZL_FRAME_RESPONSE) ||
      id <= 0 || index <= 0) {
    OzlLog("frame of type %lu, id %ld, piece %ld refused", static_cast<unsigned long>(head.dwFrameType),
           long(id), long(index));
    return FALSE;
  }
  std::span<const BYTE> piece(frame + OZL_FRAME_OVERHEAD, length - OZL_FRAME_OVERHEAD);

  if (head.dwFrameType == OZL_FRAME_MESSAGE) {
    OzlMsgContext context;
    context.dwSocket = DWORD(m_hSocket);
    context.dwConnectionId = GetConnectionId();
    switch (connection.m_messages.Offer(head, piece, context)) {
      case OzlMessageAssembler::Result::kComplete: {
        const COzlBuffer& buffer = connection.m_messages.Buffer();
        // The buffer belongs to the assembler, so the reset has to come after delivery. A message
        // that cannot be decoded is logged and dropped, and the frame still counts as handled.
        DeliverMessage(buffer.GetAt(0), buffer.GetSize(), connection);
        connection.m_messages.Reset();
        break;
      }
      case OzlMessageAssembler::Result::kTooLong:
        OzlLog("message %ld too long, dropped", long(id));
        return FALSE;
      default:
        break;
    }
    return TRUE;
  }

  // A response. The expectation is read and the piece appended in one hold
  // of the response lock, so a request that starts meanwhile cannot have its
  // expectation overwritten or its buffer mixed with a late response.
  std::vector<BYTE> complete;
  {
    COzlLock lock(connection.m_responseLock);
    LONG expected = connection.m_nExpectedResponse;
    LONG last = connection.m_nLastResponseIndex;
    if (expected == 0) {
      OzlLog("response %ld while no request waits, refused", long(id));
      return FALSE;
    }
    if (id < expected) return TRUE;  // the late answer of an earlier request
    // With response 7 expected and piece 2 the last one taken, piece 3 of response 7 is appended.
    // Piece 4 or any piece of response 8 is refused and ends the expectation, so later pieces of
    // response 7 are refused too. A repeated piece 2 is ignored below, and so is response 6 above.
    if (id > expected || index > last + 1) {
      OzlLog("response %ld piece %ld out of order (waiting for %ld piece %ld), refused", long(id),
             long(index), long(expected), long(last + 1));
      connection.ResetResponseLocked(0);
      return FALSE;
    }
    if (index < last + 1) return TRUE;
    connection.m_nLastResponseIndex = index;
    // The sum is made in 64 bits so that it cannot wrap past the limit. A total of exactly the
    // limit is still accepted.
    if (uint64_t(connection.m_responseBuffer.GetSize()) + piece.size() > OZL_MAX_MESSAGE_BYTES) {
      OzlLog("response %ld too long, dropped", long(id));
      connection.ResetResponseLocked(0);
      return FALSE;
    }
    AppendPiece(connection.m_responseBuffer, frame, head);
    // The bytes are copied out because the reset clears the buffer. Decoding and delivery then run
    // without the response lock, and the cleared expectation keeps a repeated last piece from
    // being delivered again.
    if (head.dwLastPiece) {
      auto bytes = connection.m_responseBuffer.View();
      complete.assign(bytes.begin(), bytes.end());
      connection.ResetResponseLocked(0);
    }
  }
  if (!complete.empty()) DeliverResponse(complete.data(), UINT(complete.size()), connection);
  return TRUE;
}

// The piece length is read from the frame itself, so the caller must have checked it against the
// frame length, as HandleFrame does.
void COzlSocket::AppendPiece(COzlBuffer& buffer, const BYTE* frame, const OzlTransportHead& head) {
  OzlMsgContext context;
  context.dwSocket = DWORD(m_hSocket);
  context.dwConnectionId = GetConnectionId();
  UINT n = LoadLe32(frame + OZL_HEAD_SIZE);
  OzlAppendPiece(buffer, head, {frame + OZL_FRAME_OVERHEAD, n}, context);
}

void COzlSocket::ResetResponse(LONG expected_id, COzlConnection& connection) {
  COzlLock lock(connection.m_responseLock);
  connection.ResetResponseLocked(expected_id);
}

// Both values are read in one hold of the lock, so they belong to the same expectation. Either
// pointer may be null.
void COzlSocket::GetExpectedResponse(LONG* id, LONG* last_index, COzlConnection& connection) {
  COzlLock lock(connection.m_responseLock);
  if (id) *id = connection.m_nExpectedResponse;
  if (last_index) *last_index = connection.m_nLastResponseIndex;
}

// Uses the socket's own key and flags, so a peer that sends with other settings produces a
// decoding failure here.
bool COzlSocket::Unpack(const BYTE* buffer, UINT size, std::unique_ptr<OzlMsgContext>& context,
                        std::unique_ptr<OzlMsgRecord>& record, const char* what) {
  if (OzlUnpackMessage(buffer, size, context, record, m_pKey, m_nKeyBits, m_dwCipherFlags,
                       m_dwCompressFlags, m_nMaxPiece)) {
    return true;
  }
  OzlLog("%s could not be decoded, dropped", what);
  return false;
}

BOOL COzlSocket::DeliverMessage(const BYTE* buffer, UINT size, COzlConnection&) {
  std::unique_ptr<OzlMsgContext> context;
  std::unique_ptr<OzlMsgRecord> record;
  if (!Unpack(buffer, size, context, record, "message")) return FALSE;
  PostToOwner(std::move(context), std::move(record));
  return TRUE;
}

// Stores the reply and its id together under the reply lock, and only then sets the event, so a
// request woken by it finds both in place. A response that cannot be decoded leaves the previous
// reply and the event untouched.
BOOL COzlSocket::DeliverResponse(const BYTE* buffer, UINT size, COzlConnection& connection) {
  std::unique_ptr<OzlMsgContext> context;
  std::unique_ptr<OzlMsgRecord> record;
  if (!Unpack(buffer, size, context, record, "response")) return FALSE;
  {
    COzlLock lock(connection.m_replyLock);
    connection.m_reply = std::move(*record);
    connection.m_dwReplyId = context->dwMsgId;
  }
  SetEvent(connection.m_hResponseEvent);
  return TRUE;
}

void COzlSocket::PostToOwner(std::unique_ptr<OzlMsgContext> context,
                             std::unique_ptr<OzlMsgRecord> record) {
  // One posted pair has one owner: with both targets set, the thread gets
  // its own copy.
  if (m_hNotifyWnd && m_dwNotifyThread) {
    // The copy is made before the original is posted, since after that the window's thread may
    // already be freeing it. If posting the copy fails, the copy is freed at the end of this block
    // and the window still gets the original.
    auto context_copy = std::make_unique<OzlMsgContext>(*context);
    auto record_copy = std::make_unique<OzlMsgRecord>();
    CopyMsgRecord(record_copy.get(), record.get());
    if (PostThreadMessage(m_dwNotifyThread, WM_OZL_MESSAGE, WPARAM(context_copy.get()),
                          LPARAM(record_copy.get()))) {
      context_copy.release();
      record_copy.release();
    }
  }
  BOOL posted = FALSE;
  if (m_hNotifyWnd) {
    posted = PostMessage(m_hNotifyWnd, WM_OZL_MESSAGE, WPARAM(context.get()), LPARAM(record.get()));
  } else if (m_dwNotifyThread) {
    posted = PostThreadMessage(m_dwNotifyThread, WM_OZL_MESSAGE, WPARAM(context.get()),
                               LPARAM(record.get()));
  }
  // Ownership passes only with a successful post. Releasing merely drops the pointers and does not
  // touch the objects, which the receiver may have freed by now.
  if (posted) {
    context.release();
    record.release();
  }
  // Otherwise both are freed here, once.
}

// An event travels like a message, as a context and a record, but the record is given only a code.
// With no target set, nothing is allocated.
void COzlSocket::PostEvent(DWORD code) {
  if (!m_hNotifyWnd && !m_dwNotifyThread) return;
  auto context = std::make_unique<OzlMsgContext>();
  context->dwSocket = DWORD(m_hSocket);
  context->dwConnectionId = GetConnectionId();
  auto record = std::make_unique<OzlMsgRecord>();
  record->SetCode(code);
  PostToOwner(std::move(context), std::move(record));
}

// Errors and closes are only reported to the owner; neither handler closes the socket or stops the
// worker.
BOOL COzlSocket::OnError() {
  PostEvent(OZL_EVENT_ERROR);
  return TRUE;
}

BOOL COzlSocket::OnClose() {
  PostEvent(OZL_EVENT_CLOSED);
  return TRUE;
}

// Splitting and joining use the same piece limit, which the constructor keeps between 1 and
// OZL_MAX_PIECE_SIZE.
UINT COzlSocket::Split(COzlBuffer& source, COzlBuffer& destination) {
  return SplitPieces(source, destination, m_nMaxPiece);
}

UINT COzlSocket::Join(COzlBuffer& source, COzlBuffer& destination) {
  return JoinPieces(source, destination, m_nMaxPiece);
}
