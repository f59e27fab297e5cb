// Activation and focus as on Windows: which show commands activate, the
// messages of a change and their order, who takes over from an active
// window that hides or goes, a press in an inactive window
// (WM_MOUSEACTIVATE), the z order that activation and topmost windows
// make, a control given the focus while its window is hidden, pop-ups kept
// inside the work area, and a change that reaches a blocked thread's
// window without waiting for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/win/input.h"
#include "recorder.h"

namespace {

using wintest::MakeWindow;
using wintest::PumpUntil;
using wintest::Recorder;

// A window created with this style becomes active at once, which gives the tests their known
// starting point.
constexpr DWORD kShownPopup = WS_POPUP | WS_VISIBLE;

// What the activation messages said, in order: window, message, and the
// state or the other window.
struct Step {
  HWND hwnd;
  UINT message;
  // For WM_NCACTIVATE the flag, for a focus message the other window. For WM_ACTIVATE both are
  // packed as State() does, so the two must change together.
  uintptr_t value;
  bool operator==(const Step&) const = default;
};

// Takes the recorder's mutex for the whole copy, so the caller must not hold it already. LOWORD
// drops the minimized flag that WM_ACTIVATE carries in the high word, leaving the WA_ state alone.
std::vector<Step> ActivationSteps(Recorder& recorder) {
  std::lock_guard<std::mutex> lock(recorder.mutex);
  std::vector<Step> steps;
  for (const auto& s : recorder.seen) {
    if (s.message == WM_NCACTIVATE) steps.push_back({s.hwnd, s.message, uintptr_t(s.wparam)});
    if (s.message == WM_ACTIVATE) steps.push_back({s.hwnd, s.message, uintptr_t(LOWORD(s.wparam)) << 32 | uintptr_t(s.lparam)});
    if (s.message == WM_KILLFOCUS || s.message == WM_SETFOCUS) steps.push_back({s.hwnd, s.message, uintptr_t(s.wparam)});
  }
  return steps;
}

// The state goes above bit 31 and the handle below it: WA_CLICKACTIVE (2) with a handle of 0x10
// gives 0x200000010. This needs a 64-bit uintptr_t and handles that fit in 32 bits.
uintptr_t State(UINT state, HWND other) { return uintptr_t(state) << 32 | reinterpret_cast<uintptr_t>(other); }

// Top-level windows in z order, topmost first, of those given.
std::vector<HWND> ZOrder(std::initializer_list<HWND> of) {
  // The walk meets every top-level window, so others on the desktop are filtered out. The order of
  // the argument has no effect; only the walk decides the result.
  std::vector<HWND> order;
  for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT))
    if (std::find(of.begin(), of.end(), t) != of.end()) order.push_back(t);
  return order;
}

TEST(Activation, ShowingActivatesUnlessTheCommandSaysNot) {
  struct Case {
    int command;
    bool activates;
  };
  const Case cases[] = {{SW_SHOW, true},     {SW_SHOWNORMAL, true},     {SW_SHOWMAXIMIZED, true}, {SW_RESTORE, true},
                        {SW_SHOWNA, false},  {SW_SHOWNOACTIVATE, false}};
  for (const Case& c : cases) {
    // The windows are given this recorder's address, so both are destroyed before it goes out of
    // scope at the end of each case.
    Recorder recorder;
    HWND first = MakeWindow(&recorder, kShownPopup);
    HWND second = MakeWindow(&recorder);
    ASSERT_EQ(GetActiveWindow(), first);
    ShowWindow(second, c.command);
    EXPECT_EQ(GetActiveWindow(), c.activates ? second : first) << c.command;
    DestroyWindow(second);
    DestroyWindow(first);
  }
}

