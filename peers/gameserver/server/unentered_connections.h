// The connections that have not entered the table yet, by the address they
// came from. When they must make way for a newcomer, the oldest of the
// address that holds the most of them goes: connections that greet, ask
// something and never enter, coming in a stream from one address, then
// make way for one another, never for a client from elsewhere that is on
// its way in (its version checked, its window opening).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>

namespace gameserver {

class UnenteredConnections {
 public:
  // Ids grow with each connection: a smaller id came first.
  void Add(int id, uint32_t address);
  // It entered, or it is gone; nothing when it is not held.
  void Remove(int id);
  // The one to make way: the oldest of the address that holds the most
  // (of addresses that hold as many, the one whose oldest came first); -1
  // when none is held.
  int NextToGo() const { return ranks_.empty() ? -1 : ranks_.begin()->oldest; }
  size_t size() const { return addresses_.size(); }
  bool empty() const { return addresses_.empty(); }
  void clear();

 private:
  struct Rank {
    size_t count;
    int oldest;
    uint32_t address;
    bool operator<(const Rank& other) const {
      return count != other.count ? count > other.count : oldest < other.oldest;
    }
  };
  // Takes the address's rank out before its ids change, and puts it back after.
  void Unrank(uint32_t address);
  void Rerank(uint32_t address);

  std::unordered_map<int, uint32_t> addresses_;  // each held id's address
  std::map<uint32_t, std::set<int>> ids_;        // each address's ids, oldest first
  std::set<Rank> ranks_;                         // one per address, the next to make way first
};

}  // namespace gameserver
