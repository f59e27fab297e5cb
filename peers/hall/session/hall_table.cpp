/*
 * Keeps the players and watchers of one table and builds the initial table from a launch record.
 * MakeTable fills the chairs through MakePlayer and, for a watching user, adds him through
 * MakeWatcher; later changes go through AddWatcher and RemoveWatcher, which go by user id.
 */
#include "peers/hall/session/hall_table.h"

#include <algorithm>

#include "peers/stand_in_roster.h"

namespace hall {

static_assert(standin::kTableChairs == hall_link::kMaxTablePlayers, "a stand-in's id moves on by a whole table");

using hall_link::PlayerFields;

// Players are searched first, so a user in both lists is found as a player. The pointer leads into
// the list itself and may dangle once that list changes.
const PlayerFields* HallTable::Find(uint32_t user) const {
  for (const auto* list : {&players, &watchers}) {
    auto found = std::find_if(list->begin(), list->end(), [user](const PlayerFields& p) { return p.userId == user; });
    if (found != list->end()) return &*found;
  }
  return nullptr;
}

// A user already watching is replaced in place, even when the list is full, so a repeat takes no
// second place. False means a new watcher found no room.
bool HallTable::AddWatcher(const PlayerFields& watcher) {
  auto found = std::find_if(watchers.begin(), watchers.end(),
                            [&](const PlayerFields& w) { return w.userId == watcher.userId; });
  if (found != watchers.end()) {
    *found = watcher;
    return true;
  }
  if (watchers.size() >= hall_link::kMaxTableWatchers) return false;
  watchers.push_back(watcher);
  return true;
}

bool HallTable::RemoveWatcher(uint32_t user) {
  return std::erase_if(watchers, [user](const PlayerFields& w) { return w.userId == user; }) > 0;
}

std::vector<uint8_t> HallTable::TableInformation() const {
  return hall_link::BuildTableInfo(room, players, watchers);
}

PlayerFields MakePlayer(uint32_t user, int32_t chair, const std::string& name) {
  PlayerFields p;
  p.userId = user;
  p.name = name;
  // Keeps the portrait within 0 to 15; user 35 gets 3.
  p.portraitId = user % 16;
  // Silver and score follow the chair, not the user.
  const standin::RosterSeat& purse = standin::SeatOf(chair);
  p.silver = purse.silver;
  p.score = purse.score;
  p.levelTitle = standin::LevelTitle(standin::LevelOf(purse.score));
  p.chair = chair;
  return p;
}

PlayerFields MakeWatcher(uint32_t user, int32_t chair, const std::string& name) {
  PlayerFields p = MakePlayer(user, chair, name);
  p.silver = standin::kWatcherSilver;
  p.score = standin::kWatcherScore;
  // The title derives from the score, so it is set again after MakePlayer chose one for the chair.
  p.levelTitle = standin::LevelTitle(standin::LevelOf(standin::kWatcherScore));
  p.watching = 1;
  return p;
}

HallTable MakeTable(const hall_link::LaunchRecord& launch, uint32_t players, const std::string& own_name) {
  HallTable table;
  table.room.areaName = "测试区";
  table.room.roomName = "新手房";
  table.room.advertHost = "127.0.0.1";
  table.room.noticeHost = "127.0.0.1";
  players = std::min(players, hall_link::kMaxTablePlayers);
  const uint32_t own = uint32_t(launch.userId);
  for (uint32_t chair = 0; chair < players; ++chair) {
    // For a watching user launch.chair is the chair he watches, so no seat is his and he is added
    // as a watcher below.
    const bool mine = !launch.watching && launch.chair == int32_t(chair);
    const standin::RosterSeat& seat = standin::SeatOf(int32_t(chair));
    const uint32_t user =
        mine ? own : standin::StandInUserId(int32_t(chair), [own](uint32_t id) { return id == own; });
    // Chairs past the roster are named by number counted from 1, so chair 5 would end in 6.
    const std::string name = chair < uint32_t(standin::kRosterChairs) ? seat.name : "玩家" + std::to_string(chair + 1);
    table.players.push_back(MakePlayer(user, int32_t(chair), mine ? own_name : name));
  }
  if (launch.watching) table.watchers.push_back(MakeWatcher(own, launch.chair, own_name));
  return table;
}

}  // namespace hall