TEST(Activation, TheOldWindowHearsFirstThenTheNewOneAndTheFocusMoves) {
  Recorder recorder;
  HWND first = MakeWindow(&recorder, kShownPopup);
  HWND second = MakeWindow(&recorder);
  ASSERT_EQ(GetFocus(), first);
  // Drops what the first window heard on its own activation, so that the list below starts with
  // the change under test.
  recorder.seen.clear();
  ShowWindow(second, SW_SHOW);
  EXPECT_EQ(ActivationSteps(recorder), (std::vector<Step>{
                                           {first, WM_NCACTIVATE, FALSE},
                                           {first, WM_ACTIVATE, State(WA_INACTIVE, second)},
                                           {second, WM_NCACTIVATE, TRUE},
                                           {second, WM_ACTIVATE, State(WA_ACTIVE, first)},
                                           {first, WM_KILLFOCUS, reinterpret_cast<uintptr_t>(second)},
                                           {second, WM_SETFOCUS, reinterpret_cast<uintptr_t>(first)},
                                       }));
  EXPECT_EQ(GetFocus(), second);
  DestroyWindow(second);
  DestroyWindow(first);
}

TEST(Activation, AnActiveWindowThatHidesOrGoesHandsOverToItsOwner) {
  Recorder recorder;
  HWND main = MakeWindow(&recorder, kShownPopup);
  HWND dialog = MakeWindow(&recorder, WS_POPUP, main);
  HWND other = MakeWindow(&recorder, WS_POPUP);
  // This makes the two rules disagree: by z order the other window would be next, by ownership the
  // main one.
  ShowWindow(other, SW_SHOWNA);  // above the main window, not active
  ShowWindow(dialog, SW_SHOW);
  ASSERT_EQ(GetActiveWindow(), dialog);
  ShowWindow(dialog, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), main) << "the window above it is not its owner";
  EXPECT_EQ(GetFocus(), main);
  ShowWindow(dialog, SW_SHOW);
  DestroyWindow(dialog);
  EXPECT_EQ(GetActiveWindow(), main);
  // Without an owner the next window that may be active takes over: a tool
  // window may not.
  HWND tool = CreateWindowEx(WS_EX_TOOLWINDOW, wintest::RecorderClass(), "", kShownPopup, 0, 0, 0, 0, nullptr,
                             nullptr, nullptr, &recorder);
  // The tool window became active when it was created. Activating the main window again raises it
  // and leaves the tool window directly below, ahead of the other one, so the handover has to pass
  // over it.
  SetActiveWindow(main);
  DestroyWindow(main);
  EXPECT_EQ(GetActiveWindow(), other);
  DestroyWindow(tool);
  DestroyWindow(other);
}

