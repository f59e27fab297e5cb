#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/events.h"
#include "platform/win/hidden_window.h"

namespace {

// Threads that make their first hidden window at the same moment all find
// the class registered, and a class unregistered at exit comes back.
TEST(HiddenWindowClass, EnsureHoldsUnderRacesAndAfterAnUnregister) {
  constexpr const char* kName = "HiddenWindowClassRace";
  HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> registered{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      WaitForSingleObject(go, INFINITE);
      if (win::EnsureHiddenWindowClass(kName, DefWindowProc)) ++registered;
    });
  }
  SetEvent(go);
  for (auto& t : threads) t.join();
  CloseHandle(go);
  EXPECT_EQ(registered.load(), 8);

  EXPECT_EQ(win::RegisterHiddenWindowClass(kName, DefWindowProc), 0);  // exists already
  ASSERT_TRUE(UnregisterClass(kName, nullptr));
  EXPECT_TRUE(win::EnsureHiddenWindowClass(kName, DefWindowProc));
  WNDCLASS info;
  EXPECT_TRUE(GetClassInfo(nullptr, kName, &info));
  EXPECT_EQ(info.lpfnWndProc, DefWindowProc);
  EXPECT_TRUE(UnregisterClass(kName, nullptr));
}

}  // namespace
