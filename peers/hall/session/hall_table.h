// The table the stand-in hall describes to its client: the room, a player
// record per chair and the watchers, as the hall's table information sends
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "messaging/hall_records.h"
#include "messaging/launch_record.h"

namespace hall {

struct HallTable {
  hall_link::RoomFields room;
  std::vector<hall_link::PlayerFields> players;  // record i sits in chair i
  std::vector<hall_link::PlayerFields> watchers;

  // The players first, then the watchers; null when the user is at neither.
  const hall_link::PlayerFields* Find(uint32_t user) const;
  // A watcher joins (or is updated when already there); false when all
  // watcher slots are taken.
  bool AddWatcher(const hall_link::PlayerFields& watcher);
  // False when he was not there.
  bool RemoveWatcher(uint32_t user);
  std::vector<uint8_t> TableInformation() const;
};

constexpr uint32_t kChairs = 4;

// A table of `players` chairs (at most the table's eight) around the
// client the launch record names: the client sits in its chair, or watches
// that chair; every other chair holds the stand-in table's player of that
// chair, with the user id, name and purse the stand-in server seats him
// with. A chair's user id that is the client's own is moved past the
// table's. `own_name` is GBK.
HallTable MakeTable(const hall_link::LaunchRecord& launch, uint32_t players, const std::string& own_name);

// One player of the hall's own making, with the purse of the stand-in
// table's chair.
hall_link::PlayerFields MakePlayer(uint32_t user, int32_t chair, const std::string& name);

// A watcher of `chair`, with a purse of his own.
hall_link::PlayerFields MakeWatcher(uint32_t user, int32_t chair, const std::string& name);

}  // namespace hall
