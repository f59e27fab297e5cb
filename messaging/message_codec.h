// A message between its record form and the piece stream that goes on the
// wire, on either end of a connection:
//   record -> message image -> transform (encode) -> pieces
//   reassembly buffer -> joined pieces -> transform (decode) -> record
// The message image is 24 head bytes, the body length and the body.
#pragma once

#include <memory>
#include <span>

#include "messaging/message_limits.h"
#include "messaging/msg_record.h"
#include "messaging/ozl_buffer.h"

constexpr UINT OZL_MSG_HEAD_SIZE = 24;
constexpr UINT OZL_IMAGE_HEAD_SIZE = OZL_MSG_HEAD_SIZE + 4;
constexpr UINT OZL_CONTEXT_SIZE = 24;  // a reassembly buffer starts with the context

// Settings of the transform on one end.
struct OzlTransformSettings {
  const BYTE* key = nullptr;  // not owned
  int keyBits = 0;
  DWORD cipherFlags = 0;
  DWORD compressFlags = 0;
};

// Builds the image of `record`, encodes it and cuts it into `pieces`.
// 0 when the transform refuses (cipher flags without AES, a bad key).
BOOL OzlPackMessage(const OzlMsgRecord& record, const OzlTransformSettings& settings,
                    UINT max_piece, COzlBuffer& pieces);

// Reads a decoded message image into a new record; 0 for an image shorter
// than its head or a body length that is negative or beyond the image.
BOOL OzlReadMessageImage(std::span<const BYTE> image, std::unique_ptr<OzlMsgRecord>& record);

// Writes and reads the context at the front of a reassembly buffer.
void OzlWriteContext(const OzlMsgContext& context, BYTE* bytes);
OzlMsgContext OzlReadContext(const BYTE* bytes);

// Turns a reassembly buffer (context, then a piece stream) into a new
// context and record owned by the caller; 1 or 0. A message whose image
// would pass `max_image` is refused without being inflated further, and
// `over_limit` (when given) says that this was the reason.
BOOL OzlUnpackMessage(const BYTE* buffer, UINT size, std::unique_ptr<OzlMsgContext>& context,
                      std::unique_ptr<OzlMsgRecord>& record, const BYTE* key, int key_bits,
                      DWORD cipher_flags, DWORD compress_flags, UINT max_piece,
                      UINT max_image = OZL_MAX_MESSAGE_BYTES, bool* over_limit = nullptr);
