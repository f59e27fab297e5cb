// Another process with a window, for the cross-process window tests.
//
//   window_peer <parent window> <title>
//
// It makes a top-level window of class "MjPeer" with the title and greets
// the parent window with WM_COPYDATA kind kHello (wParam: its own window).
// Then, on its window:
//   WM_COPYDATA kind kEcho: sends the payload back reversed, kind kEchoed,
//     to the sender (wParam), from inside the handling; answers the sum of
//     the payload's bytes.
//   WM_COPYDATA kind kDie: the process ends at once, without answering.
//   kPing (posted): posts kPong with wParam + 1 and lParam + 1 back.
//   WM_CLOSE: destroys the window and ends with 0.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/win/cross_process.h"
#include "platform/win/win.h"
#include "support/window_peer.h"

namespace {

HWND g_parent = nullptr;

LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  using namespace window_peer;
  switch (message) {
    case WM_COPYDATA: {
      const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      const auto* bytes = static_cast<const uint8_t*>(record->lpData);
      if (record->dwData == kDie) _exit(3);
      if (record->dwData != kEcho) return 0;
      std::vector<uint8_t> reversed(bytes, bytes + record->cbData);
      std::reverse(reversed.begin(), reversed.end());
      COPYDATASTRUCT back{kEchoed, DWORD(reversed.size()), reversed.data()};
      SendMessageTimeout(reinterpret_cast<HWND>(wparam), WM_COPYDATA, WPARAM(window), LPARAM(&back), SMTO_NORMAL,
                         5000, nullptr);
      LRESULT sum = 0;
      for (DWORD i = 0; i < record->cbData; ++i) sum += bytes[i];
      return sum;
    }
    case kPing:
      PostMessage(g_parent, kPong, wparam + 1, lparam + 1);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || !win::StartCrossProcessWindows({window_peer::kPing})) return 2;
  g_parent = reinterpret_cast<HWND>(std::strtoull(argv[1], nullptr, 10));
  WNDCLASS cls;
  cls.lpfnWndProc = PeerProc;
  cls.lpszClassName = "MjPeer";
  RegisterClass(&cls);
  HWND window = CreateWindowEx(0, "MjPeer", argv[2], WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  if (!window) return 2;
  COPYDATASTRUCT hello{window_peer::kHello, 0, nullptr};
  if (!SendMessageTimeout(g_parent, WM_COPYDATA, WPARAM(window), LPARAM(&hello), SMTO_NORMAL, 10000, nullptr)) {
    return 4;
  }
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
  return 0;
}
