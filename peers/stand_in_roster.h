// The players of the stand-in table, as both the stand-in hall shows them and
// the stand-in server seats them: one source, so that the silver, score and
// level a player sees in his list are the ones the table plays for.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "mjrules/table/table_records.h"
#include "mjrules/table_utils.h"

namespace standin {

struct RosterSeat {
  uint32_t userId;
  const char* name;  // GBK
  int32_t silver;
  int32_t score;
};

inline constexpr int kRosterChairs = 4;

// A client seated in chair c plays with that chair's purse whatever its
// user id and name; the other chairs are the table's own players.
inline constexpr std::array<RosterSeat, kRosterChairs> kRoster = {{
    {1001, "player", 12800, 150},
    {1002, "玩家2", 9600, 40},
    {1003, "玩家3", 15300, 230},
    {1004, "玩家4", 8200, 75},
}};

// A watcher's purse: his own, not the one of the chair he watches.
inline constexpr int32_t kWatcherSilver = 5600;
inline constexpr int32_t kWatcherScore = 20;

// A chair outside the roster (a table of more chairs) plays with the
// roster's purse of chair % 4.
inline const RosterSeat& SeatOf(int32_t chair) {
  return kRoster[size_t(chair >= 0 ? chair : -chair) % kRosterChairs];
}

// The id of the table's own player at a chair: the roster's (a chair past
// the roster's takes its roster chair's, moved on by the roster's length),
// moved on by a whole table's chairs while `taken` says a client at the
// table has it, so that no client ever shares an id with a stand-in. The hall names its
// client's table-mates this way, and the server its bots.
inline constexpr uint32_t kTableChairs = 8;
template <class Taken>
uint32_t StandInUserId(int32_t chair, Taken taken) {
  const uint32_t laps = uint32_t(chair >= 0 ? chair : -chair) / kRosterChairs;
  uint32_t id = SeatOf(chair).userId + kRosterChairs * laps;
  while (taken(id)) id += kTableChairs;
  return id;
}

// Level titles from the lowest up, one per level of the rules' level table.
inline constexpr std::array<const char*, MJ_LEVEL_COUNT> kLevelTitles = {
    "临时工", "短工", "长工", "佃户", "贫农", "中农", "富农", "小地主", "大地主", "财主",
    "小老板", "大老板", "掌柜",   "大掌柜", "商人", "富商", "巨贾",   "财阀",   "首富", "大亨"};

// The stand-in table's level factor: levels follow the score as it is.
inline constexpr int32_t kLevelFactor = 1;

inline int32_t LevelOf(int32_t score) { return FindLevelIndex(score, kLevelFactor); }

inline std::string LevelTitle(int32_t level) {
  return level >= 0 && level < MJ_LEVEL_COUNT ? kLevelTitles[size_t(level)] : kLevelTitles[0];
}

// The titles a hand result names, by level.
inline LevelTitleMap LevelTitles() {
  LevelTitleMap titles;
  for (int32_t level = 0; level < MJ_LEVEL_COUNT; ++level) titles[level] = kLevelTitles[size_t(level)];
  return titles;
}

}  // namespace standin
