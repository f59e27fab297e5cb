/*
 * Manages one block of storage with the content as a window between begin_ and end_. Reads advance
 * the window's start, appends extend its end, and front inserts use the gap before it when that is
 * large enough. Growth and compaction move the content to offset 0, so pointers from GetAt or View
 * do not survive them.
 */
#include "messaging/ozl_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// This is 4294966272, the largest multiple of 1024 that fits in 32 bits, so rounding up any size
// within it cannot overflow.
constexpr UINT kMaxCapacity = std::numeric_limits<UINT>::max() - COzlBuffer::kGrowStep + 1;

UINT RoundUpToStep(uint64_t n) {
  return UINT((n + COzlBuffer::kGrowStep - 1) / COzlBuffer::kGrowStep * COzlBuffer::kGrowStep);
}

}  // namespace

void COzlBuffer::Clear() {
  begin_ = end_ = 0;
  if (capacity_ < kGrowStep) Regrow(kGrowStep);
}

// `needed` must be at least the current size, or the copy would overrun the new block. Any
// headroom is lost.
void COzlBuffer::Regrow(UINT needed) {
  UINT capacity = RoundUpToStep(needed);
  // Only the content is ever read: the new storage needs no zeroing.
  auto block = std::make_unique_for_overwrite<BYTE[]>(capacity);
  UINT size = GetSize();
  if (size) std::memcpy(block.get(), storage_.get() + begin_, size);
  storage_ = std::move(block);
  begin_ = 0;
  end_ = size;
  capacity_ = capacity;
}

bool COzlBuffer::MakeRoomBehind(UINT extra) {
  uint64_t needed = uint64_t(GetSize()) + extra;
  if (needed > kMaxCapacity) return false;
  if (needed > capacity_) {
    // With capacity 1024, begin_ 1000 and end_ 1020, 10 more bytes need only 30 in total but would
    // end at 1030, so the content is moved to the front instead of growing.
    Regrow(UINT(needed));
  } else if (uint64_t(end_) + extra > capacity_) {
    // Enough storage, but the free part lies in front of the content.
    std::memmove(storage_.get(), storage_.get() + begin_, GetSize());
    end_ -= begin_;
    begin_ = 0;
  }
  return true;
}

UINT COzlBuffer::Append(const void* bytes, UINT n) {
  if (n == 0) return 0;
  if (!MakeRoomBehind(n)) return 0;
  std::memcpy(storage_.get() + end_, bytes, n);
  end_ += n;
  return n;
}

UINT COzlBuffer::InsertFront(const void* bytes, UINT n) {
  if (n == 0) return 0;
  if (begin_ < n) {
    if (!MakeRoomBehind(n)) return 0;
    // begin_ is read only after MakeRoomBehind, which may have reset it to 0.
    std::memmove(storage_.get() + begin_ + n, storage_.get() + begin_, GetSize());
    end_ += n;
  } else {
    begin_ -= n;
  }
  std::memcpy(storage_.get() + begin_, bytes, n);
  return n;
}

void COzlBuffer::ClearWithHeadroom(UINT n) {
  begin_ = end_ = 0;
  if (n > kMaxCapacity) return;
  if (capacity_ < n || capacity_ == 0) Regrow(std::max(n, kGrowStep));
  begin_ = end_ = n;
}

void COzlBuffer::Truncate(UINT n) {
  if (n < GetSize()) end_ = begin_ + n;
}

UINT COzlBuffer::Read(void* destination, UINT n) {
  if (n > capacity_) return 0;
  UINT count = std::min(n, GetSize());
  if (count && destination) std::memcpy(destination, storage_.get() + begin_, count);
  begin_ += count;
  // An emptied buffer rewinds, so the next append has the whole storage without a move.
  if (begin_ == end_) begin_ = end_ = 0;
  return count;
}

UINT COzlBuffer::Discard(UINT n) { return Read(nullptr, n); }

UINT COzlBuffer::Reserve(UINT n) {
  if (n <= capacity_ || n > kMaxCapacity) return 0;
  Regrow(n);
  return capacity_;
}

UINT COzlBuffer::ReserveForSize(UINT n) {
  // The maximum is tested before rounding: 4294967295 would round to 2^32 and become 0 as a UINT.
  if (n <= GetSize() || n > kMaxCapacity || RoundUpToStep(n) <= capacity_) return 0;
  Regrow(n);
  return capacity_;
}
