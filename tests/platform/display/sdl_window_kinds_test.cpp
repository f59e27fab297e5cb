// Each kind of top-level window on a real X display (Xvfb in ./test, no
// window manager): the type its X window announces, whom it stands above,
// whether the window manager would frame it; the X stacking that follows
// the program's z order, and the keyboard focus that follows the
// activation. Skipped when no X display can be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/afx/common_controls.h"
#include "platform/afx/control_styles.h"
#include "platform/afx/controls.h"
#include "platform/afx/dialog_manager.h"
#include "platform/core/time.h"
#include "platform/display/display.h"
#include "platform/display/window_kind.h"
#include "platform/win/input.h"
#include "platform/win/win.h"
#include "support/sdl_display.h"
// Last: the X headers.
#include "support/x_windows.h"

namespace {

using Shown = testsupport::XWindows::Shown;

TEST(WindowKinds, StylesOwnerAndClassTellTheKind) {
  using display::WindowKind;
  struct Case {
    DWORD style;
    bool owned;
    const char* class_name;
    WindowKind kind;
  };
  const Case cases[] = {
      {WS_OVERLAPPEDWINDOW, false, "AfxFrame", WindowKind::kNormal},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, true, "#32770", WindowKind::kDialog},
      {WS_POPUP | WS_CAPTION, false, "#32770", WindowKind::kDialog},  // a message box of nobody's
      {WS_POPUP | WS_BORDER, true, "#32770", WindowKind::kDialog},    // the wait box over the main window
      {WS_POPUP, false, "#32770", WindowKind::kNotice},
      {WS_POPUP, true, "AfxWnd", WindowKind::kDropdown},
      {WS_POPUP, false, "AfxWnd", WindowKind::kNormal},
      {WS_POPUP, true, "#32768", WindowKind::kPopupMenu},
      {WS_POPUP | WS_BORDER, true, "ComboLBox", WindowKind::kCombo},
      {WS_POPUP, true, "tooltips_class32", WindowKind::kTooltip},
  };
  for (const Case& c : cases)
    EXPECT_EQ(display::KindOf(c.style, c.owned, c.class_name), c.kind) << c.class_name << " " << std::hex << c.style;
  // The window manager frames only what has a caption, and leaves pop-ups alone.
  EXPECT_TRUE(display::TraitsOf(WindowKind::kDialog, WS_POPUP | WS_CAPTION).framed);
  EXPECT_FALSE(display::TraitsOf(WindowKind::kNotice, WS_POPUP).framed);
  EXPECT_TRUE(display::TraitsOf(WindowKind::kTooltip, WS_POPUP).unmanaged);
  EXPECT_FALSE(display::TraitsOf(WindowKind::kNotice, WS_POPUP).focusable);
}

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// Pumps until `done` holds, for at most ten seconds.
template <class Done>
bool PumpUntil(Done done) {
  const ULONGLONG end = GetTickCount64() + 10000;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    Pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

const Shown* OfType(const std::vector<Shown>& windows, const char* type) {
  for (const Shown& w : windows)
    if (w.type == std::string("_NET_WM_WINDOW_TYPE_") + type) return &w;
  return nullptr;
}

TEST(SdlWindowKinds, EachKindTellsTheXServerWhatItIsAndStacksAndFocusFollowTheProgram) {
  if (const char* why = testsupport::WhySdlDisplayIsMissing()) GTEST_SKIP() << why;
  testsupport::XWindows x(std::getenv("DISPLAY"));
  ASSERT_TRUE(x.Connected());
  if (x.WindowManagerRuns()) GTEST_SKIP() << "a window manager stacks and focuses the windows";
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "SdlKindsTest";
  RegisterClass(&wc);
  afx::RegisterDialogClass();
  afx::RegisterStandardControls();
  HWND main = CreateWindowEx(0, "SdlKindsTest", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
  HWND dialog = CreateWindowEx(0, "SdlKindsTest", "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 20, 20, 200, 100,
                               main, nullptr, nullptr, nullptr);
  HWND notice = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kDialogClass, "", WS_POPUP, 500, 400, 160, 80,
                               nullptr, nullptr, nullptr, nullptr);
  ShowWindow(notice, SW_SHOWNOACTIVATE);
  HWND dropdown = CreateWindowEx(0, "SdlKindsTest", "", WS_POPUP, 100, 200, 240, 48, main, nullptr, nullptr, nullptr);
  ShowWindow(dropdown, SW_SHOW);
  HWND tip = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, TOOLTIPS_CLASS, "", WS_POPUP, 110,
                            260, 40, 20, dropdown, nullptr, nullptr, nullptr);
  ShowWindow(tip, SW_SHOWNA);
  ASSERT_EQ(GetActiveWindow(), dropdown);

  std::vector<Shown> shown;
  ASSERT_TRUE(PumpUntil([&] { return (shown = x.Windows()).size() == 5; })) << shown.size() << " windows";
  const Shown *x_main = OfType(shown, "NORMAL"), *x_dialog = OfType(shown, "DIALOG"),
              *x_notice = OfType(shown, "NOTIFICATION"), *x_dropdown = OfType(shown, "DROPDOWN_MENU"),
              *x_tip = OfType(shown, "TOOLTIP");
  ASSERT_TRUE(x_main && x_dialog && x_notice && x_dropdown && x_tip);
  EXPECT_EQ(x_dialog->transient_for, x_main->window);
  EXPECT_EQ(x_notice->transient_for, x_main->window) << "a notice stands above the main window";
  EXPECT_EQ(x_dropdown->transient_for, x_main->window);
  EXPECT_EQ(x_tip->transient_for, x_dropdown->window);
  EXPECT_FALSE(x_main->unmanaged || x_dialog->unmanaged || x_notice->unmanaged);
  EXPECT_TRUE(x_dropdown->unmanaged && x_tip->unmanaged);

  // The X stacking is the program's: topmost ones, then the active window
  // over its owner's dialog.
  std::vector<HWND> program;
  for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT))
    if (IsWindowVisible(t)) program.push_back(t);
  ASSERT_EQ(program, (std::vector<HWND>{tip, notice, dropdown, dialog, main}));
  const auto stacked = [&] {
    const auto now = x.Windows();
    return std::vector<int>{OfType(now, "TOOLTIP")->stacked, OfType(now, "NOTIFICATION")->stacked,
                            OfType(now, "DROPDOWN_MENU")->stacked, OfType(now, "DIALOG")->stacked,
                            OfType(now, "NORMAL")->stacked};
  };
  EXPECT_TRUE(PumpUntil([&] {
    const auto v = stacked();
    return std::is_sorted(v.rbegin(), v.rend());
  }))
      << "the X stacking is not the program's";

  // The keyboard focus stays with the main window while the drop-down it
  // opened is active (SDL gives it to each window it maps), and goes to the
  // dialog the program activates.
  EXPECT_TRUE(PumpUntil([&] { return x.Focus() == x_main->window; }));
  SetActiveWindow(dialog);
  EXPECT_TRUE(PumpUntil([&] { return x.Focus() == x_dialog->window; }));
  EXPECT_TRUE(PumpUntil([&] {
    const auto v = stacked();
    return v[3] > v[4] && v[3] > v[2];
  })) << "the activated dialog did not come over the drop-down";

  for (HWND w : {tip, dropdown, notice, dialog, main}) DestroyWindow(w);
  Pump();
  display::Stop();
}

}  // namespace
