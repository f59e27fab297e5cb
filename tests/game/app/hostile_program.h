// What the hostile whole-program tests share: a probe of the client's
// interface over the window link.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/core/time.h"
#include "platform/core/window_link.h"

namespace qorv_test {

struct ProbeAnswer {
  bool answered = false;
  uint32_t process_id = 0;
  uint32_t ms = 0;  // from asking to the answer
};

// Sends WM_NULL, which any window answers, to `window` across processes.
inline ProbeAnswer ProbeWindow(uint32_t window, uint32_t wait_ms) {
  namespace link = plat::window_link;
  constexpr uint32_t kNullMessage = 0;
  link::Request probe;
  probe.kind = link::Kind::kSend;
  probe.window = window;
  probe.message = kNullMessage;
  probe.timeout_ms = wait_ms;
  const ULONGLONG asked = GetTickCount64();
  const link::CallResult result = link::Call(window, probe, wait_ms);
  ProbeAnswer answer;
  answer.ms = uint32_t(GetTickCount64() - asked);
  answer.answered = result.error == link::CallError::kNone && result.reply.status == link::Status::kOk;
  answer.process_id = result.reply.process_id;
  return answer;
}

// Success when `window` answers the probe within `wait_ms`; `after` names
// what the program had just been given. The answering process's id goes to
// `process_id` when asked for.
inline ::testing::AssertionResult AnswersProbe(uint32_t window, uint32_t wait_ms, const std::string& after,
                                               uint32_t* process_id = nullptr) {
  const ProbeAnswer answer = ProbeWindow(window, wait_ms);
  if (!answer.answered)
    return ::testing::AssertionFailure() << "no answer within " << wait_ms << " ms after " << after;
  if (process_id) *process_id = answer.process_id;
  return ::testing::AssertionSuccess();
}

}  // namespace qorv_test
