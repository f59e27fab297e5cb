// A window class whose windows record the messages they get and answer
// through a per-window handler, for the window-layer tests.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/sync.h"
#include "platform/win/win.h"

namespace wintest {

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  DWORD thread;
};

struct Recorder {
  std::mutex mutex;
  std::vector<Seen> seen;
  // Returns true with *result set to answer instead of DefWindowProc.
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;

  std::vector<UINT> Messages() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<UINT> out;
    for (auto& s : seen) out.push_back(s.message);
    return out;
  }
  size_t Count(UINT message) {
    std::lock_guard<std::mutex> lock(mutex);
    size_t n = 0;
    for (auto& s : seen) n += s.message == message;
    return n;
  }
};

inline LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCT*>(lparam);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* recorder = reinterpret_cast<Recorder*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (recorder) {
    {
      std::lock_guard<std::mutex> lock(recorder->mutex);
      recorder->seen.push_back({hwnd, message, wparam, lparam, GetCurrentThreadId()});
    }
    LRESULT result = 0;
    if (recorder->handler && recorder->handler(hwnd, message, wparam, lparam, &result)) return result;
  }
  return DefWindowProc(hwnd, message, wparam, lparam);
}

inline const char* RecorderClass() {
  static const char* name = [] {
    WNDCLASS wc;
    wc.lpfnWndProc = RecorderProc;
    wc.cbWndExtra = 16;
    wc.lpszClassName = "Test Recorder Window";
    RegisterClass(&wc);
    return "Test Recorder Window";
  }();
  return name;
}

// A hidden pop-up owned by the calling thread.
inline HWND MakeWindow(Recorder* recorder, DWORD style = WS_POPUP, HWND parent = nullptr,
                       int id = 0, RECT rect = {0, 0, 0, 0}) {
  return CreateWindowEx(0, RecorderClass(), "", style, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, parent,
                        reinterpret_cast<HMENU>(intptr_t(id)), nullptr, recorder);
}

// Pumps the calling thread's queue until `done` or the time-out (ms).
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = 10000) {
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeout_ms) return false;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

}  // namespace wintest

#include <thread>

#include "platform/core/sync.h"

namespace wintest {

// A thread that owns one recorder window and runs a message loop until it
// is stopped (or until its loop is told to quit).
class WindowThread {
 public:
  explicit WindowThread(Recorder* recorder) {
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, recorder, ready] {
      window_ = MakeWindow(recorder);
      id_ = GetCurrentThreadId();
      SetEvent(ready);
      MSG msg;
      while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
      if (IsWindow(window_)) DestroyWindow(window_);
    });
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
  }
  ~WindowThread() {
    PostThreadMessage(id_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }
  DWORD id() const { return id_; }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
  DWORD id_ = 0;
};

}  // namespace wintest
