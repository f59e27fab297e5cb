// How much the server lets one client hold: time to greet and to enter,
// how long it may leave its bytes unread and how many, bytes of one request,
// and how many connections the server keeps. Tests shrink them to reach the
// limits quickly.
#pragma once

#include <cstddef>

namespace gameserver {

struct ServerLimits {
  // A connection that has not sent its whole hello by then is dropped.
  int helloDeadlineMs = 10000;
  // A connection that has not entered the table by then is dropped, unless
  // it has made a request: a client checks its version as soon as it is
  // connected, and only then opens its window and waits for the hall's
  // table before it enters, which on a slow machine takes longer. It gets
  // the second time, counted from that request; a socket that only
  // greeted, or never did, still goes at the first.
  int enterDeadlineMs = 10000;
  int spokenEnterDeadlineMs = 60000;
  // A client that has taken none of the bytes waiting for it for this long
  // has stopped reading and is dropped. One that reads, however slowly,
  // stays until what it leaves unread passes the cap: a safety net, far
  // past what a table sends while a slow client catches up.
  int stallMs = 15000;
  size_t sendCapBytes = 64u << 20;
  // Neither the joined pieces of one request nor its inflated body may pass
  // this; the game's own requests are a few hundred bytes.
  size_t requestCapBytes = 128u * 1024;
  // Connections the server keeps at most; 0: as many as the descriptors
  // left when it starts allow. A quarter of them is kept for connections
  // that entered: when those that have not would take more, one of them is
  // closed for the newcomer, the oldest of the address that holds the most.
  int maxSessions = 0;
};

}  // namespace gameserver
