// A headless screen for the MFC-style classes, and input as a user gives it:
// clicks at the centre of a window, keys pressed and released.
#pragma once

#include <gtest/gtest.h>

#include "platform/afx/afx.h"
#include "platform/display/display.h"

namespace afx_test {

inline void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (CWinThread* thread = AfxGetThread(); thread && thread->PreTranslateMessage(&msg)) continue;
    if (!AfxWalkPreTranslate(nullptr, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

inline POINT CentreOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void ClickAt(POINT screen, bool twice = false) {
  win::InjectMouseMove(screen);
  for (int i = 0; i < (twice ? 2 : 1); ++i) {
    win::InjectMouseButton(win::MouseButton::kLeft, true, screen);
    win::InjectMouseButton(win::MouseButton::kLeft, false, screen);
  }
}

inline void Click(HWND window) { ClickAt(CentreOf(window)); }

// The screen point of the right divider of a report list's column.
inline POINT DividerPoint(CListCtrl& list, int column) {
  RECT r{};
  list.GetHeaderCtrl()->GetItemRect(column, &r);
  POINT p{r.right, (r.top + r.bottom) / 2};
  list.GetHeaderCtrl()->ClientToScreen(&p);
  return p;
}

// A left-button drag from `from` by `dx` pixels.
inline void Drag(POINT from, int dx) {
  win::InjectMouseMove(from);
  win::InjectMouseButton(win::MouseButton::kLeft, true, from);
  Pump();  // input finds its window when it comes: the header takes the mouse first
  POINT to{from.x + dx, from.y};
  win::InjectMouseMove(to);
  win::InjectMouseButton(win::MouseButton::kLeft, false, to);
  Pump();
}

inline void Press(UINT key) {
  win::InjectKey(key, true);
  win::InjectKey(key, false);
}

class Screen : public ::testing::Test {
 protected:
  void SetUp() override { display::StartHeadless(1024, 768); }
  void TearDown() override {
    ReleaseCapture();
    SetFocus(nullptr);
    Pump();
    display::Stop();
  }
};

}  // namespace afx_test

inline std::ostream& operator<<(std::ostream& os, const CRect& r) {
  return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
