// Whose chat line the server relays to his table now. Every line counts
// against its sender's own allowance (by user id); a player's against his
// chair's too, whoever sits in it; a watcher's against his machine's (the
// watchers from one address share it, and all of loopback is one machine)
// and against his table's watchers' share. A line goes when each of them
// has one left, and is counted in each. They are kept past the connection
// that used them until they are full again, so that neither coming back,
// nor a fresh id, nor another connection from the same machine buys more:
// whatever they do, a table's watchers together pass at most their share,
// and a player's lines count against no watcher's allowance, so watchers
// cannot crowd him out. The sender of a line that went nowhere is told so
// at most once a pause.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "peers/gameserver/server/allowance_book.h"
#include "peers/gameserver/server/enter_record.h"

namespace gameserver {

class ChatAllowances {
 public:
  // A sender's lines, and a chair's, and a machine's watchers': five at
  // once, then one a pause (the client itself sends one every two seconds
  // at most).
  static constexpr int kBurst = 5;
  static constexpr uint64_t kPauseMs = 2000;
  // A table's watchers together.
  static constexpr int kWatchersBurst = 10;
  static constexpr uint64_t kWatchersPauseMs = 1000;
  // Entries each book keeps at most, as many as the server's connections.
  static constexpr size_t kMostKept = 4096;

  enum class Verdict {
    kRelay,        // counted: it goes to the table
    kDrop,         // it reaches nobody
    kDropAndTell,  // it reaches nobody, and its sender is to be told so
  };

  // A line from `who`, who entered from `address` (IPv4, host order), at
  // `now` (milliseconds of a steady clock).
  Verdict Offer(const EnterRecord& who, uint32_t address, uint64_t now);

  // Allowances kept now, in all books together.
  size_t Kept() const { return users_.size() + chairs_.size() + machines_.size() + tables_.size(); }

 private:
  using Table = std::pair<int32_t, int32_t>;            // room, table
  using Chair = std::tuple<int32_t, int32_t, int32_t>;  // room, table, chair

  AllowanceBook<uint32_t> users_{kBurst, kPauseMs, kMostKept};
  AllowanceBook<Chair> chairs_{kBurst, kPauseMs, kMostKept};
  AllowanceBook<uint32_t> machines_{kBurst, kPauseMs, kMostKept};
  AllowanceBook<Table> tables_{kWatchersBurst, kWatchersPauseMs, kMostKept};
};

}  // namespace gameserver
