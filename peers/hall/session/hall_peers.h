// What the halls of one table tell each other, as the platform's hall
// server tells every hall of a table who sits down or comes to watch there
// and who gets up. Each stand-in hall speaks for its own user: when it opens
// it tells the other halls of its table who he is, and each answers with
// its own user in its answer, so that the hall knows its table before it
// starts its client; when it ends it tells them that he went. A hall passes
// a watcher it hears of to a client that has its table already, as the
// hall's "watcher joined".
//
// The news travel as WM_COPYDATA of a kind no client sends, between the
// halls' windows (platform/core/window_link.h). A table is the game server
// (host and port), the game, the room and the table number of the launch
// record: halls of other tables, of other runs or of other tests on the
// same machine hear nothing that concerns them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "messaging/hall_records.h"
#include "messaging/launch_record.h"

namespace hall {

// The WM_COPYDATA kind of table news between halls.
constexpr uint32_t kTableNewsKind = 0x48414C4C;

struct TableKey {
  std::string serverHost;
  int32_t port = 0;
  int32_t gameId = 0;
  int32_t roomId = 0;
  int32_t tableNo = 0;

  static TableKey Of(const hall_link::LaunchRecord& launch);
  bool operator==(const TableKey&) const = default;
};

struct TableNews {
  enum class What : uint32_t {
    kHere = 1,  // the user is at the table; a hall of that table answers with its own user
    kGone = 2,  // the user left the table
  };
  static constexpr size_t kHostWidth = hall_link::LaunchRecord::kHostWidth;
  static constexpr size_t kHeadBytes = 5 * 4 + kHostWidth;
  static constexpr size_t kBytes = kHeadBytes + hall_link::kPlayerRecordSize;

  What what = What::kHere;
  TableKey table;
  hall_link::PlayerFields user;

  std::vector<uint8_t> Bytes() const;
  // Nullopt, with the reason, for a record of another size or an unknown
  // kind of news.
  static std::optional<TableNews> Parse(std::span<const uint8_t> payload, std::string* error = nullptr);
};

// The class of the hall's window, by which halls find each other.
constexpr const char* kHallWindowClass = "MjGameHall";

// Every hall window of this user's processes but `own`, each asked for its
// class within `wait_ms`.
std::vector<uint32_t> FindOtherHalls(uint32_t own, uint32_t wait_ms);

}  // namespace hall
