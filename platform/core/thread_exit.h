// For the platform layer: work that must be done on a thread of ours after
// its function returns and before its handle is signalled (the window layer
// destroys the thread's windows and message queue here, so a message posted
// after a wait on the thread handle has returned fails as on Windows).
#pragma once

#include "platform/core/wintypes.h"

namespace plat {

void AddThreadExitHook(void (*hook)());
void RunThreadExitHooks();

// Run on the terminating thread by TerminateThread for the thread it stops
// (the window layer ends that thread's queue and windows here).
void AddThreadTerminateHook(void (*hook)(DWORD thread_id));

// True when TerminateThread has stopped the calling thread; it must then
// park in ParkTerminatedThread instead of returning to its code.
bool CurrentThreadTerminated();
[[noreturn]] void ParkTerminatedThread();

}  // namespace plat
