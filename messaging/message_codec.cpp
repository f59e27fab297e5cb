/*
 * Converts messages between records and piece streams. OzlPackMessage lays out an image,
 * transforms it in place and splits it; OzlUnpackMessage reads the context, joins the pieces,
 * reverses the transform and passes the image to OzlReadMessageImage. Every number is stored
 * little-endian at a fixed offset, so the writing and reading functions must change together.
 */
#include "messaging/message_codec.h"

#include "platform/core/le_bytes.h"
#include "messaging/pack_transform.h"
#include "messaging/split_join.h"
#include "messaging/transform_flags.h"

BOOL OzlPackMessage(const OzlMsgRecord& record, const OzlTransformSettings& settings,
                    UINT max_piece, COzlBuffer& pieces) {
  COzlBuffer image;
  // A null body or a negative length is packed as an empty body.
  LONG length = record.pBody && record.nBodyLen > 0 ? record.nBodyLen : 0;
  // Room in front for the two steps' heads and behind for the cipher's
  // padding: neither step moves or copies the image.
  constexpr UINT kStepHeads = 2 * OZL_STEP_HEAD_SIZE;
  constexpr UINT kPadding = 16;
  // Reserve has to come before ClearWithHeadroom: growing the storage moves the content to offset
  // 0, which would lose the headroom.
  image.Reserve(kStepHeads + OZL_IMAGE_HEAD_SIZE + UINT(length) + kPadding);
  image.ClearWithHeadroom(kStepHeads);
  BYTE head[OZL_IMAGE_HEAD_SIZE];
  for (int i = 0; i < 6; ++i) StoreLe32(head + 4 * i, record.dwHead[i]);
  StoreLe32(head + OZL_MSG_HEAD_SIZE, DWORD(length));
  image.Append(head, sizeof head);
  // Append returns 0 when the size would not fit, so a result other than the full length means the
  // image is incomplete.
  if (length > 0 && image.Append(record.pBody, UINT(length)) != UINT(length)) return FALSE;

  CPackTransform transform(settings.key, settings.keyBits, settings.cipherFlags,
                           settings.compressFlags);
  if (!transform.Process(image, OZL_TRANSFORM_ENCODE)) return FALSE;
  return SplitPieces(image, pieces, max_piece) > 0;
}

BOOL OzlReadMessageImage(std::span<const BYTE> image, std::unique_ptr<OzlMsgRecord>& record) {
  if (image.size() < OZL_IMAGE_HEAD_SIZE) return FALSE;
  auto result = std::make_unique<OzlMsgRecord>();
  for (int i = 0; i < 6; ++i) result->dwHead[i] = LoadLe32(image.data() + 4 * i);
  LONG length = LONG(LoadLe32(image.data() + OZL_MSG_HEAD_SIZE));
  // The head check above keeps the subtraction from wrapping. A 40-byte image allows a body of at
  // most 12 bytes, 40 less the 28 head bytes; bytes left behind a shorter body are ignored.
  if (length < 0 || size_t(length) > image.size() - OZL_IMAGE_HEAD_SIZE) return FALSE;
  result->SetBody(image.data() + OZL_IMAGE_HEAD_SIZE, length);
  record = std::move(result);
  return TRUE;
}

void OzlWriteContext(const OzlMsgContext& c, BYTE* b) {
  StoreLe32(b, c.dwSocket);
  StoreLe32(b + 4, c.dwMsgId);
  StoreLe32(b + 8, c.dwNeedResponse);
  StoreLe32(b + 12, c.dwConnectionId);
  StoreLe32(b + 16, c.dwReserved[0]);
  StoreLe32(b + 20, c.dwReserved[1]);
}

OzlMsgContext OzlReadContext(const BYTE* b) {
  OzlMsgContext c;
  c.dwSocket = LoadLe32(b);
  c.dwMsgId = LoadLe32(b + 4);
  c.dwNeedResponse = LoadLe32(b + 8);
  c.dwConnectionId = LoadLe32(b + 12);
  c.dwReserved[0] = LoadLe32(b + 16);
  c.dwReserved[1] = LoadLe32(b + 20);
  return c;
}

BOOL OzlUnpackMessage(const BYTE* buffer, UINT size, std::unique_ptr<OzlMsgContext>& context,
                      std::unique_ptr<OzlMsgRecord>& record, const BYTE* key, int key_bits,
                      DWORD cipher_flags, DWORD compress_flags, UINT max_piece, UINT max_image,
                      bool* over_limit) {
  // Cleared before the first return, so a true value can only come from one of the two size checks
  // below.
  if (over_limit) *over_limit = false;
  if (!buffer || size < OZL_CONTEXT_SIZE) return FALSE;
  auto new_context = std::make_unique<OzlMsgContext>(OzlReadContext(buffer));
  COzlBuffer image;
  if (JoinPieces(std::span<const BYTE>(buffer + OZL_CONTEXT_SIZE, size - OZL_CONTEXT_SIZE), image,
                 max_piece) == 0)
    return FALSE;
  CPackTransform transform(key, key_bits, cipher_flags, compress_flags);
  // The limit must be set before Process, so that decoding can stop at it instead of first
  // building an oversized image.
  transform.SetDecodeLimit(max_image);
  if (!transform.Process(image, OZL_TRANSFORM_DECODE)) {
    if (over_limit) *over_limit = transform.DecodeOverLimit();
    return FALSE;
  }
  if (image.GetSize() > max_image) {  // not compressed, and longer than allowed
    if (over_limit) *over_limit = true;
    return FALSE;
  }
  std::unique_ptr<OzlMsgRecord> new_record;
  if (!OzlReadMessageImage(image.View(), new_record)) return FALSE;
  // The outputs are replaced only after every step has succeeded; on failure the caller's context
  // and record stay as they were.
  context = std::move(new_context);
  record = std::move(new_record);
  return TRUE;
}
