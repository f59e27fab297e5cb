// Received bytes through the frame cutter, the CRC check, reassembly and
// decoding, as the socket's worker thread runs them.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/core/le_bytes.h"
#include "messaging/frame_reader.h"
#include "messaging/message_assembler.h"
#include "messaging/message_codec.h"
#include "messaging/ozl_log.h"
#include "messaging/transform_flags.h"

namespace {
const BYTE kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const bool kQuietLog = (OzlLogInit(nullptr, OZL_LOG_CRLF), true);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)kQuietLog;
  COzlBuffer received;
  OzlMessageAssembler assembler;
  auto handle = [&](BYTE* frame, UINT length) {
    // The check starts four bytes before the frame, so the cutter has to call this while those
    // bytes are still in front of it in the buffer.
    if (!OzlCheckFrameCrc(frame - 4, length)) return false;
    if (length < OZL_FRAME_OVERHEAD + 1) return true;  // carries nothing
    // The length stored behind the head must equal the bytes that follow the overhead; the test
    // above has made sure that this subtraction cannot wrap.
    if (LoadLe32(frame + OZL_HEAD_SIZE) != length - OZL_FRAME_OVERHEAD) return false;
    OzlTransportHead head = OzlTransportHead::Decode(frame);
    if (head.dwFrameType != OZL_FRAME_MESSAGE) return true;
    auto result = assembler.Offer(head, {frame + OZL_FRAME_OVERHEAD, length - OZL_FRAME_OVERHEAD},
                                  OzlMsgContext{});
    if (result == OzlMessageAssembler::Result::kComplete) {
      std::unique_ptr<OzlMsgContext> context;
      std::unique_ptr<OzlMsgRecord> record;
      const COzlBuffer& buffer = assembler.Buffer();
      OzlUnpackMessage(buffer.GetAt(0), buffer.GetSize(), context, record, kKey, 128,
                       OZL_CIPHER_AES, 0, OZL_MAX_PIECE_SIZE);
    }
    return true;
  };
  // Fed in uneven chunks, as recv hands them over.
  size_t at = 0, step = 1;
  while (at < size) {
    size_t n = std::min(size - at, step);
    received.Append(data + at, UINT(n));
    at += n;
    // The chunk sizes run 1, 4, 13, 40, 121, 364, 1093, 3280, 1647 and so on; the + 1 keeps a step
    // from being 0, which would stall the loop.
    step = step * 3 % 4097 + 1;
    OzlFrameStatus status;
    // A refused frame does not end the stream: cutting goes on with what is already buffered
    // before more bytes are added. A bad length does end it, and the rest of the input is dropped.
    do {
      status = OzlCutFrames(received, OZL_MAX_PIECE_SIZE, handle);
    } while (status == OzlFrameStatus::kRefused);
    if (status == OzlFrameStatus::kBadLength) break;
  }
  return 0;
}
