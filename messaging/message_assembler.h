// Joins the pieces of incoming messages (frame type 1) in order, on either
// end of a connection. The buffer it fills is a reassembly buffer: the
// message's context, then each piece as its length and bytes.
#pragma once

#include <span>

#include "messaging/msg_record.h"
#include "messaging/ozl_buffer.h"
#include "messaging/transport_frame.h"

// Adds one piece to a reassembly buffer; the first piece (index 1) empties
// it and writes the context, with the frame's message id and need-response
// flag filled in.
void OzlAppendPiece(COzlBuffer& buffer, const OzlTransportHead& head, std::span<const BYTE> piece,
                    const OzlMsgContext& context);

class OzlMessageAssembler {
 public:
  enum class Result {
    kIgnored,   // out of order: dropped (an open message is dropped with it)
    kAppended,  // more pieces to come
    kComplete,  // Buffer() holds the whole message until the next Offer or Reset
    kTooLong,   // the message grew past OZL_MAX_MESSAGE_BYTES and was dropped
  };

  OzlMessageAssembler() { buffer_.Clear(); }

  // A message opens with piece index 1 and takes the next index of the same
  // id; any other piece ends an open message silently and is ignored.
  Result Offer(const OzlTransportHead& head, std::span<const BYTE> piece,
               const OzlMsgContext& context);
  const COzlBuffer& Buffer() const { return buffer_; }
  void Reset();
  LONG GetCurrentId() const { return current_id_; }

 private:
  LONG current_id_ = 0;  // 0: no message open
  LONG last_index_ = 0;
  COzlBuffer buffer_;
};
