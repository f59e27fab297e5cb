// Shared objects behind handle values, for the kernel's HANDLEs and GDI's
// HGDIOBJs. Values start at `first` and step by 4; they are never reused
// while the process runs (short of 2^60 insertions), so a stale handle
// cannot name a new object. Thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace plat {

template <class Object, class Handle>
class HandleTable {
 public:
  explicit HandleTable(uintptr_t first) : next_(first) {}
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Null for a null object.
  Handle Insert(std::shared_ptr<Object> object) {
    if (!object) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    const uintptr_t value = next_;
    next_ += 4;
    objects_.emplace(value, std::move(object));
    return reinterpret_cast<Handle>(value);
  }

  std::shared_ptr<Object> Find(Handle handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
    return it == objects_.end() ? nullptr : it->second;
  }

  // The object is destroyed, when this was its last reference, outside the
  // table's lock: its destructor may use the table.
  bool Remove(Handle handle) {
    std::shared_ptr<Object> dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = objects_.find(reinterpret_cast<uintptr_t>(handle));
    if (it == objects_.end()) return false;
    dropped = std::move(it->second);
    objects_.erase(it);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects_;
  uintptr_t next_;
};

}  // namespace plat
