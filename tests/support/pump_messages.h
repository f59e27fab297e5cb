// Handling the calling thread's window messages in tests, with a bound.
#pragma once

#include "platform/core/time.h"
#include "platform/win/win.h"

// Dispatches messages until `done` holds (true) or `ms` pass (false). It
// sleeps only in MsgWaitForMultipleObjects, which any new message ends.
template <class Done>
bool PumpMessagesUntil(Done done, DWORD ms = 10000) {
  const ULONGLONG deadline = GetTickCount64() + ms;
  for (;;) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    if (done()) return true;
    ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(deadline - now), QS_ALLINPUT);
  }
}
