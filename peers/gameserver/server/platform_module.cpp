/*
 * Answers platform requests according to a settable behaviour. Each handler takes one snapshot of
 * it under the lock, then decides and replies with the lock released, so a concurrent Update
 * affects later requests, never one half answered. The withholding check comes before the replies
 * in OnRequest and AnswersFirst, but AnswerEnter leaves it out, so its caller has to ask Withholds
 * beforehand.
 */
#include "peers/gameserver/server/platform_module.h"

#include "platform/core/le_bytes.h"
#include "peers/gameserver/server/protocol.h"

namespace gameserver {

std::vector<uint8_t> PlatformBehaviour::VersionReply(int32_t major, int32_t minor) {
  std::vector<uint8_t> body(28, 0);
  StoreLe32(body.data(), uint32_t(major));
  StoreLe32(body.data() + 4, uint32_t(minor));
  return body;
}

// The callback runs with the lock held, so it must not call back into this module: the mutex is
// not recursive.
void PlatformModule::Update(const std::function<void(PlatformBehaviour&)>& change) {
  std::lock_guard<std::mutex> lock(lock_);
  change(behaviour_);
}

PlatformBehaviour PlatformModule::Behaviour() {
  std::lock_guard<std::mutex> lock(lock_);
  return behaviour_;
}

// A request the behaviour closes the connection on, or leaves unanswered;
// true when it was one.
bool PlatformModule::Withheld(Session& session, const Request& request, const PlatformBehaviour& b) {
  // Closing wins when a code is in both sets.
  if (b.closeOn.count(request.code)) {
    session.Close();
    return true;
  }
  return b.silent.count(request.code) != 0;
}

bool PlatformModule::Withholds(Session& session, const Request& request) {
  return Withheld(session, request, Behaviour());
}

bool PlatformModule::AnswersFirst(Session& session, const Request& request) {
  if (request.code != code::kGameRunning) return false;
  const PlatformBehaviour b = Behaviour();
  // This tests whether a value is set, not what it is: a stored false still replies 0 here.
  if (!b.gameRunning) return false;
  if (!Withheld(session, request, b)) session.Reply(request, *b.gameRunning ? code::kGameIsRunning : 0);
  return true;
}

uint32_t PlatformModule::AnswerEnter(Session& session, const Request& request,
                                     const std::optional<std::vector<uint8_t>>& body) {
  const PlatformBehaviour b = Behaviour();
  // The caller's body goes out only with kEntered; any other code carries enterBody, even when a
  // body was given.
  session.Reply(request, b.enterCode, body && b.enterCode == code::kEntered ? *body : b.enterBody);
  return b.enterCode;
}

bool PlatformModule::OnRequest(Session& session, const Request& request) {
  const PlatformBehaviour b = Behaviour();
  if (Withheld(session, request, b)) return true;
  switch (request.code) {
    case code::kVersionCheck:
      session.Reply(request, 0, b.versionReply);
      return true;
    case code::kGameRunning:
      session.Reply(request, b.gameRunning.value_or(false) ? code::kGameIsRunning : 0);
      return true;
    case code::kStartRecord:
      if (b.startRecord.empty())
        session.Reply(request, 0);
      else
        session.Reply(request, code::kStartRecordFollows, b.startRecord);
      return true;
    case code::kPulse:
    case code::kLeave:
    case code::kStart:
    case code::kChat:
    case code::kCall:
    case code::kRequest201180:
      return true;  // logged on arrival; nothing awaits an answer
    default:
      return false;
  }
}

}  // namespace gameserver
