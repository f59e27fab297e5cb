// Critical sections: recursive locks embedded by value, as on Windows. The
// owning thread may enter again; each enter needs its leave.
#pragma once

#include <pthread.h>

#include "platform/core/wintypes.h"

struct CRITICAL_SECTION {
  pthread_mutex_t mutex;
  DWORD OwningThread;   // thread id of the owner, 0 when free (for debugging)
  LONG RecursionCount;  // nesting depth of the owner
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
