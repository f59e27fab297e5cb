// COzlBuffer: the growable byte buffer every frame, piece stream and message
// image passes through. Storage grows in 1024-byte steps and is never given
// back while the buffer lives, so a buffer cleared and refilled per frame
// stops allocating once it is big enough.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/core/wintypes.h"

class COzlBuffer {
 public:
  static constexpr UINT kGrowStep = 1024;

  COzlBuffer() = default;
  COzlBuffer(const COzlBuffer&) = delete;
  COzlBuffer& operator=(const COzlBuffer&) = delete;
  virtual ~COzlBuffer() = default;

  // Size 0, with at least one step of storage.
  void Clear();
  UINT GetSize() const { return end_ - begin_; }
  UINT GetCapacity() const { return capacity_; }
  BYTE* GetAt(UINT offset) { return storage_.get() + begin_ + offset; }
  const BYTE* GetAt(UINT offset) const { return storage_.get() + begin_ + offset; }
  std::span<const BYTE> View() const {
    return storage_ ? std::span<const BYTE>(GetAt(0), GetSize()) : std::span<const BYTE>();
  }

  // Size 0, with room for n bytes in front of the content to come, so that
  // inserting that much at the front later moves nothing. Storage that is
  // already big enough is kept.
  void ClearWithHeadroom(UINT n);
  // Keeps the first n bytes; nothing happens for n at or above the size.
  void Truncate(UINT n);

  // Both return n, or 0 when size + n would not fit in 32 bits.
  UINT Append(const void* bytes, UINT n);
  UINT InsertFront(const void* bytes, UINT n);
  // n above the capacity: nothing happens and 0 is returned (callers that
  // read a length from the wire rely on this); otherwise min(n, size) bytes
  // leave the front.
  UINT Read(void* destination, UINT n);
  UINT Discard(UINT n);
  // New capacity when the storage grew, else 0.
  UINT Reserve(UINT n);
  UINT ReserveForSize(UINT n);

 private:
  // Makes room for `extra` bytes behind the content, growing only when
  // size + extra exceeds the capacity.
  bool MakeRoomBehind(UINT extra);
  void Regrow(UINT needed);

  // Content is storage_[begin_, end_); reading from the front only moves
  // begin_, so taking a long stream apart piece by piece stays linear.
  std::unique_ptr<BYTE[]> storage_;
  UINT begin_ = 0;
  UINT end_ = 0;
  UINT capacity_ = 0;
};
