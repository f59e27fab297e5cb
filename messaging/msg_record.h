// The in-memory records that carry one message between threads, and the
// window message that hands them to the socket's owner.
#pragma once

#include <utility>

#include "platform/core/wintypes.h"

// Posted to the owner with wParam = heap OzlMsgContext, lParam = heap
// OzlMsgRecord; the receiver frees the context, the body and the record.
constexpr UINT WM_OZL_MESSAGE = 0x7E9;

// Message codes of the connection events posted like messages.
constexpr DWORD OZL_EVENT_CLOSED = 1;
constexpr DWORD OZL_EVENT_ERROR = 2;

// A sent or received message. Head word 1 is the message code; the others
// are 0 in everything the client builds. The record owns its body (a new[]
// block of nBodyLen bytes, null when empty); deleting the record frees the
// body too, so a receiver that only deletes it leaks nothing.
struct OzlMsgRecord {
  DWORD dwHead[6] = {};
  LONG nBodyLen = 0;
  BYTE* pBody = nullptr;

  OzlMsgRecord() = default;
  OzlMsgRecord(const OzlMsgRecord&) = delete;
  OzlMsgRecord& operator=(const OzlMsgRecord&) = delete;
  OzlMsgRecord(OzlMsgRecord&& other) noexcept { *this = std::move(other); }
  OzlMsgRecord& operator=(OzlMsgRecord&& other) noexcept;
  ~OzlMsgRecord() { delete[] pBody; }

  DWORD GetCode() const { return dwHead[1]; }
  void SetCode(DWORD code) { dwHead[1] = code; }
  // Replaces the body by a copy of `length` bytes (no body for 0).
  void SetBody(const void* bytes, LONG length);
};

// What comes with a received message.
struct OzlMsgContext {
  DWORD dwSocket = 0;
  DWORD dwMsgId = 0;
  DWORD dwNeedResponse = 0;
  DWORD dwConnectionId = 0;
  DWORD dwReserved[2] = {};
};

// Deletes the record's body and clears the pointer; a null record is allowed.
void FreeMsgRecordBody(OzlMsgRecord* record);
// Head words and length, with a body of the destination's own (null when
// empty). The destination's old body is freed first.
void CopyMsgRecord(OzlMsgRecord* destination, const OzlMsgRecord* source);
