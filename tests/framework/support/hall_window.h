// A window on the test's thread standing in for the hall's: it keeps the
// status records the client sends it with their kinds.
#pragma once

#include <utility>
#include <vector>

#include "messaging/hall_messages.h"
#include "platform/win/hidden_window.h"
#include "platform/win/window.h"

namespace fw_test {

// Receives WM_COPYDATA on a window of its own and keeps each payload that parses, paired with its
// dwData. The window procedure is static and gets no instance, so it reaches the vector through
// the shared received_, which the constructor sets and the destructor clears: keep one instance
// alive at a time.
class HallWindow {
 public:
  HallWindow() {
    received_ = &records;
    win::EnsureHiddenWindowClass("TestHallWindow", Proc);
    hwnd = CreateWindowEx(0, "TestHallWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  ~HallWindow() {
    DestroyWindow(hwnd);
    received_ = nullptr;
  }
  HallWindow(const HallWindow&) = delete;
  HallWindow& operator=(const HallWindow&) = delete;

  uint32_t Number() const { return uint32_t(uintptr_t(hwnd)); }

  HWND hwnd = nullptr;
  std::vector<std::pair<ULONG_PTR, hall_link::HallStatusRecord>> records;

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_COPYDATA && received_) {
      auto* data = reinterpret_cast<COPYDATASTRUCT*>(lp);
      auto r = hall_link::HallStatusRecord::Parse(
          std::span<const uint8_t>(static_cast<const uint8_t*>(data->lpData), data->cbData));
      // A payload that does not parse adds no entry, yet the sender still gets 1 back, so only
      // records tells the two apart.
      if (r) received_->emplace_back(data->dwData, *r);
      return 1;
    }
    return DefWindowProc(w, message, wp, lp);
  }
  static inline std::vector<std::pair<ULONG_PTR, hall_link::HallStatusRecord>>* received_ = nullptr;
};

}  // namespace fw_test
