/*
 * Rebuilds one incoming message at a time. Offer matches each piece against the open id and last
 * index, then OzlAppendPiece stores it in the shared buffer in the layout that OzlUnpackMessage
 * takes apart.
 */
#include "messaging/message_assembler.h"

#include "messaging/buffer_growth.h"
#include "platform/core/le_bytes.h"
#include "messaging/message_codec.h"
#include "messaging/message_limits.h"

void OzlAppendPiece(COzlBuffer& buffer, const OzlTransportHead& head, std::span<const BYTE> piece,
                    const OzlMsgContext& context) {
  if (head.dwPieceIndex == 1) {
    buffer.Clear();
    OzlMsgContext first = context;
    first.dwMsgId = head.dwMsgId;
    first.dwNeedResponse = head.dwNeedResponse;
    BYTE bytes[OZL_CONTEXT_SIZE];
    OzlWriteContext(first, bytes);
    buffer.Append(bytes, sizeof bytes);
  }
  BYTE length[4];
  StoreLe32(length, UINT(piece.size()));
  // Room for the length and the bytes is requested together, before either is appended.
  OzlReserveForAppend(buffer, 4 + UINT(piece.size()));
  buffer.Append(length, 4);
  buffer.Append(piece.data(), UINT(piece.size()));
}

void OzlMessageAssembler::Reset() {
  current_id_ = 0;
  last_index_ = 0;
  buffer_.Clear();
}

OzlMessageAssembler::Result OzlMessageAssembler::Offer(const OzlTransportHead& head,
                                                       std::span<const BYTE> piece,
                                                       const OzlMsgContext& context) {
  LONG id = LONG(head.dwMsgId);
  LONG index = LONG(head.dwPieceIndex);
  // Completion zeroes the id but leaves the bytes for the caller, so they are dropped only here.
  if (current_id_ == 0 && buffer_.GetSize() > 0) buffer_.Clear();  // a delivered message
  if (current_id_ == 0) {
    if (index != 1) return Result::kIgnored;
    current_id_ = id;
  } else if (id != current_id_ || index != last_index_ + 1) {
    // With id 7 open at index 2, only piece 3 of id 7 continues it. Even piece 1 of another
    // message is dropped here and does not open that message.
    Reset();
    return Result::kIgnored;
  }
  // The sum is 64-bit so it cannot wrap. It counts the context and length words already stored.
  if (uint64_t(buffer_.GetSize()) + piece.size() > OZL_MAX_MESSAGE_BYTES) {
    Reset();
    return Result::kTooLong;
  }
  last_index_ = index;
  OzlAppendPiece(buffer_, head, piece, context);
  if (head.dwLastPiece) {
    current_id_ = 0;
    last_index_ = 0;
    return Result::kComplete;
  }
  return Result::kAppended;
}
