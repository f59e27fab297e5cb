// The table as the hall described it: one room, one table, eight players by
// chair and sixty-four watcher slots, with the lookups the panes, the channel
// and the game layers use. The application object owns one for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "framework/table_records.h"

class TableState {
 public:
  static constexpr int kPlayerSlots = 8;
  static constexpr int kWatcherSlots = 64;
  // Room and table records come first in the hall's table information.
  static constexpr size_t kPlayersOffset = RoomRecord::kSize + TableRecord::kSize;

  // The launch record's own seat, against which SetTableInfo checks.
  void SetOwnSeat(uint32_t user_id, int32_t chair, uint32_t watching);

  // Stores the hall's table information and checks it against the own seat:
  // 1 when consistent. A payload whose counts exceed the slots or whose
  // length is short of what the counts announce is refused whole (0) and
  // nothing is stored; a failed consistency check keeps what was copied.
  int SetTableInfo(std::span<const uint8_t> payload);

  PlayerRecord* FindUserRecord(uint32_t user);
  const PlayerRecord* FindUserRecord(uint32_t user) const;
  int IsWatcher(uint32_t user) const;
  uint32_t IsUnwelcome(uint32_t user) const;
  int HasUserFlag1000(uint32_t user) const;
  uint32_t GetPortraitId(uint32_t user) const;
  int32_t GetChairByUserId(uint32_t user) const;
  CString GetNameByUserId(uint32_t user) const;
  CString GetLabelByUserId(uint32_t user) const;
  uint32_t GetUserIdByChair(int chair) const;
  CString GetPlayerNameByChair(int chair) const;
  CString GetPlayerLabelByChair(int chair) const;
  uint32_t GetPlayerCount() const { return table_.PlayerCount(); }
  uint32_t GetRoomFlags() const { return room_.Flags(); }
  int IsFreeExit() const { return (room_.Flags() & RoomRecord::kFreeExitRefused) ? 1 : 0; }
  uint32_t GetNoticeKey() const { return room_.NoticeKey(); }
  CString GetNoticeHost() const { return room_.NoticeHost(); }
  CString GetAreaName() const { return room_.AreaName(); }
  CString GetRoomName() const { return room_.RoomName(); }

  RoomRecord& Room() { return room_; }
  const RoomRecord& Room() const { return room_; }
  TableRecord& Table() { return table_; }
  PlayerRecord& Player(int chair) { return players_.at(size_t(chair)); }
  const PlayerRecord& Player(int chair) const { return players_.at(size_t(chair)); }
  PlayerRecord& Watcher(int slot) { return watchers_.at(size_t(slot)); }
  const PlayerRecord& Watcher(int slot) const { return watchers_.at(size_t(slot)); }

  // "name[nickname]", or the name alone without a nickname.
  static CString LabelOf(const PlayerRecord& r);

 private:
  const PlayerRecord* FindWatcher(uint32_t user) const;
  const PlayerRecord* FindPlayer(uint32_t user) const;

  RoomRecord room_;
  TableRecord table_;
  std::array<PlayerRecord, kPlayerSlots> players_{};
  std::array<PlayerRecord, kWatcherSlots> watchers_{};
  uint32_t own_user_ = 0;
  int32_t own_chair_ = 0;
  uint32_t own_watching_ = 0;
};
