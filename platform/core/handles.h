// Kernel handles and the wait functions. Events and threads (events.h,
// threads.h) are waitable kernel objects; a HANDLE names one through a
// process-wide table, so a closed or stale handle is refused
// (ERROR_INVALID_HANDLE) instead of touching freed memory, and an object
// stays alive while any wait on it is in progress even if its last handle
// is closed meanwhile.
#pragma once

#include "platform/core/wintypes.h"

struct SECURITY_ATTRIBUTES {
  DWORD nLength = 0;
  LPVOID lpSecurityDescriptor = nullptr;
  BOOL bInheritHandle = FALSE;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Drops one handle; the object lives on while other handles or waits hold it.
BOOL CloseHandle(HANDLE handle);

// WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT, or WAIT_FAILED (last error set).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Wait-any returns WAIT_OBJECT_0 + the lowest index that is signalled;
// wait-all returns WAIT_OBJECT_0 once every object is signalled at the same
// moment (auto-reset events are then consumed together, none before).
// At most MAXIMUM_WAIT_OBJECTS handles; wait-all refuses a handle given twice.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                             DWORD milliseconds);
