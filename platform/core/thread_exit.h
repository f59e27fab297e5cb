// For the platform layer: work that must be done on a thread of ours after
// its function returns and before its handle is signalled (the window layer
// destroys the thread's windows and message queue here, so a message posted
// after a wait on the thread handle has returned fails as on Windows).
#pragma once

namespace plat {

void AddThreadExitHook(void (*hook)());
void RunThreadExitHooks();

}  // namespace plat
