/*
 * Groups connection ids by address and keeps one rank per address, built from its number of ids
 * and its lowest id. Each change to a group takes the old rank out first and files a new one
 * after.
 */
#include "peers/gameserver/server/unentered_connections.h"

namespace gameserver {

void UnenteredConnections::Add(int id, uint32_t address) {
  if (!addresses_.emplace(id, address).second) return;
  Unrank(address);
  ids_[address].insert(id);
  Rerank(address);
}

void UnenteredConnections::Remove(int id) {
  const auto it = addresses_.find(id);
  if (it == addresses_.end()) return;
  const uint32_t address = it->second;
  addresses_.erase(it);
  Unrank(address);
  auto& ids = ids_[address];
  ids.erase(id);
  if (ids.empty()) ids_.erase(address);
  else Rerank(address);
}

void UnenteredConnections::clear() {
  addresses_.clear();
  ids_.clear();
  ranks_.clear();
}

// Must run before the set changes: the rank is found by the count and lowest id it was filed
// under.
void UnenteredConnections::Unrank(uint32_t address) {
  const auto it = ids_.find(address);
  if (it != ids_.end() && !it->second.empty()) ranks_.erase(Rank{it->second.size(), *it->second.begin(), address});
}

void UnenteredConnections::Rerank(uint32_t address) {
  const std::set<int>& ids = ids_.at(address);
  ranks_.insert(Rank{ids.size(), *ids.begin(), address});
}

}  // namespace gameserver
