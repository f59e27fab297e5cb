// Windows of other processes: the hall and the client reach each other's
// top-level windows by handle, over platform/core/window_link.h.
//
// Once started, every top-level window this process creates gets a handle
// unique among the processes of this user and a place in the process's one
// endpoint (no descriptor or thread per window), through which other
// processes may PostMessage, SendMessage (and
// SendMessageTimeout), IsWindow and FindWindow it. WM_COPYDATA carries its
// record across (dwData and the bytes of lpData); any other message carries
// wParam and lParam as numbers. A sender waiting for another process
// handles messages sent to its own thread meanwhile, as it does for a
// window of another thread; a peer that dies fails the send at once, one
// that hangs fails it when its time-out runs out.
#pragma once

namespace win {

// Call once at start-up, before the first window is made (windows made
// before keep handles others cannot reach). False when no handle block is
// free; the process then works alone.
bool StartCrossProcessWindows();

}  // namespace win
