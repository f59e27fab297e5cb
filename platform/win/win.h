// The window layer: a headless stand-in for the Windows user interface's
// windows and messages, on which painting (platform/gdi/paint.h), input
// (input.h) and the display are built. Nothing here draws.
//
//   messages.h   MSG, WNDPROC, message numbers and flags
//   window.h     classes, windows, per-window data, tree and geometry
//   queue.h      per-thread queues, Get/Peek/Post/Send, timers, MsgWait
//   extension.h  hooks for the layers above: message sources (input and
//                WM_PAINT in priority order), the display backend's event
//                pump and queue wake-up, per-window extension slots, change
//                observers, windows of other processes, DefWindowProc
//                defaults and key translation
//
// Names are those of the Windows API (narrow, GBK text); the "A" forms are
// aliases.
#pragma once

#include "platform/win/extension.h"
#include "platform/win/messages.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

inline LRESULT SendMessageA(HWND w, UINT m, WPARAM wp, LPARAM lp) { return SendMessage(w, m, wp, lp); }
inline BOOL PostMessageA(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PostMessage(w, m, wp, lp); }
inline BOOL PostThreadMessageA(DWORD t, UINT m, WPARAM wp, LPARAM lp) {
  return PostThreadMessage(t, m, wp, lp);
}
inline BOOL GetMessageA(LPMSG msg, HWND w, UINT lo, UINT hi) { return GetMessage(msg, w, lo, hi); }
inline BOOL PeekMessageA(LPMSG msg, HWND w, UINT lo, UINT hi, UINT remove) {
  return PeekMessage(msg, w, lo, hi, remove);
}
inline LRESULT DispatchMessageA(const MSG* msg) { return DispatchMessage(msg); }
inline LRESULT DefWindowProcA(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }
inline ATOM RegisterClassA(const WNDCLASS* c) { return RegisterClass(c); }
inline BOOL UnregisterClassA(LPCSTR name, HINSTANCE instance) { return UnregisterClass(name, instance); }
inline HWND CreateWindowExA(DWORD ex, LPCSTR cls, LPCSTR name, DWORD style, int x, int y, int cx,
                            int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(ex, cls, name, style, x, y, cx, cy, parent, menu, instance, param);
}
inline BOOL SetWindowTextA(HWND w, LPCSTR text) { return SetWindowText(w, text); }
inline int GetWindowTextA(HWND w, LPSTR buffer, int size) { return GetWindowText(w, buffer, size); }
inline LRESULT SendMessageTimeoutA(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT flags, UINT ms,
                                   PDWORD_PTR result) {
  return SendMessageTimeout(w, m, wp, lp, flags, ms, result);
}
