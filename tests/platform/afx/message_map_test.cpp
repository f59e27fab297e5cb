// Message maps and CWnd dispatch: rows of the class and its bases, default
// handling, reflection to the control, temporary objects for foreign
// windows, and self-deletion after the window goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_fixture.h"

namespace {

using afx_test::Pump;

// Handlers of several classes write to this one log, so the tests can compare the order of calls
// across objects.
std::vector<std::string> g_log;

class CBaseWnd : public CWnd {
 public:
  // Returns 7 where the derived handler returns 9, so the result of SendMessage alone tells which
  // row was used.
  LRESULT OnPing(WPARAM w, LPARAM) {
    g_log.push_back("base ping " + std::to_string(w));
    return 7;
  }
  void OnBaseCommand() { g_log.push_back("base command"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
  ON_MESSAGE(WM_APP + 1, OnPing)
  ON_MESSAGE(WM_APP + 2, OnPing)
  ON_COMMAND(500, OnBaseCommand)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
 public:
  // Logged so that a test can see the deletion without touching the object.
  ~CDerivedWnd() override { g_log.push_back("deleted"); }
  LRESULT OnOwnPing(WPARAM, LPARAM) {
    g_log.push_back("derived ping");
    return 9;
  }
  void OnTimer(UINT_PTR id) {
    g_log.push_back("timer " + std::to_string(id));
    // The timer would otherwise keep firing and add more entries.
    KillTimer(id);
  }
  void OnSize(UINT type, int cx, int cy) {
    CBaseWnd::OnSize(type, cx, cy);
    g_log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
  }
  void OnRange(UINT id) { g_log.push_back("range " + std::to_string(id)); }
  void OnClicked() { g_log.push_back("parent clicked"); }
  // Called once the window is gone. The object must therefore come from new, and no pointer to it
  // may be used after its window is destroyed.
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};

// Rows here are tried before those of CBaseWnd. WM_APP + 1 stands in both maps and goes to
// OnOwnPing, while WM_APP + 2 is found only in the base. The command range includes both its ends,
// 600 and 610.
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
  ON_MESSAGE(WM_APP + 1, OnOwnPing)
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_COMMAND_RANGE(600, 610, OnRange)
  ON_BN_CLICKED(42, OnClicked)
END_MESSAGE_MAP()

class CReflectingButton : public CButton {
 public:
  void OnReflectedClick() { g_log.push_back("button saw its click"); }
  DECLARE_MESSAGE_MAP()
};

// The parent receives the button's notification and offers it back to the button first. This form
// of handler returns nothing and doesn't stop the notification, so the parent's own row for id 42
// runs afterwards.
BEGIN_MESSAGE_MAP(CReflectingButton, CButton)
  ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

class MessageMap : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    g_log.clear();
    // Not deleted by the fixture: the object deletes itself when its window goes.
    window = new CDerivedWnd;
    ASSERT_TRUE(window->CreateEx(0, nullptr, "test", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr));
    hwnd = window->m_hWnd;
    Pump();
    // Creating and showing the window logs entries of its own, such as its size, which the tests
    // don't want.
    g_log.clear();
  }
  void TearDown() override {
    // The handle is kept apart from the object because a test may have destroyed both already;
    // then window dangles, but hwnd can still be asked about.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    Screen::TearDown();
  }
  CDerivedWnd* window = nullptr;
  HWND hwnd = nullptr;
};

TEST_F(MessageMap, TheMostDerivedRowWinsAndBaseRowsStillServe) {
  EXPECT_EQ(SendMessage(hwnd, WM_APP + 1, 0, 0), 9);
  EXPECT_EQ(SendMessage(hwnd, WM_APP + 2, 3, 0), 7);
  EXPECT_EQ(SendMessage(hwnd, WM_APP + 3, 0, 0), 0);  // no row: the default procedure
  SendMessage(hwnd, WM_COMMAND, 500, 0);
  SendMessage(hwnd, WM_COMMAND, 605, 0);
  // One past the end of the range, so it leaves no entry in the log.
  SendMessage(hwnd, WM_COMMAND, 611, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"derived ping", "base ping 3", "base command", "range 605"}));
}

TEST_F(MessageMap, HandlersThatCallTheBaseStillGetTheDefaultWork) {
  // OnSize calls CWnd::OnSize, which runs DefWindowProc; the size lands.
  window->MoveWindow(50, 50, 120, 80);
  RECT r{};
  window->GetClientRect(&r);
  EXPECT_EQ(r.right, 120);
  EXPECT_EQ(g_log.back(), "size 120x80");
}

TEST_F(MessageMap, TimersArriveAsOnTimer) {
  // The timer runs from the message queue, so the loop below waits in GetMessage and dispatches
  // until OnTimer has written to the log.
  window->SetTimer(77, 1);
  MSG msg;
  while (g_log.empty() && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  EXPECT_EQ(g_log, std::vector<std::string>{"timer 77"});
}

TEST_F(MessageMap, ObjectsAreFoundFromTheirHandlesAndForeignWindowsGetTemporaries) {
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), window);
  EXPECT_EQ(CWnd::FromHandle(hwnd), window);
  afx::RegisterStandardControls();
  // Made directly through the window API with no CWnd attached, so the permanent map doesn't know
  // it.
  HWND plain = CreateWindowEx(0, "Static", "x", WS_CHILD, 0, 0, 5, 5, hwnd, nullptr, nullptr, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(plain), nullptr);
  CWnd* temporary = CWnd::FromHandle(plain);
  ASSERT_NE(temporary, nullptr);
  EXPECT_EQ(temporary->m_hWnd, plain);
  // Asking again gives the same temporary object as long as the map isn't cleared. After
  // DeleteTempMap the pointer must not be used.
  EXPECT_EQ(CWnd::FromHandle(plain), temporary);
  CWnd::DeleteTempMap();
  EXPECT_TRUE(IsWindow(plain));  // a temporary never destroys its window
}

TEST_F(MessageMap, AControlHearsItsOwnClickBeforeTheParentDoes) {
  // A local object, so it and its window are gone before TearDown destroys the parent.
  CReflectingButton button;
  ASSERT_TRUE(button.Create("按钮", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 40), window, 42));
  afx_test::Click(button.m_hWnd);
  Pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"button saw its click", "parent clicked"}));
}

TEST_F(MessageMap, DestroyingTheWindowDeletesAnObjectThatOwnsItself) {
  // Destruction ends in PostNcDestroy, which deletes the object, so from here on only hwnd may be
  // used.
  window->DestroyWindow();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(g_log, std::vector<std::string>{"deleted"});
}

TEST_F(MessageMap, DeletingTheObjectDestroysItsWindow) {
  // Kept outside the block, since the handle is examined after the object has gone.
  HWND child_hwnd;
  {
    // A plain CWnd doesn't delete itself; here the end of the block runs its destructor, which
    // destroys the window it still has.
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 10, 10), window, 3));
    child_hwnd = child.m_hWnd;
  }
  EXPECT_FALSE(IsWindow(child_hwnd));
  EXPECT_TRUE(IsWindow(hwnd));
}

}  // namespace
