#include "messaging/pack_transform.h"

#include <memory>

#include "platform/core/le_bytes.h"
#include "messaging/transform_flags.h"

OzlStepHead OzlStepHead::Decode(const BYTE* b) {
  OzlStepHead h;
  h.dwFlags = LoadLe32(b);
  h.dwInputLength = LoadLe32(b + 4);
  h.dwReserved[0] = LoadLe32(b + 8);
  h.dwReserved[1] = LoadLe32(b + 12);
  h.dwPayloadLength = LoadLe32(b + 16);
  return h;
}

void OzlStepHead::Encode(BYTE* b) const {
  StoreLe32(b, dwFlags);
  StoreLe32(b + 4, dwInputLength);
  StoreLe32(b + 8, dwReserved[0]);
  StoreLe32(b + 12, dwReserved[1]);
  StoreLe32(b + 16, dwPayloadLength);
}

namespace {

constexpr UINT kCipherBlock = 16;

void PutPassThroughHead(COzlBuffer& buffer) {
  BYTE head[OZL_STEP_HEAD_SIZE];
  UINT size = buffer.GetSize();
  OzlStepHead{0, size, {}, size}.Encode(head);
  buffer.InsertFront(head, sizeof head);
}

void Replace(COzlBuffer& buffer, const OzlStepHead& head, const BYTE* payload, UINT length) {
  BYTE bytes[OZL_STEP_HEAD_SIZE];
  head.Encode(bytes);
  buffer.Clear();
  buffer.Append(bytes, sizeof bytes);
  buffer.Append(payload, length);
}

// Takes the step head off the front; false when the buffer is shorter.
bool TakeHead(COzlBuffer& buffer, OzlStepHead& head) {
  if (buffer.GetSize() < OZL_STEP_HEAD_SIZE) return false;
  head = OzlStepHead::Decode(buffer.GetAt(0));
  buffer.Discard(OZL_STEP_HEAD_SIZE);
  return true;
}

}  // namespace

CPackTransform::CPackTransform(const BYTE* key, int key_bits, DWORD cipher_flags,
                               DWORD compress_flags) {
  Set(key, key_bits, cipher_flags, compress_flags);
}

BOOL CPackTransform::Set(const BYTE* key, int key_bits, DWORD cipher_flags, DWORD compress_flags) {
  key_ = key;
  key_bits_ = key_bits;
  cipher_flags_ = cipher_flags;
  compress_flags_ = compress_flags;
  return TRUE;
}

BOOL CPackTransform::Process(COzlBuffer& buffer, int mode) {
  if (mode == OZL_TRANSFORM_ENCODE)
    return CompressStep(buffer, OZL_DO_ENCODE) && CipherStep(buffer, OZL_DO_ENCODE);
  if (mode == OZL_TRANSFORM_DECODE)
    return CipherStep(buffer, OZL_DO_DECODE) && CompressStep(buffer, OZL_DO_DECODE);
  return FALSE;
}

BOOL CPackTransform::CompressStep(COzlBuffer& buffer, int mode) {
  if (mode & OZL_DO_ENCODE) {
    UINT size = buffer.GetSize();
    BYTE* packed = nullptr;
    UINT packed_length = 0;
    if (compress_flags_ == 0 ||
        !compressor_.Process(buffer.GetAt(0), size, &packed, &packed_length,
                             compress_flags_ | OZL_DO_ENCODE)) {
      // Not compressed (or compression failed): the message goes out as it is.
      PutPassThroughHead(buffer);
      return TRUE;
    }
    std::unique_ptr<BYTE[]> owned(packed);
    Replace(buffer, OzlStepHead{compress_flags_, size, {}, packed_length}, packed, packed_length);
    return TRUE;
  }
  if (mode & OZL_DO_DECODE) {
    OzlStepHead head;
    if (!TakeHead(buffer, head)) return FALSE;
    if (head.dwFlags == 0) return TRUE;
    if (buffer.GetSize() != head.dwPayloadLength) return FALSE;
    // A head that owns up to a plain form past the limit is refused unread.
    if (head.dwInputLength > compressor_.InflateLimit()) {
      over_limit_ = true;
      return FALSE;
    }
    BYTE* plain = nullptr;
    UINT plain_length = 0;
    if (!compressor_.Process(buffer.GetAt(0), buffer.GetSize(), &plain, &plain_length,
                             head.dwFlags | OZL_DO_DECODE)) {
      over_limit_ = compressor_.StoppedAtLimit();
      return FALSE;
    }
    std::unique_ptr<BYTE[]> owned(plain);
    buffer.Clear();
    buffer.Append(plain, plain_length);
    return TRUE;
  }
  return FALSE;
}

BOOL CPackTransform::CipherStep(COzlBuffer& buffer, int mode) {
  if (mode & OZL_DO_ENCODE) {
    if (cipher_flags_ == 0) {
      PutPassThroughHead(buffer);
      return TRUE;
    }
    // Flags without AES cannot be undone by any receiver: refuse to send.
    UINT size = buffer.GetSize();
    UINT length = 0;
    DWORD flags = cipher_flags_ | OZL_DO_ENCODE;
    if (!cipher_.Process(key_, key_bits_, nullptr, size, nullptr, &length, flags)) return FALSE;
    // Sealed where it lies: the padding is room behind the content.
    static constexpr BYTE kPadding[kCipherBlock] = {};
    if (length < size || length - size > kCipherBlock || buffer.Append(kPadding, length - size) != length - size)
      return FALSE;
    if (!cipher_.Process(key_, key_bits_, buffer.GetAt(0), size, buffer.GetAt(0), &length, flags))
      return FALSE;
    BYTE head[OZL_STEP_HEAD_SIZE];
    OzlStepHead{cipher_flags_, size, {}, length}.Encode(head);
    return buffer.InsertFront(head, sizeof head) == sizeof head;
  }
  if (mode & OZL_DO_DECODE) {
    OzlStepHead head;
    if (!TakeHead(buffer, head)) return FALSE;
    if (head.dwFlags == 0) return TRUE;
    UINT left = buffer.GetSize();
    // The cipher works on whole blocks only; a payload that is not made of
    // them was not made by an encoder.
    if (left != head.dwPayloadLength || head.dwInputLength > left || left % 16 != 0) return FALSE;
    UINT length = 0;
    DWORD flags = head.dwFlags | OZL_DO_DECODE;
    // Opened where it lies; the padding is cut off behind.
    if (!cipher_.Process(key_, key_bits_, buffer.GetAt(0), left, buffer.GetAt(0), &length, flags))
      return FALSE;
    buffer.Truncate(head.dwInputLength);
    return TRUE;
  }
  return FALSE;
}
