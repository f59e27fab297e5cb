// The game's dialogs on a headless screen with the shipped dialog layouts,
// a default portrait and a missing-portrait icon of plain colours, modal
// runs driven from inside their loop, and reading what a control shows on
// the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "platform/afx/afx_fixture.h"
#include "platform/afx/resources.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "support/pictures.h"
#include "support/shot_path.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace dialog_test {

constexpr COLORREF kDefaultPortrait = RGB(30, 30, 200);
constexpr COLORREF kMissingIcon = RGB(30, 160, 30);

// Runs `act` once the modal loop of `Dialog` runs: the act clicks and types
// (pumping what it injected) and looks at the result.
constexpr UINT kAct = WM_APP + 77;

template <class Dialog>
class Scripted : public Dialog {
 public:
  using Act = std::function<void(Scripted&)>;
  template <class... Args>
  explicit Scripted(Act act, Args&&... args) : Dialog(std::forward<Args>(args)...), act_(std::move(act)) {}

  BOOL OnInitDialog() override {
    const BOOL result = Dialog::OnInitDialog();
    this->PostMessage(kAct);
    return result;
  }
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message != kAct) return Dialog::WindowProc(message, wparam, lparam);
    if (act_) act_(*this);
    return 0;
  }

 private:
  Act act_;
};

inline std::string ControlText(HWND control) {
  char text[512] = {};
  ::GetWindowText(control, text, sizeof text);
  return text;
}

inline std::string ItemText(HWND dialog, int id) { return ControlText(::GetDlgItem(dialog, id)); }

// A control's rectangle in its top-level window's coordinates.
inline RECT RectInWindow(HWND top, HWND control) {
  RECT r{}, window{};
  ::GetWindowRect(control, &r);
  ::GetWindowRect(top, &window);
  ::OffsetRect(&r, -window.left, -window.top);
  return r;
}

// Pixels within `tolerance` of `colour` (text is smoothed) in `r` of the
// window as last drawn.
inline int CountNear(HWND top, const RECT& r, COLORREF colour, int tolerance = 60) {
  auto surface = win::TopLevelSurface(top);
  if (!surface) return -1;
  RECT window{};
  ::GetWindowRect(top, &window);
  const int width = window.right - window.left, height = window.bottom - window.top;
  int n = 0;
  for (int y = std::max(0, int(r.top)); y < std::min(height, int(r.bottom)); ++y) {
    for (int x = std::max(0, int(r.left)); x < std::min(width, int(r.right)); ++x) {
      const uint32_t p = surface->Row(y)[x];
      const auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
      n += near(int((p >> 16) & 0xFF), GetRValue(colour)) && near(int((p >> 8) & 0xFF), GetGValue(colour)) &&
           near(int(p & 0xFF), GetBValue(colour));
    }
  }
  return n;
}

inline int CountNear(HWND top, int id, COLORREF colour, int tolerance = 60) {
  return CountNear(top, RectInWindow(top, ::GetDlgItem(top, id)), colour, tolerance);
}

class Screen : public afx_test::Screen {
 protected:
  void SetUp() override {
    afx_test::Screen::SetUp();
    const auto res = ResourceFolder() / "dialogs.rsrc";
    ASSERT_TRUE(afx::LoadResourceFile(res.string()));
    files.Write("pictures/default.png", TwoBandPng(32, 32, kDefaultPortrait, kDefaultPortrait));
    files.Write("pictures/missing.png", TwoBandPng(32, 32, kMissingIcon, kMissingIcon));
    ASSERT_TRUE(afx::LoadResourceText("bitmap 162 \"default.png\"\nicon 151 \"missing.png\"\n", "pictures.rsrc",
                                      files.path() + "/pictures"));
  }
  // Saves the window's picture for a look, beside the test's files.
  void Shoot(HWND window, const char* name) {
    ::UpdateWindow(window);
    EXPECT_TRUE(display::SavePng(window, ShotPath(files, name)));
  }

  TempFolder files;
};

}  // namespace dialog_test
