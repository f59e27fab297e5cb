// Threads with Windows handles: a thread handle is a waitable kernel object
// (see handles.h) that becomes signalled when the thread's function returns;
// its exit code reads STILL_ACTIVE until then. Thread ids are small numbers
// handed out by this layer (never 0, never reused), the same for threads
// started here and for any other thread that asks for its id.
#pragma once

#include "platform/core/handles.h"

// The Windows calling-convention words carry no meaning on Linux.
#ifndef WINAPI
#define WINAPI
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef __stdcall
#define __stdcall
#endif

constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x4;

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

// Returns the thread handle as an integer (0 on failure, errno set), as the
// C runtime does; close it with CloseHandle. `stack_size` 0 means the default.
uintptr_t _beginthreadex(void* security, unsigned stack_size,
                         unsigned (*start_address)(void*), void* argument,
                         unsigned init_flag, unsigned* thread_id);

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, size_t stack_size,
                    LPTHREAD_START_ROUTINE start_address, LPVOID parameter,
                    DWORD creation_flags, LPDWORD thread_id);

// Starts a thread made with CREATE_SUSPENDED; returns the previous suspend
// count, or (DWORD)-1 on a bad handle.
DWORD ResumeThread(HANDLE thread);

// A thread cannot be killed safely here, so termination is emulated: the
// handle is signalled at once with `exit_code`, the thread's message queue
// and windows end (the window layer's terminate hook), and the thread itself
// is stopped for good at its next wait of this layer (WaitFor..., Sleep,
// GetMessage...), or at once if it is waiting already. Code it runs before
// reaching such a wait still runs; a thread that never waits is not stopped.
BOOL TerminateThread(HANDLE thread, DWORD exit_code);

DWORD GetCurrentThreadId();
DWORD GetThreadId(HANDLE thread);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code);
