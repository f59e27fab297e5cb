// COzlConnection: the state of one connection of a socket: its receive
// buffer, the reassembly of messages and of responses, the reply handed to
// a waiting request, and the send counters.
#pragma once

#include <memory>

#include "messaging/message_assembler.h"
#include "messaging/msg_record.h"
#include "messaging/ozl_buffer.h"
#include "messaging/sync_guards.h"
#include "platform/core/handles.h"

class COzlConnection {
 public:
  COzlConnection();
  ~COzlConnection();
  COzlConnection(const COzlConnection&) = delete;
  COzlConnection& operator=(const COzlConnection&) = delete;

  bool IsValid() const { return m_hResponseEvent != nullptr; }

  LONG volatile m_nCancel = 0;  // above 0: requests are refused
  HANDLE m_hResponseEvent = nullptr;  // manual reset

  // The last delivered response and the message id it answers; a waiting
  // request takes it only when the id is its own.
  OzlMsgRecord m_reply;
  DWORD m_dwReplyId = 0;
  COzlCriticalSection m_replyLock;

  // Worker thread only.
  COzlBuffer m_recvBuffer;
  OzlMessageAssembler m_messages;
  bool m_bStreamLost = false;  // framing lost: later bytes are dropped

  // Guarded by m_responseLock.
  COzlCriticalSection m_responseLock;
  COzlBuffer m_responseBuffer;
  LONG m_nExpectedResponse = 0;  // 0: no request waits
  LONG m_nLastResponseIndex = 0;
  // Under m_responseLock: waits for the response to `expected_id` (0: for
  // none) from its first piece on.
  void ResetResponseLocked(LONG expected_id) {
    m_nExpectedResponse = expected_id;
    m_nLastResponseIndex = 0;
    m_responseBuffer.Clear();
  }

  LONG volatile m_nMsgIdCounter = 0;
  LONG volatile m_nSerialCounter = 0;
  // Set when a send gave up part-way through a frame: the stream is broken.
  LONG volatile m_nSendBroken = 0;
};

using OzlConnectionPtr = std::shared_ptr<COzlConnection>;
