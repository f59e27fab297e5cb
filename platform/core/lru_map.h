// A map that keeps at most a given number of entries: a new entry past
// that pushes out the one least recently found or added. For answers
// remembered under keys that text from a peer may choose.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <optional>
#include <utility>

namespace plat {

template <class Key, class Value, class Less = std::less<Key>>
class LruMap {
 public:
  explicit LruMap(size_t capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

  // The value kept under `key`, now the most recently used; null when none.
  Value* Find(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->second;
  }

  // Keeps `value` under `key` (replacing what was there) as the most
  // recently used; answers the entry it pushed out, if any, so that the
  // caller decides where that one ends.
  std::optional<std::pair<Key, Value>> Put(const Key& key, Value value) {
    if (Value* kept = Find(key)) {
      *kept = std::move(value);
      return std::nullopt;
    }
    order_.emplace_front(key, std::move(value));
    index_.emplace(key, order_.begin());
    if (order_.size() <= capacity_) return std::nullopt;
    std::pair<Key, Value> oldest = std::move(order_.back());
    index_.erase(oldest.first);
    order_.pop_back();
    return oldest;
  }

  void Clear() {
    index_.clear();
    order_.clear();
  }
  size_t size() const { return order_.size(); }
  size_t capacity() const { return capacity_; }

 private:
  using Order = std::list<std::pair<Key, Value>>;
  size_t capacity_;
  Order order_;
  std::map<Key, typename Order::iterator, Less> index_;
};

}  // namespace plat
