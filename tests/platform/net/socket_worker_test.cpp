// The messaging library's socket worker, as the platform must carry it: a
// worker thread with a hidden window that receives the socket's
// WSAAsyncSelect events (0x2B11), the thread-start handshake (0x2B12), reads
// drained in 4096-byte chunks, and every event relayed to the owner thread.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/sync.h"
#include "platform/win/win.h"
#include "support/loopback.h"

namespace {

// WM_SOCKET carries the socket's events to the worker's window, WM_THREADSTART goes from the test
// to the worker thread, and WM_RELAY goes from the worker back to the owner thread.
constexpr UINT WM_SOCKET = 0x2B11;
constexpr UINT WM_THREADSTART = 0x2B12;
constexpr UINT WM_RELAY = 0x7E9;  // wParam: event; lParam: heap text (read bytes) or 0

// Shared by the test and its worker thread. The test fills in socket and owner before the thread
// starts, and reads window only after `ready` is set. It must outlive the thread, which holds a
// plain pointer to it.
struct Worker {
  SOCKET socket = INVALID_SOCKET;
  DWORD owner = 0;
  HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HWND window = nullptr;
  ~Worker() { CloseHandle(ready); }
};

// Creates the window on this thread, so the socket's messages land in the queue read below. Exit
// code 1 means no window, 2 a failed registration and 0 a normal quit.
unsigned __stdcall WorkerMain(void* argument) {
  auto* worker = static_cast<Worker*>(argument);
  worker->window = CreateWindowEx(0, "Ozl Socket Window Test", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, nullptr, nullptr);
  if (!worker->window) return 1;
  if (WSAAsyncSelect(worker->socket, worker->window, WM_SOCKET, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
    return 2;
  }
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    // A thread message has no window, so DispatchMessage would drop it; it has to be caught here.
    // Answering it proves that window and registration are in place.
    if (msg.message == WM_THREADSTART) {
      SetEvent(worker->ready);
    } else if (msg.message == WM_SOCKET) {
      WORD event = WSAGETSELECTEVENT(msg.lParam);
      if (event == FD_READ) {
        // Ownership travels with the message: once posted, the owner thread deletes the text.
        auto* text = new std::string;
        char chunk[4096];
        int n;
        while ((n = recv(worker->socket, chunk, sizeof chunk, 0)) > 0) text->append(chunk, size_t(n));
        if (!PostThreadMessage(worker->owner, WM_RELAY, FD_READ, reinterpret_cast<LPARAM>(text))) {
          delete text;  // not delivered: still ours
        }
      } else if (event == FD_CLOSE) {
        PostThreadMessage(worker->owner, WM_RELAY, FD_CLOSE, 0);
      }
    } else {
      DispatchMessage(&msg);
    }
  }
  // Done here because only the thread that created a window can destroy it.
  DestroyWindow(worker->window);
  return 0;
}

TEST(SocketWorker, HandshakeRelayCloseAndQuit) {
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Ozl Socket Window Test";
  ASSERT_NE(RegisterClass(&wc), 0);
  testsupport::Listener listener;
  testsupport::Pair pair(listener);
  Worker worker;
  worker.socket = pair.client;
  worker.owner = GetCurrentThreadId();
  MSG msg;
  // Makes the system create this thread's message queue before the worker posts to it.
  PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
  unsigned id = 0;
  auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WorkerMain, &worker, 0, &id));
  ASSERT_NE(thread, nullptr);
  int tries = 0;
  // Posting fails until the worker has a message queue. Fifty failures are each followed by 100 ms
  // of sleep, about 5 s in all; the next one fails the test.
  while (!PostThreadMessage(id, WM_THREADSTART, 0, 0)) {
    ASSERT_LT(++tries, 51);
    Sleep(100);
  }
  ASSERT_EQ(WaitForSingleObject(worker.ready, 10000), WAIT_OBJECT_0);

  std::string sent;
  // 20 runs of 997 bytes, lettered A to T, make 19940 bytes: at least five reads of 4096, with any
  // loss or reordering visible.
  for (int i = 0; i < 20; ++i) sent += std::string(997, char('A' + i));
  ASSERT_EQ(send(pair.server, sent.data(), int(sent.size()), 0), int(sent.size()));
  closesocket(pair.server);
  pair.server = INVALID_SOCKET;

  std::string received;
  int closes = 0;
  DWORD start = GetTickCount();
  // The first close ends the wait. Relays are posted in order, so the text read before the close
  // has been collected by then.
  while (closes == 0 && GetTickCount() - start < 10000) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message != WM_RELAY) continue;
      if (msg.wParam == WPARAM(FD_READ)) {
        auto* text = reinterpret_cast<std::string*>(msg.lParam);
        received += *text;
        delete text;
      } else if (msg.wParam == WPARAM(FD_CLOSE)) {
        ++closes;
      }
    }
  }
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);

  // Posted to the window, WM_QUIT reaches the worker's queue, where GetMessage returns 0 and ends
  // the loop.
  ASSERT_TRUE(PostMessage(worker.window, WM_QUIT, 0, 0));
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  // 99 is a code WorkerMain never returns, so a failed query cannot pass for success.
  DWORD code = 99;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(thread);
  // Relays that were still on their way are ours to free.
  while (PeekMessage(&msg, nullptr, WM_RELAY, WM_RELAY, PM_REMOVE)) {
    // A close relay carries 0 here, and deleting a null pointer does nothing.
    delete reinterpret_cast<std::string*>(msg.lParam);
  }
  // Succeeds only when no window of the class is left, so it also confirms the worker's
  // DestroyWindow.
  EXPECT_TRUE(UnregisterClass("Ozl Socket Window Test", nullptr));
}

}  // namespace
