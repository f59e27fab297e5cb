// What the server does with a request: modules are asked in turn until one
// takes it. The platform's requests have their module; the game itself
// plugs in as another module in front of it.
#pragma once

#include "peers/gameserver/server/session.h"

namespace gameserver {

class GameModule {
 public:
  virtual ~GameModule() = default;
  // True when the module took the request (and answered it when an answer
  // is awaited).
  virtual bool OnRequest(Session& session, const Request& request) = 0;
  // Every request, before any module is asked to take it: what a module
  // needs to know whoever answers (who entered as what).
  virtual void Observe(Session&, const Request&) {}
  // The session has ended; it is gone once this returns.
  virtual void OnSessionClosed(Session&) {}
  // Called on the loop's thread about every kTickMs, for what runs on time.
  virtual void OnTick() {}

  static constexpr int kTickMs = 100;
};

}  // namespace gameserver
