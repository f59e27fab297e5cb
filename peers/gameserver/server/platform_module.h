// The platform's own requests: version check, enter game, game running,
// start record, and the requests that await no reply. How it answers can be
// changed while it runs, so tests and scripts can play a busy, outdated or
// failing server.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "peers/gameserver/server/game_module.h"

namespace gameserver {

struct PlatformBehaviour {
  // The version reply's body: seven words, the major and minor version first.
  std::vector<uint8_t> versionReply = VersionReply(2, 1);
  uint32_t enterCode = 200500;
  std::vector<uint8_t> enterBody;
  // What the game-running check answers every client once set, whatever
  // its table knows. Unset, a table answers its own clients from its
  // state, and everyone else hears that no game runs.
  std::optional<bool> gameRunning;
  // Answered with code 10 when not empty.
  std::vector<uint8_t> startRecord = std::vector<uint8_t>(196, 0);
  // Requests that get no answer, and requests on which the connection is
  // dropped without an answer.
  std::set<uint32_t> silent;
  std::set<uint32_t> closeOn;

  static std::vector<uint8_t> VersionReply(int32_t major, int32_t minor);
};

class PlatformModule : public GameModule {
 public:
  bool OnRequest(Session& session, const Request& request) override;
  // A request whose answer the behaviour fixes, whichever module would
  // answer it otherwise (the game-running check, once told what to answer):
  // true when it was one, and it was dealt with.
  bool AnswersFirst(Session& session, const Request& request);
  // A request the behaviour closes the connection on or leaves unanswered,
  // whatever else would be done with it: true when it is one (and the
  // connection is closed for it).
  bool Withholds(Session& session, const Request& request);
  // Answers a request to enter that the server and its modules let pass,
  // with `body` in place of the behaviour's own when given; the code it
  // answered.
  uint32_t AnswerEnter(Session& session, const Request& request, const std::optional<std::vector<uint8_t>>& body);
  void Update(const std::function<void(PlatformBehaviour&)>& change);

 private:
  PlatformBehaviour Behaviour();
  static bool Withheld(Session& session, const Request& request, const PlatformBehaviour& b);

  std::mutex lock_;
  PlatformBehaviour behaviour_;
};

}  // namespace gameserver
