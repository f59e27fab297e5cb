// Event objects: manual-reset events stay signalled until reset and release
// every waiter; auto-reset events release one waiter and reset themselves.
#pragma once

#include "platform/core/handles.h"

// Names are accepted and ignored: the program never shares an event between processes.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state,
                   LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
