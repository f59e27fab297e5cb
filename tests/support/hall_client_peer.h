// What the stand-in client of the hall tests (hall_client_peer.cpp) and the
// tests agree on.
#pragma once

#include <cstdint>

namespace hall_client_peer {

// Exit codes.
constexpr int kLeft = 0;             // WM_CLOSE, or its own player left: status sent
constexpr int kBadRecord = 3;        // the launch record was refused
constexpr int kHallUnreachable = 4;  // the game window could not be announced
constexpr int kHallGone = 5;         // the hall's window went away

// What it answers to each hall message: 1 for table information that names
// it in its chair, the user id of a watcher or a player detail, 1 for a
// player-left record of its own table (after which it leaves), 0 for
// anything it refuses. After a consistent table it posts WM_HALL_RELAY with
// the player count; after a watcher joins it posts WM_HALL_SHOW_USER with
// the watcher's id.
constexpr uint32_t kHallAliveCheckMs = 200;

}  // namespace hall_client_peer
