// Server messages as this thread's queue receives them from a loopback
// connection: waited for by code, the window messages on the way
// dispatched, other server messages freed.
#pragma once

#include <algorithm>
#include <memory>
#include <span>

#include "messaging/msg_record.h"
#include "platform/core/time.h"
#include "platform/win/queue.h"

namespace qorv_test {

// The next server message `want`, bounded in time; null when none came.
inline std::unique_ptr<OzlMsgRecord> AwaitServerMessage(DWORD want, DWORD ms = 3000) {
  const ULONGLONG deadline = GetTickCount64() + ms;
  while (GetTickCount64() < deadline) {
    MSG msg;
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      continue;
    }
    if (msg.message != WM_OZL_MESSAGE) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      continue;
    }
    std::unique_ptr<OzlMsgContext> context(reinterpret_cast<OzlMsgContext*>(msg.wParam));
    std::unique_ptr<OzlMsgRecord> record(reinterpret_cast<OzlMsgRecord*>(msg.lParam));
    if (record->GetCode() == want) return record;
  }
  return nullptr;
}

inline std::span<const uint8_t> BodyOf(const OzlMsgRecord& record) {
  return std::span<const uint8_t>(record.pBody, size_t(std::max<LONG>(record.nBodyLen, 0)));
}

}  // namespace qorv_test
