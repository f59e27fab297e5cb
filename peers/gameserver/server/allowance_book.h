// Allowances kept by key (a user, a machine, a table...) past the
// connection that used them, so that coming back buys nothing. An entry is
// let go once it is as good as new, and the book keeps at most its `most`:
// past that the one used longest ago makes way (it comes back full, which
// lets through no more than a newcomer's would).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <map>

#include "peers/gameserver/server/allowance.h"

namespace gameserver {

template <class Key>
class AllowanceBook {
 public:
  AllowanceBook(int burst, uint64_t pause_ms, size_t most) : burst_(burst), pause_ms_(pause_ms), most_(most) {}

  // How many the key may send now; a key the book does not keep is full.
  int Left(const Key& key, uint64_t now) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? burst_ : it->second.allowance.Left(now);
  }

  // The key's allowance (a full one when the book kept none), kept from
  // now on as the one used last.
  Allowance& At(const Key& key, uint64_t now) {
    LetGo(now);
    if (const auto it = entries_.find(key); it != entries_.end()) {
      used_.splice(used_.end(), used_, it->second.use);
      return it->second.allowance;
    }
    if (entries_.size() >= most_ && !used_.empty()) Erase(used_.front());
    used_.push_back(key);
    const auto added = entries_.emplace(key, Entry{Allowance(burst_, pause_ms_, now), std::prev(used_.end())});
    return added.first->second.allowance;
  }

  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Allowance allowance;
    typename std::list<Key>::iterator use;
  };

  // Those used longest ago go while they are as good as new: every entry
  // last used a whole burst of pauses ago is, and those come first.
  void LetGo(uint64_t now) {
    while (!used_.empty() && entries_.at(used_.front()).allowance.Fresh(now)) Erase(used_.front());
  }
  void Erase(Key key) {
    const auto it = entries_.find(key);
    used_.erase(it->second.use);
    entries_.erase(it);
  }

  int burst_;
  uint64_t pause_ms_;
  size_t most_;
  std::map<Key, Entry> entries_;
  std::list<Key> used_;  // the one used longest ago first
};

}  // namespace gameserver
