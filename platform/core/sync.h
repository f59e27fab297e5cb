// Threads, synchronisation and time in one include: handles and waits,
// events, threads, critical sections, interlocked operations, ticks and
// Sleep.
#pragma once

#include "platform/core/critical_section.h"
#include "platform/core/events.h"
#include "platform/core/handles.h"
#include "platform/core/interlocked.h"
#include "platform/core/threads.h"
#include "platform/core/time.h"
