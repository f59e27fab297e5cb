// The program's end, bounded in time. SIGTERM, SIGINT and SIGHUP end the
// user-interface thread's message loop, as the hall's going does; a
// WM_CLOSE that another process (the hall) posts is taken up by that
// thread in its own time. When the thread does not get there within
// kShutdownGraceMs, because it is stuck in work or in a wait, a watch
// thread ends the process itself: by the signal that asked (as if the
// program had not caught it), or, for the close, with kExitCloseOverdue;
// also when the thread took the close up and then stops looking at its
// messages for as long (stuck on its way out). These times are the
// thread's own: what it spent waiting for a processor on a loaded machine
// is left out, since that holds it back without sticking it; so is what it
// spent in a wait that ends by itself (a wait with a time-out, as a
// request's for its answer), up to that wait's end: the close is taken up
// when it is over. A close whose window outlives its handling was declined
// (the player stays) and is followed no further. A second signal ends the
// process at once.
#pragma once

#include "platform/core/wintypes.h"

namespace win {

constexpr DWORD kShutdownGraceMs = 1000;
// How long the thread may go without looking at its messages once it took
// a close up, its bounded waits apart: a backstop for a thread stuck for
// good, not a promptness rule; a sanitizer's build is several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr DWORD kStoppedAfterCloseMs = 30 * kShutdownGraceMs;
#else
constexpr DWORD kStoppedAfterCloseMs = 8 * kShutdownGraceMs;
#endif
// How long a close taken up is followed.
constexpr DWORD kCloseFollowMs = 3 * kStoppedAfterCloseMs;
// The exit code of a program ended because it did not take up a close in
// time (as timeout(1) ends what overruns).
constexpr int kExitCloseOverdue = 124;

// Catches the signals and starts the watch over the calling thread, the
// user-interface thread; once per process, before other threads start
// (they inherit nothing from it).
void StartShutdownWatch();
// The signal that asked the program to end, or 0: the program ends by it
// once it has cleaned up.
int EndingSignal();
// Another process is posting WM_CLOSE to `window` of this one (null: to
// the thread): the watch expects the user-interface thread to look at its
// messages within the grace. Called before the message is posted.
void NoteForeignClose(HWND window);

}  // namespace win
