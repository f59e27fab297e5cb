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

void PlatformModule::Update(const std::function<void(PlatformBehaviour&)>& change) {
  std::lock_guard<std::mutex> lock(lock_);
  change(behaviour_);
}

bool PlatformModule::OnRequest(Session& session, const Request& request) {
  PlatformBehaviour b;
  {
    std::lock_guard<std::mutex> lock(lock_);
    b = behaviour_;
  }
  if (b.closeOn.count(request.code)) {
    session.Close();
    return true;
  }
  if (b.silent.count(request.code)) return true;
  switch (request.code) {
    case code::kVersionCheck:
      session.Reply(request, 0, b.versionReply);
      return true;
    case code::kEnterGame:
      session.Reply(request, b.enterCode, b.enterBody);
      return true;
    case code::kGameRunning:
      session.Reply(request, b.gameRunning ? code::kGameIsRunning : 0);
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