TEST(Activation, APressInAnInactiveWindowAsksItAndActsOnTheAnswer) {
  struct Case {
    const char* what;
    DWORD ex_style;
    LRESULT answer;  // 0: the default
    bool activated;
    bool pressed;
  };
  const Case cases[] = {
      {"the default", 0, 0, true, true},
      {"MA_NOACTIVATE", 0, MA_NOACTIVATE, false, true},
      {"MA_ACTIVATEANDEAT", 0, MA_ACTIVATEANDEAT, true, false},
      {"MA_NOACTIVATEANDEAT", 0, MA_NOACTIVATEANDEAT, false, false},
      {"WS_EX_NOACTIVATE", WS_EX_NOACTIVATE, 0, false, true},
  };
  // The popup covers x 300 to 500 and y 0 to 200, and the control fills it, so the press at (400,
  // 100) lands on the control while the main window is the active one.
  for (const Case& c : cases) {
    Recorder recorder;
    HWND main = MakeWindow(&recorder, kShownPopup, nullptr, 0, RECT{0, 0, 200, 200});
    HWND popup = CreateWindowEx(c.ex_style, wintest::RecorderClass(), "", WS_POPUP, 300, 0, 200, 200, main, nullptr,
                                nullptr, &recorder);
    HWND control = MakeWindow(&recorder, WS_CHILD | WS_VISIBLE, popup, 1, RECT{0, 0, 200, 200});
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    ASSERT_EQ(GetActiveWindow(), main);
    // Only the popup's answer is replaced. The control's message takes the default path, which
    // passes the question up to the parent; with an answer of 0 the popup takes that path too.
    recorder.handler = [&](HWND w, UINT message, WPARAM, LPARAM, LRESULT* result) {
      if (w != popup || message != WM_MOUSEACTIVATE || !c.answer) return false;
      *result = c.answer;  // the control asks its parent first
      return true;
    };
    win::InjectMouseButton(win::MouseButton::kLeft, true, POINT{400, 100});
    win::InjectMouseButton(win::MouseButton::kLeft, false, POINT{400, 100});
    // The release arrives even when the press is eaten, so it marks the moment from which a
    // missing WM_LBUTTONDOWN can be counted as missing.
    ASSERT_TRUE(PumpUntil([&] { return recorder.Count(WM_LBUTTONUP) > 0; })) << c.what;
    EXPECT_EQ(recorder.Count(WM_MOUSEACTIVATE), 2u) << c.what << ": asked by the control, then its parent";
    EXPECT_EQ(GetActiveWindow(), c.activated ? popup : main) << c.what;
    EXPECT_EQ(recorder.Count(WM_LBUTTONDOWN), c.pressed ? 1u : 0u) << c.what;
    if (c.activated) {
      const auto steps = ActivationSteps(recorder);
      EXPECT_NE(std::find(steps.begin(), steps.end(), Step{popup, WM_ACTIVATE, State(WA_CLICKACTIVE, main)}),
                steps.end())
          << c.what;
    }
    recorder.handler = nullptr;
    // Destroying a window also destroys its children and the windows it owns, so the innermost
    // goes first and each handle is still valid when its turn comes.
    DestroyWindow(control);
    DestroyWindow(popup);
    DestroyWindow(main);
  }
}

