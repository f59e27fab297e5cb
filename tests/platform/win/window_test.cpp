/*
 * Checks how the window layer treats classes, creation, destruction, geometry, z-order, titles and
 * subclassing. Most cases hand a Recorder to MakeWindow, act on the window from the test's own
 * thread, then compare the recorded messages and the state the window reports. The list in
 * recorder.seen is read and cleared under recorder.mutex, and a case clears it first where
 * creation messages would spoil its counts. A registered class and the work area outlast a single
 * window, so the cases that set them undo that at their end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/rect.h"
#include "recorder.h"

namespace {

using wintest::MakeWindow;
using wintest::Recorder;

TEST(WindowClasses, RegisterOnceAndUnregisterOnlyWithoutWindows) {
  WNDCLASS wc;
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Ozl Socket Window";
  ATOM atom = RegisterClass(&wc);
  ASSERT_NE(atom, 0);
  // The failed call returns 0, and its reason is read at once, before another call can replace the
  // last error.
  EXPECT_EQ(RegisterClass(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  WNDCLASS info;
  EXPECT_TRUE(GetClassInfo(nullptr, "ozl socket window", &info));  // case-insensitive
  // The atom stands in for the class name here. The window is made to keep the class in use, so
  // that the UnregisterClass below is refused.
  HWND window = CreateWindowEx(0, MAKEINTATOM(atom), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  char name[64];
  // The returned length leaves out the terminator: 17 for this name, in the spelling it was
  // registered with.
  EXPECT_EQ(GetClassName(window, name, sizeof name), int(std::strlen("Ozl Socket Window")));
  EXPECT_FALSE(UnregisterClass("Ozl Socket Window", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClass("Ozl Socket Window", nullptr));
  // With the class gone its name no longer resolves, which shows that the unregistering took
  // effect.
  EXPECT_EQ(CreateWindowEx(0, "Ozl Socket Window", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST(Windows, CreationMessagesAndUserData) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder, WS_POPUP, nullptr, 0, RECT{10, 20, 110, 70});
  ASSERT_NE(window, nullptr);
  auto messages = recorder.Messages();
  // An assertion, because the four indexed reads below need that many entries.
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(messages[0], WM_NCCREATE);
  EXPECT_EQ(messages[1], WM_CREATE);
  EXPECT_EQ(messages[2], WM_SIZE);
  EXPECT_EQ(messages[3], WM_MOVE);
  {
    std::lock_guard<std::mutex> lock(recorder.mutex);
    // WM_SIZE carries the width 110 - 10 = 100 and the height 70 - 20 = 50. WM_MOVE carries the
    // left and top, 10 and 20.
    EXPECT_EQ(recorder.seen[2].lparam, MAKELPARAM(100, 50));
    EXPECT_EQ(recorder.seen[3].lparam, MAKELPARAM(10, 20));
  }
  EXPECT_EQ(GetWindowLongPtr(window, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&recorder));
  // The call returns the previous value, so 0 shows that the extra bytes start out zeroed.
  EXPECT_EQ(SetWindowLongPtr(window, 8, 1234), 0);  // class extra bytes
  EXPECT_EQ(GetWindowLongPtr(window, 8), 1234);
  // Offset 64 is beyond the class's extra bytes. A stored value may also be 0, so only the last
  // error tells the failure apart.
  EXPECT_EQ(GetWindowLongPtr(window, 64), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(window, &pid), GetCurrentThreadId());
  DestroyWindow(window);
}

// An answer of -1 to WM_CREATE cancels the creation. The half-made window still gets its
// WM_NCDESTROY, so a window procedure can release there what it set up at WM_NCCREATE.
TEST(Windows, CreateFailsWhenWmCreateSaysSo) {
  Recorder recorder;
  recorder.handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
    if (m != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  EXPECT_EQ(MakeWindow(&recorder), nullptr);
  EXPECT_EQ(recorder.Count(WM_NCDESTROY), 1u);
}

TEST(Windows, DestroyOrderIsParentThenChildrenForDestroyAndTheReverseForNcDestroy) {
  Recorder recorder;
  HWND parent = MakeWindow(&recorder, WS_POPUP);
  HWND child = MakeWindow(&recorder, WS_CHILD, parent, 5);
  HWND grandchild = MakeWindow(&recorder, WS_CHILD, child, 6);
  // For a pop-up the parent argument names an owner: the window is not a child of it, yet goes
  // when it goes.
  HWND owned = MakeWindow(&recorder, WS_POPUP, parent);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetParent(owned), parent);  // a pop-up's owner
  EXPECT_EQ(GetDlgItem(parent, 5), child);
  EXPECT_EQ(GetDlgCtrlID(grandchild), 6);
  EXPECT_TRUE(IsChild(parent, grandchild));
  {
    std::lock_guard<std::mutex> lock(recorder.mutex);
    recorder.seen.clear();
  }
  ASSERT_TRUE(DestroyWindow(parent));
  std::vector<std::pair<HWND, UINT>> order;
  {
    std::lock_guard<std::mutex> lock(recorder.mutex);
    for (auto& s : recorder.seen) {
      if (s.message == WM_DESTROY || s.message == WM_NCDESTROY) order.emplace_back(s.hwnd, s.message);
    }
  }
  // The owned pop-up is finished completely before its owner starts. Then WM_DESTROY goes down the
  // tree, parent to grandchild, and WM_NCDESTROY comes back up, so a window's children are gone by
  // the time it gets its last message.
  std::vector<std::pair<HWND, UINT>> expected = {
      {owned, WM_DESTROY},     {owned, WM_NCDESTROY},     {parent, WM_DESTROY},
      {child, WM_DESTROY},     {grandchild, WM_DESTROY},  {grandchild, WM_NCDESTROY},
      {child, WM_NCDESTROY},   {parent, WM_NCDESTROY}};
  EXPECT_EQ(order, expected);
  for (HWND w : {parent, child, grandchild, owned}) EXPECT_FALSE(IsWindow(w));
}

TEST(Windows, OnlyTheOwnerThreadMayDestroy) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  // Starts as TRUE so that the FALSE expected below can only come from the call. The join makes
  // the plain variable readable here without a lock.
  BOOL result = TRUE;
  std::thread([&] { result = DestroyWindow(window); }).join();
  EXPECT_FALSE(result);
  EXPECT_TRUE(IsWindow(window));
  DestroyWindow(window);
}

TEST(Windows, ThreadEndTakesItsWindowsAlong) {
  Recorder recorder;
  HWND window = nullptr;
  // The window belongs to the short-lived thread. Once join returns, that thread's end has already
  // destroyed it, and the handle kept here is stale. The recorder is declared outside the thread
  // so that it outlives the window.
  std::thread([&] { window = MakeWindow(&recorder); }).join();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(PostMessage(window, WM_USER, 0, 0));
}

TEST(Geometry, MoveSendsSizeAndMoveOnlyForWhatChanged) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder, WS_POPUP, nullptr, 0, RECT{0, 0, 100, 100});
  {
    std::lock_guard<std::mutex> lock(recorder.mutex);
    recorder.seen.clear();
  }
  ASSERT_TRUE(MoveWindow(window, 5, 6, 100, 100, FALSE));
  EXPECT_EQ(recorder.Count(WM_MOVE), 1u);
  EXPECT_EQ(recorder.Count(WM_SIZE), 0u);
  // SWP_NOMOVE makes the 0, 0 position count for nothing: the window stays at 5, 6 and only its
  // size changes.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 30, 40, SWP_NOMOVE | SWP_NOZORDER));
  EXPECT_EQ(recorder.Count(WM_SIZE), 1u);
  // Both calls send this pair, whichever of position and size changed, hence two of each.
  EXPECT_EQ(recorder.Count(WM_WINDOWPOSCHANGING), 2u);
  EXPECT_EQ(recorder.Count(WM_WINDOWPOSCHANGED), 2u);
  RECT rect;
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 5);
  EXPECT_EQ(rect.top, 6);
  // The kept position plus the new size: 5 + 30 = 35, and 6 + 40 = 46 for the bottom.
  EXPECT_EQ(rect.right, 35);
  EXPECT_EQ(rect.bottom, 46);
  // Client coordinates start at 0, 0, so right and bottom are the width and height themselves.
  GetClientRect(window, &rect);
  EXPECT_EQ(rect.right, 30);
  EXPECT_EQ(rect.bottom, 40);
  DestroyWindow(window);
}

TEST(Geometry, ChildRectanglesAreInParentCoordinatesAndMapToTheScreen) {
  Recorder recorder;
  HWND parent = MakeWindow(&recorder, WS_POPUP, nullptr, 0, RECT{100, 200, 500, 600});
  HWND child = MakeWindow(&recorder, WS_CHILD, parent, 1, RECT{10, 20, 60, 70});
  RECT rect;
  GetWindowRect(child, &rect);
  // The child's 10, 20 is relative to the parent at 100, 200, which gives 110, 220 on the screen.
  EXPECT_EQ(rect.left, 110);
  EXPECT_EQ(rect.top, 220);
  POINT point{1, 2};
  ClientToScreen(child, &point);
  // The point 1, 2 in the child becomes 110 + 1 and 220 + 2. Seen from the parent, it is then 111
  // - 100 = 11 and 222 - 200 = 22.
  EXPECT_EQ(point.x, 111);
  EXPECT_EQ(point.y, 222);
  ScreenToClient(parent, &point);
  EXPECT_EQ(point.x, 11);
  EXPECT_EQ(point.y, 22);
  DestroyWindow(parent);
}

TEST(Geometry, VisibilityFollowsShowWindowAndTheParent) {
  Recorder recorder;
  HWND parent = MakeWindow(&recorder, WS_POPUP);
  HWND child = MakeWindow(&recorder, WS_CHILD | WS_VISIBLE, parent, 1);
  EXPECT_FALSE(IsWindowVisible(child));  // the parent is hidden
  // ShowWindow returns whether the window was visible before the call, not whether it succeeded,
  // so the first show gives FALSE.
  EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(parent));
  EXPECT_TRUE(IsWindowVisible(child));
  // Parent and child share one recorder, so this counts the messages of both.
  EXPECT_EQ(recorder.Count(WM_SHOWWINDOW), 2u);
  EXPECT_TRUE(ShowWindow(parent, SW_SHOW));  // no change, no message
  EXPECT_EQ(recorder.Count(WM_SHOWWINDOW), 2u);
  EXPECT_TRUE(ShowWindow(parent, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(child));
  ShowWindow(parent, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(parent));
  DestroyWindow(parent);
}

TEST(Geometry, ChildrenKeepZOrder) {
  Recorder recorder;
  HWND parent = MakeWindow(&recorder, WS_POPUP);
  HWND first = MakeWindow(&recorder, WS_CHILD, parent, 1);
  HWND second = MakeWindow(&recorder, WS_CHILD, parent, 2);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), first);  // new children go to the bottom
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
  // The two flags keep position and size, which leaves the z-order as the only change.
  SetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), second);
  EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), first);
  DestroyWindow(parent);
}

// Maximised, a top-level window fills the work area and hears it once;
// restored, it is back where it stood, also after it was minimised from
// maximised and restored to maximised; the window manager's maximising and
// moving leave that place alone, its restoring sets it.
TEST(Geometry, RestoredAWindowIsBackWhereItStoodBeforeItWasMaximised) {
  const RECT work{0, 30, 800, 600}, normal{10, 40, 310, 240};
  win::SetWorkArea(work);
  Recorder recorder;
  HWND window = MakeWindow(&recorder, WS_OVERLAPPEDWINDOW, nullptr, 0, normal);
  {
    std::lock_guard<std::mutex> lock(recorder.mutex);
    recorder.seen.clear();  // the WM_SIZE of its making
  }
  // Counts the WM_SIZE messages of one kind; the comparison adds 1 or 0 for each recorded message.
  const auto sizes = [&](WPARAM kind) {
    std::lock_guard<std::mutex> lock(recorder.mutex);
    size_t n = 0;
    for (const auto& seen : recorder.seen) n += seen.message == WM_SIZE && seen.wparam == kind;
    return n;
  };
  const auto at = [&](const RECT& expected) {
    RECT r{};
    GetWindowRect(window, &r);
    return EqualRect(&r, &expected) != FALSE;
  };
  ShowWindow(window, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_TRUE(at(work));
  EXPECT_EQ(sizes(SIZE_MAXIMIZED), 1u);
  ShowWindow(window, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(window));
  EXPECT_TRUE(at(normal));
  EXPECT_EQ(sizes(SIZE_RESTORED), 1u);

  // Minimised from maximised, restored it is maximised again.
  ShowWindow(window, SW_SHOWMAXIMIZED);
  ShowWindow(window, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(window));
  ShowWindow(window, SW_RESTORE);
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_TRUE(at(work));
  // The normal place has survived a second maximising and a trip through the minimised state.
  ShowWindow(window, SW_SHOWNORMAL);
  EXPECT_TRUE(at(normal));

  // The window manager maximises it where it likes and restores it.
  const RECT managed{0, 50, 800, 600}, restored{20, 60, 420, 360};
  // The top of 50 differs from the work area's 30, so the check below proves that the given
  // rectangle is used and not the work area.
  win::TakeDesktopPlacement(window, SIZE_MAXIMIZED, managed);
  EXPECT_TRUE(IsZoomed(window));
  EXPECT_TRUE(at(managed));
  RECT kept = win::RestoredRect(window);
  EXPECT_TRUE(EqualRect(&normal, &kept));
  win::TakeDesktopPlacement(window, SIZE_RESTORED, restored);
  EXPECT_FALSE(IsZoomed(window));
  kept = win::RestoredRect(window);
  EXPECT_TRUE(EqualRect(&restored, &kept));
  EXPECT_TRUE(at(restored));
  DestroyWindow(window);
  // The work area was set outside the window, so destroying the window does not reset it; the
  // empty rectangle does.
  win::SetWorkArea(RECT{});
}

TEST(Geometry, TitleGoesThroughSetTextAndGetText) {
  Recorder recorder;
  // Made directly, since the case needs a title from the start; the recorder goes in as the
  // creation parameter.
  HWND window = CreateWindowEx(0, wintest::RecorderClass(), "牌桌", WS_POPUP, 0, 0, 0, 0, nullptr,
                               nullptr, nullptr, &recorder);
  char text[16];
  EXPECT_EQ(GetWindowText(window, text, sizeof text), 4);  // two GBK characters
  EXPECT_STREQ(text, "牌桌");
  EXPECT_TRUE(SetWindowText(window, "Qorv mahjong"));
  EXPECT_EQ(GetWindowTextLength(window), 12);
  // Room for 5 bytes holds 4 characters and the terminator.
  EXPECT_EQ(GetWindowText(window, text, 5), 4);  // cut to the buffer
  EXPECT_STREQ(text, "Qorv");
  EXPECT_EQ(FindWindow(wintest::RecorderClass(), "qorv MAHJONG"), window);
  // Only SetWindowText sends WM_SETTEXT; the title given at creation does not.
  EXPECT_EQ(recorder.Count(WM_SETTEXT), 1u);
  DestroyWindow(window);
}

TEST(Windows, SubclassingThroughGwlpWndproc) {
  Recorder recorder;
  HWND window = MakeWindow(&recorder);
  // Static because the hook must convert to a plain WNDPROC and so cannot capture. It must stay
  // valid until the window is destroyed, as the hook is still in place then.
  static WNDPROC original = nullptr;
  original = reinterpret_cast<WNDPROC>(GetWindowLongPtr(window, GWLP_WNDPROC));
  auto hook = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) return 77;
    return CallWindowProc(original, h, m, w, l);
  };
  SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+hook));
  // The hook answers this itself, without calling the original procedure.
  EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 77);
  EXPECT_EQ(SendMessage(window, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(recorder.Count(WM_GETTEXTLENGTH), 1u);  // passed on
  DestroyWindow(window);
}

}  // namespace
