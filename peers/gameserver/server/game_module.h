// What the server does with a request: modules are asked in turn until one
// takes it. The platform's requests have their module; the game itself
// plugs in as another module in front of it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "peers/gameserver/server/enter_record.h"
#include "peers/gameserver/server/session.h"

namespace gameserver {

// A module's say on a session that asks to enter (200110).
struct Admission {
  // Non-zero: the reply code that refuses it, and no other module is asked.
  uint32_t refusal = 0;
  // The entered reply's body, when the module has one (a player back in
  // his running hand gets the hand as his start record).
  std::optional<std::vector<uint8_t>> body;

  static Admission Refused(uint32_t code) { return Admission{code, std::nullopt}; }
};

class GameModule {
 public:
  virtual ~GameModule() = default;
  // True when the module took the request (and answered it when an answer
  // is awaited).
  virtual bool OnRequest(Session& session, const Request& request) = 0;
  // Every request, before any module is asked to take it: what a module
  // needs to know whoever answers.
  virtual void Observe(Session&, const Request&) {}
  // A session asks to enter as `who`. No other session is that user but
  // the one it replaces: the same user at the same place, back before his
  // old connection was seen to go, whose place it takes (the old session
  // ends once OnEntered has been heard). Nothing said lets the next module
  // decide.
  virtual Admission Admit(Session&, const EnterRecord&) { return {}; }
  // The session has entered as `who`: from now on it speaks as that user
  // for that place, whatever its requests' heads say.
  virtual void OnEntered(Session&, const EnterRecord&) {}
  // The players a module seats itself (its bots) as the records they would
  // enter with: they are at the table as its clients are.
  virtual std::vector<EnterRecord> Bots() const { return {}; }
  // True when the module has a bot play the chair of `who`, a player of its
  // table, should he leave it now: the table's game goes on without him, and
  // the module tells the table that he left.
  virtual bool PlaysOnFor(const EnterRecord&) const { return false; }
  // The session has ended; it is gone once this returns.
  virtual void OnSessionClosed(Session&) {}
  // Called on the loop's thread about every kTickMs, for what runs on time.
  virtual void OnTick() {}

  static constexpr int kTickMs = 100;
};

}  // namespace gameserver
