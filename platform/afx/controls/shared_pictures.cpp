/*
 * Hands out shared 32-bit copies of bitmaps, found again by their size and pixels. Of reads the
 * source's bits, hashes them and compares them with the entries under that hash; it then either
 * locks a copy that is still alive or makes and records a new one. The table refers to the copies
 * weakly, so their life rests with the pictures handed out, and entries whose copy is gone stay
 * until ForgetUnshown sweeps them.
 */
#include "platform/afx/controls/shared_pictures.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

namespace afx::controls {

namespace {

uint64_t HashOf(const BITMAP& info, const std::vector<uint8_t>& bits) {
  const std::string_view bytes(reinterpret_cast<const char*>(bits.data()), bits.size());
  return std::hash<std::string_view>{}(bytes) ^ (uint64_t(uint32_t(info.bmWidth)) << 32 | uint32_t(info.bmHeight));
}

bool SameSize(const BITMAP& a, const BITMAP& b) {
  return a.bmWidth == b.bmWidth && a.bmHeight == b.bmHeight && a.bmBitsPixel == b.bmBitsPixel;
}

// A 32-bit copy, as the control draws it.
HBITMAP CopyOf(HBITMAP bitmap, const BITMAP& info) {
  HBITMAP copy = CreateCompatibleBitmap(nullptr, info.bmWidth, info.bmHeight);
  HDC source = CreateCompatibleDC(nullptr), target = CreateCompatibleDC(nullptr);
  HGDIOBJ old_source = SelectObject(source, bitmap), old_target = SelectObject(target, copy);
  BitBlt(target, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, old_source);
  SelectObject(target, old_target);
  DeleteDC(source);
  DeleteDC(target);
  return copy;
}

}  // namespace

RichPicture SharedPictures::Of(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return {};
  std::vector<uint8_t> bits(size_t(info.bmWidthBytes) * size_t(info.bmHeight));
  bits.resize(size_t(std::max<LONG>(0, GetBitmapBits(bitmap, LONG(bits.size()), bits.data()))));
  const uint64_t hash = HashOf(info, bits);
  auto [first, last] = kept_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    if (!SameSize(it->second.info, info) || it->second.bits != bits) continue;
    // An equal entry whose copy has already been deleted gives null here; the search goes on, as a
    // live entry with the same bits may follow.
    if (std::shared_ptr<void> copy = it->second.copy.lock()) {
      return RichPicture{std::move(copy), int(info.bmWidth), int(info.bmHeight)};
    }
  }
  std::shared_ptr<void> copy(CopyOf(bitmap, info), [](void* b) { DeleteObject(b); });
  kept_.emplace(hash, Kept{copy, info, std::move(bits)});
  // The new entry survives this sweep because the local copy still holds its bitmap. With 50
  // entries left after a sweep, the next one comes when the table passes 100.
  if (kept_.size() > forget_past_) ForgetUnshown();
  return RichPicture{copy, int(info.bmWidth), int(info.bmHeight)};
}

// Pictures nothing shows any more leave the table once it has doubled
// since the last time: a table no larger than twice what is shown.
void SharedPictures::ForgetUnshown() {
  std::erase_if(kept_, [](const auto& entry) { return entry.second.copy.expired(); });
  forget_past_ = std::max(kFirstForget, 2 * kept_.size());
}

}  // namespace afx::controls
