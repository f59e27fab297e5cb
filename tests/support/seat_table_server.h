// The stand-in server's seat table, dealing a scripted hand when a script
// is given, added to a test's server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/table_relay.h"
#include "peers/gameserver/table/seat_table.h"
#include "peers/gameserver/table/table_script.h"

namespace testsupport {

// Adds a seat table with `settings` and the hand of `script` (none for
// random deals) to `server`, which owns it; `table` is set to it.
inline void AddSeatTable(gameserver::GameServer& server, gameserver::SeatTable::Settings settings,
                         const char* script, gameserver::SeatTable** table = nullptr) {
  if (script) {
    std::string error;
    auto parsed = gameserver::ParseTableScript(script, error);
    ASSERT_TRUE(parsed) << error;
    settings.script = *parsed;
  }
  auto added = std::make_unique<gameserver::SeatTable>(server, settings);
  if (table) *table = added.get();
  server.AddModule(std::move(added));
}

// Starts `server` on a free loopback port with a seat table of seed 7 and
// (unless `settings` say otherwise) three bots dealing the hand of
// `script`, and the relay of what clients say to each other; `table` is
// set to the seat table.
inline void StartSeatTableServer(gameserver::GameServer& server, const char* script,
                                 gameserver::SeatTable::Settings settings = {},
                                 gameserver::SeatTable** table = nullptr) {
  settings.seed = 7;
  ASSERT_NO_FATAL_FAILURE(AddSeatTable(server, settings, script, table));
  server.AddModule(std::make_unique<gameserver::TableRelay>(server));
  ASSERT_TRUE(server.Start(0));
}

}  // namespace testsupport
