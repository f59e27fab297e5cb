/*
 * Peels length-prefixed frames off the front of a receive buffer and hands each to a callback,
 * until bytes run short, a length is invalid or the callback refuses.
 */
#include "messaging/frame_reader.h"

#include "platform/core/le_bytes.h"
#include "messaging/transport_frame.h"

OzlFrameStatus OzlCutFrames(COzlBuffer& received, UINT max_piece, const OzlFrameHandler& handler) {
  while (received.GetSize() > 4) {
    LONG length = LONG(LoadLe32(received.GetAt(0)));
    if (!OzlIsFrameLengthValid(length, max_piece)) return OzlFrameStatus::kBadLength;
    UINT whole = UINT(length) + 4;
    if (received.GetSize() < whole) return OzlFrameStatus::kNeedMore;
    bool accepted = handler(received.GetAt(4), UINT(length));
    // The handler works on bytes still in the buffer, so the discard waits for its return.
    received.Discard(whole);
    if (!accepted) return OzlFrameStatus::kRefused;
  }
  return OzlFrameStatus::kNeedMore;
}
