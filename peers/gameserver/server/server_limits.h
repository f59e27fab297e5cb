// How much the server lets one client hold: time to greet, bytes it may
// leave unread, bytes of one request. Tests shrink them to reach the
// limits quickly.
#pragma once

#include <cstddef>

namespace gameserver {

struct ServerLimits {
  // A connection that has not sent its whole hello by then is dropped.
  int helloDeadlineMs = 10000;
  // A client that leaves more than this unread is dropped: one slow reader
  // must not make the server hold the table's traffic for it.
  size_t sendCapBytes = 8u << 20;
  // Neither the joined pieces of one request nor its inflated body may pass
  // this; the game's own requests are a few hundred bytes.
  size_t requestCapBytes = 128u * 1024;
};

}  // namespace gameserver