TEST(Activation, TheActiveWindowComesToTheTopWithItsOwnWindowsAboveAndTopmostOnesStayOnTop) {
  Recorder recorder;
  HWND main = MakeWindow(&recorder, kShownPopup);
  HWND dialog = MakeWindow(&recorder, WS_POPUP, main);
  ShowWindow(dialog, SW_SHOWNA);
  HWND tip = CreateWindowEx(WS_EX_TOPMOST, wintest::RecorderClass(), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            nullptr, &recorder);
  ShowWindow(tip, SW_SHOWNA);
  HWND other = MakeWindow(&recorder, kShownPopup);
  // The other window was shown last and is active, yet the topmost tip stays over it; the dialog
  // stands above the main window that owns it.
  EXPECT_EQ(ZOrder({main, dialog, tip, other}), (std::vector<HWND>{tip, other, dialog, main}));
  SetActiveWindow(main);
  EXPECT_EQ(ZOrder({main, dialog, tip, other}), (std::vector<HWND>{tip, dialog, main, other}));
  // Made topmost, a window takes the windows it owns along; new ones too.
  SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(GetWindowLong(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Created after its owner became topmost and without the style itself, so the bit checked next
  // can only come from the owner.
  HWND later = MakeWindow(&recorder, WS_POPUP, main);
  EXPECT_TRUE(GetWindowLong(later, GWL_EXSTYLE) & WS_EX_TOPMOST);
  for (HWND w : {later, other, tip, dialog, main}) DestroyWindow(w);
}

TEST(Activation, AControlGivenTheFocusWhileItsWindowIsHiddenGetsItWhenTheWindowIsShown) {
  Recorder recorder;
  HWND main = MakeWindow(&recorder, kShownPopup);
  HWND dialog = MakeWindow(&recorder, WS_POPUP, main);
  HWND edit = MakeWindow(&recorder, WS_CHILD | WS_VISIBLE, dialog, 7);
  // The edit has WS_VISIBLE, but its parent is hidden. The request changes neither activation nor
  // focus now; it shows only once the dialog is shown, when the focus goes to the edit and not to
  // the dialog.
  SetFocus(edit);
  EXPECT_EQ(GetActiveWindow(), main) << "a hidden window is not made active";
  EXPECT_EQ(GetFocus(), main);
  ShowWindow(dialog, SW_SHOW);
  EXPECT_EQ(GetFocus(), edit);
  DestroyWindow(dialog);
  DestroyWindow(main);
}

TEST(Activation, ACaptionlessPopupShownPastAnEdgeComesInsideTheWorkArea) {
  // This setting outlasts the test, so it is put back on the last line. The checks between are
  // EXPECTs because a failing ASSERT would return before that.
  win::SetWorkArea(RECT{0, 0, 800, 600});
  Recorder recorder;
  struct Case {
    DWORD style;
    RECT placed;
    RECT shown;
  };
  // The first popup sticks out 100 to the right and 50 below, so it moves by just that much and
  // keeps its size. The third is 900 wide in an area of 800: its left edge goes to 0 and 100
  // pixels stay outside. The one with a caption is not moved.
  const Case cases[] = {
      {WS_POPUP, {700, 550, 900, 650}, {600, 500, 800, 600}},
      {WS_POPUP, {-20, -30, 80, 70}, {0, 0, 100, 100}},
      {WS_POPUP, {100, 100, 1000, 200}, {0, 100, 900, 200}},  // wider than the area: its left edge shows
      {WS_POPUP | WS_CAPTION, {700, 550, 900, 650}, {700, 550, 900, 650}},
  };
  for (const Case& c : cases) {
    HWND popup = MakeWindow(&recorder, c.style, nullptr, 0, c.placed);
    RECT r{};
    GetWindowRect(popup, &r);
    EXPECT_EQ(r.left, c.placed.left) << "a hidden window stays where it is placed";
    ShowWindow(popup, SW_SHOWNA);
    GetWindowRect(popup, &r);
    // RECT has no comparison of its own; vectors can be compared and are printed in full on a
    // failure.
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
              (std::vector<LONG>{c.shown.left, c.shown.top, c.shown.right, c.shown.bottom}));
    DestroyWindow(popup);
  }
  win::SetWorkArea(RECT{});
}

TEST(Activation, AWindowOfABlockedThreadLosesActivationWithoutHoldingUpTheOneThatTakesIt) {
  Recorder theirs, ours;
  // Both events are manual-reset and start unset, so a SetEvent that comes before the wait is not
  // lost.
  HANDLE shown = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> told_inactive{false}, waited_out{false};
  std::thread blocked([&] {
    HWND window = MakeWindow(&theirs, kShownPopup);
    SetEvent(shown);
    // Not reading its queue meanwhile: a message sent to it would wait.
    waited_out = WaitForSingleObject(go, 10000) == WAIT_TIMEOUT;
    // The first WM_ACTIVATE came when the window was created and active, so the second is the loss
    // of activation, handled once this thread reads its messages again.
    told_inactive = PumpUntil([&] { return theirs.Count(WM_ACTIVATE) >= 2; });
    DestroyWindow(window);
  });
  WaitForSingleObject(shown, INFINITE);
  // If the change did wait for the other thread, this call would return only after that thread's
  // 10 seconds ran out, and waited_out would record it instead of the test hanging.
  HWND window = MakeWindow(&ours, kShownPopup);  // returns while the other thread waits
  EXPECT_EQ(GetActiveWindow(), window);
  SetEvent(go);
  // The thread writes the flags and uses the recorder and the events by reference, so it must have
  // ended before the flags are checked and the handles closed.
  blocked.join();
  EXPECT_FALSE(waited_out) << "the change waited for the blocked thread";
  EXPECT_TRUE(told_inactive) << "the other thread's window never heard it lost activation";
  DestroyWindow(window);
  CloseHandle(shown);
  CloseHandle(go);
}

}  // namespace
