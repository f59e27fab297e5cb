// Mouse input that came in while a window held the capture: taken after the
// window let the capture go, a press goes to the window under the pointer.
#include <gtest/gtest.h>

#include "platform/core/rect.h"
#include "platform/win/input.h"
#include "recorder.h"

namespace {

using wintest::MakeWindow;
using wintest::PumpUntil;
using wintest::Recorder;

// A link that holds the capture while the pointer is over it (and lets it
// go when a move leaves it), beside a table: the move out and the press on
// the table come in together, before the link has seen the move.
TEST(Input, APressQueuedWhileTheCaptureWasHeldGoesWhereThePointerIsOnceItIsLetGo) {
  Recorder link_seen, table_seen;
  HWND table = MakeWindow(&table_seen, WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{0, 0, 200, 200});
  HWND link = MakeWindow(&link_seen, WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{300, 0, 400, 50});
  link_seen.handler = [&](HWND w, UINT message, WPARAM, LPARAM lparam, LRESULT*) {
    if (message == WM_MOUSEMOVE) {
      const POINT at{SHORT(LOWORD(uintptr_t(lparam))), SHORT(HIWORD(uintptr_t(lparam)))};
      RECT client{};
      GetClientRect(w, &client);
      if (PtInRect(&client, at))
        SetCapture(w);
      else if (GetCapture() == w)
        ReleaseCapture();
    }
    return false;
  };
  win::InjectMouseMove(POINT{350, 20});
  ASSERT_TRUE(PumpUntil([&] { return GetCapture() == link; }));
  win::InjectMouseMove(POINT{100, 100});
  win::InjectMouseButton(win::MouseButton::kLeft, true, POINT{100, 100});
  win::InjectMouseButton(win::MouseButton::kLeft, false, POINT{100, 100});
  ASSERT_TRUE(PumpUntil([&] { return table_seen.Count(WM_LBUTTONUP) + link_seen.Count(WM_LBUTTONUP) > 0; }));
  EXPECT_EQ(link_seen.Count(WM_LBUTTONDOWN), 0u) << "the link took a press on the table";
  EXPECT_EQ(table_seen.Count(WM_LBUTTONDOWN), 1u);
  link_seen.handler = nullptr;
  DestroyWindow(link);
  DestroyWindow(table);
}

}  // namespace
