/*
 * Cuts a message into length-prefixed pieces and puts such a stream back together. Both directions
 * clear the destination and then append to it, so source and destination must be different
 * buffers. The span form of the join does the parsing; the buffer form adds the emptying of the
 * source, which happens even when the join fails.
 */
#include "messaging/split_join.h"

#include <algorithm>

#include "messaging/buffer_growth.h"
#include "platform/core/le_bytes.h"
#include "messaging/message_limits.h"
#include "messaging/ozl_log.h"
#include "messaging/transport_frame.h"

UINT SplitPieces(COzlBuffer& source, COzlBuffer& destination, UINT max_piece) {
  destination.Clear();
  if (max_piece == 0 || max_piece > OZL_MAX_PIECE_SIZE) return 0;
  std::span<const BYTE> bytes = source.View();
  // Rounds up: 9000 bytes at 4000 give 12999 / 4000 = 3 pieces, so 12 length bytes are reserved on
  // top.
  uint64_t pieces = (bytes.size() + max_piece - 1) / max_piece;
  OzlReserveForAppend(destination, UINT(std::min<uint64_t>(bytes.size() + 4 * pieces, UINT32_MAX / 2)));
  UINT count = 0;
  BYTE length[4];
  while (!bytes.empty()) {
    UINT n = bytes.size() > max_piece ? max_piece : UINT(bytes.size());
    StoreLe32(length, n);
    destination.Append(length, 4);
    destination.Append(bytes.data(), n);
    bytes = bytes.subspan(n);
    ++count;
  }
  source.Discard(source.GetSize());
  return count;
}

UINT JoinPieces(std::span<const BYTE> source, COzlBuffer& destination, UINT max_piece) {
  destination.Clear();
  UINT count = 0;
  while (source.size() > 4) {
    LONG n = LONG(LoadLe32(source.data()));
    // A negative n passes here and is caught by the next check.
    if (n > LONG(max_piece)) {
      OzlLog("packet length error! len = %ld", long(n));
      return 0;
    }
    source = source.subspan(4);
    // The total is added in 64 bits, so it cannot wrap past the message limit.
    if (n < 0 || size_t(n) > source.size() ||
        uint64_t(destination.GetSize()) + UINT(n) > OZL_MAX_MESSAGE_BYTES) {
      OzlLog("packet decompose error! len = %ld", long(n));
      return 0;
    }
    OzlReserveForAppend(destination, UINT(n));
    destination.Append(source.data(), UINT(n));
    source = source.subspan(size_t(n));
    ++count;
  }
  return count;
}

UINT JoinPieces(COzlBuffer& source, COzlBuffer& destination, UINT max_piece) {
  UINT count = JoinPieces(source.View(), destination, max_piece);
  source.Discard(source.GetSize());
  return count;
}
