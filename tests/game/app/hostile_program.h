// What the hostile whole-program tests share: the client's main window as
// the hall names it, a probe of its interface over the window link, and the
// client's resident memory as /proc tells it.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/core/time.h"
#include "platform/core/window_link.h"

namespace qorv_test {

// The main window the hall's output names ("game window N"), or 0.
inline uint32_t GameWindowIn(const std::string& hall_output) {
  const size_t at = hall_output.find("game window ");
  if (at == std::string::npos) return 0;
  return uint32_t(std::stoul(hall_output.substr(at + 12)));
}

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

// The process's resident memory in kB, or -1.
inline long ResidentKb(uint32_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace qorv_test
