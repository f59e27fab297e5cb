/*
 * Holds one process-wide finder behind a mutex; each lookup copies it under the lock and calls the
 * copy.
 */
#include "platform/media/sound_resources.h"

#include <mutex>

namespace media {
namespace {

struct FinderSlot {
  std::mutex mutex;
  ResourceFinder finder;
};

FinderSlot& Slot() {
  static FinderSlot* slot = new FinderSlot;
  return *slot;
}

}  // namespace

void SetResourceFinder(ResourceFinder finder) {
  std::lock_guard<std::mutex> lock(Slot().mutex);
  Slot().finder = std::move(finder);
}

std::optional<std::span<const uint8_t>> FindResourceBytes(HMODULE module, LPCSTR name, LPCSTR type) {
  ResourceFinder finder;
  {
    std::lock_guard<std::mutex> lock(Slot().mutex);
    finder = Slot().finder;
  }
  // The lock is already released here, so a finder may itself call SetResourceFinder without
  // deadlocking.
  if (!finder) return std::nullopt;
  return finder(module, name, type);
}

}  // namespace media
