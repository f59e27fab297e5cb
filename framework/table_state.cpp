/*
 * Holds the hall's room, table, player and watcher records and answers lookups by user id or
 * chair. SetTableInfo fills the records from one payload and then compares them with the seat
 * given to SetOwnSeat, which must therefore be called first. Lookups by user mostly go through
 * FindUserRecord, which prefers a player record to a watcher record.
 */
#include "framework/table_state.h"

#include <algorithm>
#include <cstring>
#include <utility>

void TableState::SetOwnSeat(uint32_t user_id, int32_t chair, uint32_t watching) {
  own_user_ = user_id;
  own_chair_ = chair;
  own_watching_ = watching;
}

int TableState::SetTableInfo(std::span<const uint8_t> payload) {
  if (payload.size() < kPlayersOffset) return 0;
  // The counts are read from a local copy, so a refused payload leaves the members as they were.
  TableRecord table;
  std::memcpy(table.bytes().data(), payload.data() + RoomRecord::kSize, TableRecord::kSize);
  const uint64_t players = table.PlayerCount();
  const uint64_t watchers = table.WatcherCount();
  if (players > kPlayerSlots || watchers > kWatcherSlots) return 0;
  // Two players and one watcher need 620 + 320 * 3 = 1580 bytes. A longer payload is accepted and
  // its tail ignored.
  if (payload.size() < kPlayersOffset + PlayerRecord::kSize * (players + watchers)) return 0;

  std::memcpy(room_.bytes().data(), payload.data(), RoomRecord::kSize);
  table_ = table;
  const uint8_t* p = payload.data() + kPlayersOffset;
  for (uint64_t i = 0; i < players; ++i, p += PlayerRecord::kSize) {
    std::memcpy(players_[i].bytes().data(), p, PlayerRecord::kSize);
  }
  for (uint64_t i = 0; i < watchers; ++i, p += PlayerRecord::kSize) {
    std::memcpy(watchers_[i].bytes().data(), p, PlayerRecord::kSize);
  }

  // Players must arrive in chair order without gaps, because the chair lookups use the chair as
  // the index into players_.
  for (uint64_t i = 0; i < players; ++i) {
    if (players_[i].Chair() != int32_t(i)) return 0;
  }
  // The own user may be sitting or watching, so both arrays are searched, and the watching value
  // has to agree as well as the chair.
  const PlayerRecord* own = FindUserRecord(own_user_);
  if (!own || own->Watching() != own_watching_) return 0;
  return own->Chair() == own_chair_ ? 1 : 0;
}

const PlayerRecord* TableState::FindPlayer(uint32_t user) const {
  auto it = std::find_if(players_.begin(), players_.end(),
                         [&](const PlayerRecord& r) { return r.UserId() == user; });
  return it == players_.end() ? nullptr : &*it;
}

const PlayerRecord* TableState::FindWatcher(uint32_t user) const {
  auto it = std::find_if(watchers_.begin(), watchers_.end(),
                         [&](const PlayerRecord& r) { return r.UserId() == user; });
  return it == watchers_.end() ? nullptr : &*it;
}

const PlayerRecord* TableState::FindUserRecord(uint32_t user) const {
  const PlayerRecord* r = FindPlayer(user);
  return r ? r : FindWatcher(user);
}

PlayerRecord* TableState::FindUserRecord(uint32_t user) {
  // Casting const away is sound here because this overload runs on a non-const object.
  return const_cast<PlayerRecord*>(std::as_const(*this).FindUserRecord(user));
}

// A user with both a player and a watcher record counts as a player.
int TableState::IsWatcher(uint32_t user) const { return !FindPlayer(user) && FindWatcher(user) ? 1 : 0; }

// Returns the mark as stored, not reduced to 0 or 1; an unknown user gives 0.
uint32_t TableState::IsUnwelcome(uint32_t user) const {
  const PlayerRecord* r = FindUserRecord(user);
  return r ? r->UnwelcomeMark() : 0;
}

int TableState::HasUserFlag1000(uint32_t user) const {
  // A watcher record with the same id as a player decides.
  const PlayerRecord* r = FindWatcher(user);
  if (!r) r = FindPlayer(user);
  return r && (r->Flags() & PlayerRecord::kHighlightChat) ? 1 : 0;
}

uint32_t TableState::GetPortraitId(uint32_t user) const {
  const PlayerRecord* r = FindUserRecord(user);
  return r ? r->PortraitId() : 0;
}

// An unknown user gives -1, since 0 is a valid chair. For a watcher the answer is the chair in the
// watcher's record.
int32_t TableState::GetChairByUserId(uint32_t user) const {
  const PlayerRecord* r = FindUserRecord(user);
  return r ? r->Chair() : -1;
}

CString TableState::GetNameByUserId(uint32_t user) const {
  const PlayerRecord* r = FindUserRecord(user);
  return r ? r->Name() : CString();
}

CString TableState::LabelOf(const PlayerRecord& r) {
  CString nick = r.Nickname();
  if (nick.IsEmpty()) return r.Name();
  CString label;
  // The temporary from Name() lives until the end of this statement, so its buffer is valid
  // throughout the Format call.
  label.Format("%s[%s]", r.Name().GetString(), nick.GetString());
  return label;
}

CString TableState::GetLabelByUserId(uint32_t user) const {
  const PlayerRecord* r = FindUserRecord(user);
  return r ? LabelOf(*r) : CString();
}

uint32_t TableState::GetUserIdByChair(int chair) const {
  // The range check comes before the cast, as a negative chair would turn into a huge index.
  return chair >= 0 && chair < kPlayerSlots ? players_[size_t(chair)].UserId() : 0;
}

CString TableState::GetPlayerNameByChair(int chair) const {
  return chair >= 0 && chair < kPlayerSlots ? players_[size_t(chair)].Name() : CString();
}

CString TableState::GetPlayerLabelByChair(int chair) const {
  return chair >= 0 && chair < kPlayerSlots ? LabelOf(players_[size_t(chair)]) : CString();
}
