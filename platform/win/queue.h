// Message queues and messages: one queue per thread, made on the thread's
// first call that needs one (GetMessage, PeekMessage, CreateWindowEx,
// SetTimer, SendMessage, MsgWaitForMultipleObjects...). A thread that has
// never made its queue cannot be posted to: PostThreadMessage fails with
// ERROR_INVALID_THREAD_ID, as the start-up handshakes that post until the
// worker has called PeekMessage expect.
//
// Retrieval order, as on Windows: messages sent from other threads (handled
// inside the call, never returned), then posted messages in post order, then
// synthesised input, then WM_QUIT from PostQuitMessage, then WM_PAINT, then
// WM_TIMER (at most one outstanding per timer, made only when nothing else
// waits). Unlike Windows, a due timer is not starved by a flood of posts:
// once the thread has taken other messages for 100 ms while it was due, it
// comes next, so a clock runs late by that much at most. Input and paint come from registered message sources
// (extension.h); this layer makes none itself.
//
// Payloads: a message whose post fails is not queued, so its heap payload
// still belongs to the caller. Messages still queued for a window when it is
// destroyed are dropped.
#pragma once

#include "platform/core/handles.h"
#include "platform/win/messages.h"

// Returns 0 for WM_QUIT, -1 for a bad window filter, non-zero otherwise.
// `window` filters by window (-1: thread messages only); min/max filter by
// message number (both 0: all). WM_QUIT is returned whatever the filter.
BOOL GetMessage(LPMSG msg, HWND window, UINT min_filter, UINT max_filter);
BOOL PeekMessage(LPMSG msg, HWND window, UINT min_filter, UINT max_filter, UINT remove);
// Turns key messages into character messages through the input layer's
// translator when one is registered (win::SetKeyTranslator); FALSE otherwise.
BOOL TranslateMessage(const MSG* msg);
// Calls the window's procedure (or the TIMERPROC of a WM_TIMER whose lParam
// holds one) on the calling thread; 0 for thread messages.
LRESULT DispatchMessage(const MSG* msg);
// Blocks until something arrives in the queue.
BOOL WaitMessage();

// Fails (FALSE, last error set) for a window that does not exist, a thread
// without a queue, a full queue (10000 messages) or WM_COPYDATA, which
// carries a pointer and may only be sent. A null window posts to the
// calling thread.
BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
BOOL PostThreadMessage(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int exit_code);

// On the window's own thread a direct call of its procedure. From another
// thread the message waits in the owner's queue until the owner takes
// messages, and the sender blocks meanwhile, handling messages sent to its
// own thread (so two threads sending to each other do not deadlock).
// 0 and ERROR_INVALID_WINDOW_HANDLE for a window that does not exist; 0 when
// the window or its thread goes away before handling the message.
LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Non-zero when the message was handled in time (result in *result); 0 with
// ERROR_TIMEOUT otherwise. SMTO_BLOCK: handle no sent messages while
// waiting. SMTO_ABORTIFHUNG: fail at once when the owner has not looked at
// its queue for 5 s and is not waiting in it.
LRESULT SendMessageTimeout(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT flags,
                           UINT timeout_ms, PDWORD_PTR result);
// Inside a message sent from another thread: TRUE. ReplyMessage releases
// that sender early with `result`.
BOOL InSendMessage();
BOOL ReplyMessage(LRESULT result);

// The time of the message last retrieved by the calling thread.
LONG GetMessageTime();

// Window timers (window non-null: WM_TIMER with wParam = id to that window;
// id 0 is a valid id, the result is then 1) and thread timers (window null:
// a fresh id is returned unless `id` names an existing thread timer of this
// thread). Setting an existing timer again restarts it. Intervals below the
// system timer's resolution are raised to it, as on Windows: a 1 ms timer
// ticks every 10 ms and does not keep the thread awake.
constexpr UINT USER_TIMER_MINIMUM = 10;
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse_ms, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT_PTR id);

// Waits for any (or all) of the handles, or for new input in the calling
// thread's queue of the kinds in `wake_mask` (QS_*): input that arrived
// since the thread last looked at its queue with GetMessage or PeekMessage
// (so input left there by an earlier look does not count), or any waiting
// input with MWMO_INPUTAVAILABLE. Returns WAIT_OBJECT_0 + count for input.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all,
                                DWORD milliseconds, DWORD wake_mask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wake_mask, DWORD flags);
