/*
 * Implements critical sections as recursive pthread mutexes with an owner and a depth beside them.
 * Entering takes the mutex before recording the entry. Leaving updates the record before
 * unlocking, so another thread's entry cannot be overwritten.
 */
#include "platform/core/critical_section.h"

#include "platform/core/threads.h"

namespace {

void NoteEntered(LPCRITICAL_SECTION section) {
  section->OwningThread = GetCurrentThreadId();
  ++section->RecursionCount;
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&section->mutex, &attributes);
  pthread_mutexattr_destroy(&attributes);
  section->OwningThread = 0;
  section->RecursionCount = 0;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(&section->mutex); }

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  pthread_mutex_lock(&section->mutex);
  NoteEntered(section);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (pthread_mutex_trylock(&section->mutex) != 0) return FALSE;
  NoteEntered(section);
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  // After two enters, the first leave takes the depth from 2 to 1 and keeps the owner; the second
  // clears it.
  if (--section->RecursionCount == 0) section->OwningThread = 0;
  pthread_mutex_unlock(&section->mutex);
}
