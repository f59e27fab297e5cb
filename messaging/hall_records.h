// The hall's descriptions of a room, a table and the people at it, as they
// travel in the hall's messages: little-endian words and zero-terminated
// GBK texts in fixed fields. The hall writes them from the fields below;
// the client keeps the records as bytes and reads the same offsets. Bytes
// no field names are zero when written here and carried unchanged by a
// reader.
//
// Table information (kind 1) is the room record, the table record, then as
// many player records and watcher records as the table record counts, back
// to back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hall_link {

constexpr size_t kRoomRecordSize = 444;
constexpr size_t kTableRecordSize = 176;
constexpr size_t kPlayerRecordSize = 320;
constexpr size_t kTableInfoHeadSize = kRoomRecordSize + kTableRecordSize;  // the players start here
constexpr uint32_t kMaxTablePlayers = 8;
constexpr uint32_t kMaxTableWatchers = 64;

using RoomRecordBytes = std::array<uint8_t, kRoomRecordSize>;
using PlayerRecordBytes = std::array<uint8_t, kPlayerRecordSize>;

struct RoomFields {
  static constexpr uint32_t kFreeExitRefused = 0x4000;   // leaving a running game is refused
  static constexpr uint32_t kSilverBeforeLevel = 0x4;    // player list column order

  uint32_t noticeKey = 0;
  uint32_t flags = 0;
  std::string areaName;    // 64-byte field
  std::string advertHost;  // 64
  std::string noticeHost;  // 64
  std::string roomName;    // 68
  uint32_t noticeInterval = 0;  // seconds
  // Not interpreted by the client; copied into its enter-game request.
  std::array<uint32_t, 6> settings{};  // A to F

  bool operator==(const RoomFields&) const = default;
  RoomRecordBytes Bytes() const;
  static RoomFields Read(const RoomRecordBytes& bytes);
};

struct PlayerFields {
  static constexpr uint32_t kHighlightChat = 0x1000;

  uint32_t userId = 0;  // 0: a free slot
  uint32_t flags = 0;
  std::string name;      // 32-byte field
  // A 20-byte field whose last word the game uses for the voice kind, so
  // the text keeps to the first 16 bytes.
  std::string nickname;
  uint32_t voiceKind = 0;  // 0 or 1: which voice folder the game uses
  uint32_t portraitId = 0;
  int32_t silver = 0;
  uint32_t silverExtra = 0;
  std::string levelTitle;  // 16
  int32_t score = 0;
  uint32_t experience = 0;
  uint32_t disconnects = 0;
  uint32_t netSpeed = 0;
  uint32_t wins = 0;
  uint32_t losses = 0;
  uint32_t draws = 0;
  int32_t chair = 0;  // for a watcher, the chair watched
  uint32_t watching = 0;
  uint32_t friendMark = 0;
  uint32_t unwelcomeMark = 0;
  uint32_t acquaintanceMark = 0;
  std::string watchingText;  // 128

  bool operator==(const PlayerFields&) const = default;
  PlayerRecordBytes Bytes() const;
  static PlayerFields Read(const PlayerRecordBytes& bytes);
  // One player record at the front of a payload (kinds 4 and 7); nullopt
  // for a shorter one.
  static std::optional<PlayerFields> Parse(std::span<const uint8_t> payload, std::string* error = nullptr);
};

// The table information as a whole.
std::vector<uint8_t> BuildTableInfo(const RoomFields& room, std::span<const PlayerFields> players,
                                    std::span<const PlayerFields> watchers);

// A checked view of received table information; the spans point into the
// payload, which must outlive the view.
struct TableInfoView {
  std::span<const uint8_t> room;   // kRoomRecordSize bytes
  std::span<const uint8_t> table;  // kTableRecordSize bytes
  uint32_t playerCount = 0;
  uint32_t watcherCount = 0;
  std::span<const uint8_t> players;   // playerCount records
  std::span<const uint8_t> watchers;  // watcherCount records

  std::span<const uint8_t, kPlayerRecordSize> Player(uint32_t i) const {
    return players.subspan(i * kPlayerRecordSize).first<kPlayerRecordSize>();
  }
  std::span<const uint8_t, kPlayerRecordSize> Watcher(uint32_t i) const {
    return watchers.subspan(i * kPlayerRecordSize).first<kPlayerRecordSize>();
  }
};

// Refuses a payload shorter than its two heads, a table record that counts
// more than kMaxTablePlayers players or kMaxTableWatchers watchers, and a
// payload shorter than the records counted. Bytes behind the last record
// (the cipher's padding) are ignored.
std::optional<TableInfoView> ParseTableInfo(std::span<const uint8_t> payload, std::string* error = nullptr);

}  // namespace hall_link
