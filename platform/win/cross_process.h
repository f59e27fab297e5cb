// Windows of other processes: the hall and the client reach each other's
// top-level windows by handle, over platform/core/window_link.h.
//
// Once started, every top-level window this process creates gets a handle
// unique among the processes of this user and a place in the process's one
// endpoint (no descriptor or thread per window), through which other
// processes may PostMessage, SendMessage (and SendMessageTimeout),
// IsWindow and FindWindow it. What a message may bring from another
// process is told in foreign_messages.h: WM_COPYDATA carries its record
// across (dwData and the bytes of lpData), WM_SETTEXT and WM_GETTEXT their
// text, a few plain messages their numbers, and of the private messages
// (WM_USER and up) only those the receiving process named at start, as
// numbers; the rest are refused. A sender waiting for another process
// handles messages sent to its own thread meanwhile, as it does for a
// window of another thread; a peer that dies fails the send at once, one
// that hangs fails it when its time-out runs out.
#pragma once

#include <initializer_list>

#include "platform/core/wintypes.h"

namespace win {

// Call once at start-up, before the first window is made (windows made
// before keep handles others cannot reach), with the private messages this
// process takes from others (their parameters are numbers). False when no
// handle block is free; the process then works alone.
bool StartCrossProcessWindows(std::initializer_list<UINT> foreign_messages = {});

}  // namespace win
