// Dialogs from our resource files: controls at the pixel rectangles their
// dialog units give, modal runs ended by the default button, Enter and Esc,
// the focus given back on activation, modeless dialogs that delete
// themselves, message boxes as dialogs, and files that break the rules
// refused with the line that broke them.
#include <gtest/gtest.h>

#include <string>

#include "afx_fixture.h"

namespace {

using afx_test::Pump;

// Resource files are UTF-8; the program's literals are GBK.
std::string_view Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Controls 1 and 2 carry the values of IDOK and IDCANCEL, which is how the tests below find them.
// Tab order is the order of the lines here, and the Static stays out of it because it has no
// WS_TABSTOP. Changing a rectangle or an order here means changing the expectations that repeat
// it.
constexpr char8_t kDialogs[] = u8R"(# the exit request dialog
dialog 3002 0 0 186 89 "游戏退出"
  style WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
  font 9 "宋体"
  control -1 Static "游戏还没结束，强退操作将扣除大量积分。" 14 10 158 28 SS_LEFT
  control 3008 Edit "" 13 41 161 27 ES_MULTILINE|WS_BORDER|WS_TABSTOP
  control 3009 Button "请求退出" 12 72 37 14 WS_TABSTOP
  control 1 Button "强行退出" 68 72 37 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  control 2 Button "继续游戏" 119 72 37 14 WS_TABSTOP
end
)";

constexpr UINT kAct = WM_APP + 40;

// A dialog that, once its loop runs, does what the test asks by posting
// itself kAct.
class CScriptedDialog : public CDialog {
 public:
  enum class Act { kClickDefault, kEnter, kEscape, kClose };
  explicit CScriptedDialog(Act act) : CDialog(3002), act_(act) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Posted, not sent: OnInitDialog runs before the modal loop starts taking messages, so kAct
    // waits in the queue until the loop can handle the input that OnAct produces.
    PostMessage(kAct);
    // TRUE leaves the initial focus to the dialog, which gives it to the first tab stop, the edit
    // 3008. The kEnter case depends on that.
    return TRUE;
  }
  LRESULT OnAct(WPARAM, LPARAM) {
    switch (act_) {
      case Act::kClickDefault: afx_test::Click(::GetDlgItem(m_hWnd, IDOK)); break;
      case Act::kEnter: afx_test::Press(VK_RETURN); break;
      case Act::kEscape: afx_test::Press(VK_ESCAPE); break;
      case Act::kClose: PostMessage(WM_CLOSE); break;
    }
    return 0;
  }
  DECLARE_MESSAGE_MAP()

 private:
  Act act_;
};

BEGIN_MESSAGE_MAP(CScriptedDialog, CDialog)
  ON_MESSAGE(kAct, OnAct)
END_MESSAGE_MAP()

class Dialogs : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without template
    // 3002.
    ASSERT_TRUE(afx::LoadResourceText(Utf8(kDialogs), "test.rsrc"));
  }
};

TEST_F(Dialogs, ModalRunsEndWithTheAnswerOfTheKeyOrButton) {
  struct Case {
    CScriptedDialog::Act act;
    INT_PTR want;
  } cases[] = {{CScriptedDialog::Act::kClickDefault, IDOK},
               {CScriptedDialog::Act::kEnter, IDOK},  // the focus is on the edit, which does not want Enter
               {CScriptedDialog::Act::kEscape, IDCANCEL},
               {CScriptedDialog::Act::kClose, IDCANCEL}};
  for (const Case& c : cases) {
    CScriptedDialog dialog(c.act);
    EXPECT_EQ(dialog.DoModal(), c.want) << int(c.act);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
  }
}

TEST_F(Dialogs, TheOwnerIsDisabledOnlyWhileTheModalDialogRuns) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  // Reads the owner's state from inside DoModal, before the base class posts the act that ends the
  // run. The flag starts as TRUE so that the test also fails if OnInitDialog is never called.
  struct CProbe : CScriptedDialog {
    using CScriptedDialog::CScriptedDialog;
    BOOL OnInitDialog() override {
      owner_enabled = ::IsWindowEnabled(m_pParentWnd->m_hWnd);
      return CScriptedDialog::OnInitDialog();
    }
    BOOL owner_enabled = TRUE;
  } dialog(CScriptedDialog::Act::kEscape);
  // Has to be set before DoModal, because the probe's OnInitDialog goes through this pointer.
  dialog.m_pParentWnd = &owner;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(dialog.owner_enabled);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

TEST_F(Dialogs, ControlsSitAtTheRectanglesTheirDialogUnitsGive) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create(3002));
  HFONT font = DialogFont(dialog.m_hWnd);
  ASSERT_NE(font, nullptr);
  SIZE base = afx::DialogBaseUnits(font);
  // With base units of zero every expected rectangle would collapse to nothing, so the font's
  // measurements are checked before they are used.
  ASSERT_GT(base.cx, 2);
  ASSERT_GT(base.cy, 8);
  auto expect_at = [&](int id, int x, int y, int cx, int cy) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, id), &r);
    dialog.ScreenToClient(&r);
    // Position and size are rounded separately, then added. If base.cx were 6, x 13 would give
    // 19.5, rounded to 20, and width 161 would give 241.5, rounded to 242, so the right edge is
    // 262; scaling 13 + 161 in one step would give 261.
    RECT want{MulDiv(x, base.cx, 4), MulDiv(y, base.cy, 8), 0, 0};
    want.right = want.left + MulDiv(cx, base.cx, 4);
    want.bottom = want.top + MulDiv(cy, base.cy, 8);
    EXPECT_TRUE(EqualRect(&r, &want)) << id << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  };
  expect_at(3008, 13, 41, 161, 27);
  expect_at(3009, 12, 72, 37, 14);
  expect_at(IDOK, 68, 72, 37, 14);
  RECT whole{};
  dialog.GetClientRect(&whole);
  // The template's 186 by 89 units measure the client area; caption and frame come on top of them.
  EXPECT_EQ(whole.right, MulDiv(186, base.cx, 4));
  EXPECT_EQ(whole.bottom, MulDiv(89, base.cy, 8));
  // The id is in the low word only; the high word carries the DC_HASDEFID flag.
  EXPECT_EQ(LOWORD(uintptr_t(dialog.GetDefID())), IDOK);
  dialog.DestroyWindow();
}

TEST_F(Dialogs, TabWalksTheTabStopsInOrderAndWraps) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create(3002));
  dialog.ShowWindow(SW_SHOW);
  ::SetFocus(::GetDlgItem(dialog.m_hWnd, 3008));
  // Four presses for four tab stops: starting from 3008, the last press has to wrap round to it.
  int seen[4];
  for (int& id : seen) {
    afx_test::Press(VK_TAB);
    Pump();
    id = ::GetDlgCtrlID(::GetFocus());
  }
  EXPECT_EQ(seen[0], 3009);
  EXPECT_EQ(seen[1], IDOK);
  EXPECT_EQ(seen[2], IDCANCEL);
  EXPECT_EQ(seen[3], 3008);
  dialog.DestroyWindow();
}

// The control that had the focus gets it back when the dialog is active
// again, as in a frame.
TEST_F(Dialogs, ADialogOrAFrameActiveAgainGivesTheFocusBackToItsControl) {
  CDialog dialog;
  ASSERT_TRUE(dialog.Create(3002));
  dialog.ShowWindow(SW_SHOW);
  CFrameWnd* frame = new CFrameWnd;  // deletes itself
  ASSERT_TRUE(frame->CreateEx(0, nullptr, "frame", WS_POPUP, 300, 0, 200, 100, nullptr, nullptr));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), frame, 5));
  frame->ShowWindow(SW_SHOW);
  ::SetFocus(::GetDlgItem(dialog.m_hWnd, IDCANCEL));
  edit.SetFocus();
  // Focusing the edit activates its top-level frame, so the dialog is now inactive and the next
  // call is a real reactivation.
  ASSERT_EQ(::GetActiveWindow(), frame->m_hWnd);
  dialog.SetActiveWindow();
  EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), IDCANCEL);
  frame->SetActiveWindow();
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  frame->DestroyWindow();
  dialog.DestroyWindow();
}

int g_modeless_deleted = 0;

TEST_F(Dialogs, AModelessDialogLivesUntilDestroyedThenDeletesItself) {
  struct CModeless : CDialog {
    ~CModeless() override { ++g_modeless_deleted; }
    // The base class would call EndDialog, which hides a modeless dialog without destroying it, so
    // PostNcDestroy would not run.
    void OnCancel() override { DestroyWindow(); }
    // PostNcDestroy is the last call the window makes on its object, so the object can go here. It
    // must therefore come from new.
    void PostNcDestroy() override { delete this; }
  };
  auto* dialog = new CModeless;
  ASSERT_TRUE(dialog->Create(3002));
  // Kept apart from the object, which no longer exists when the handle is checked at the end.
  HWND hwnd = dialog->m_hWnd;
  dialog->ShowWindow(SW_SHOW);
  afx_test::Click(::GetDlgItem(hwnd, 3009));  // a button without a handler: nothing happens
  Pump();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(g_modeless_deleted, 0);
  afx_test::Click(::GetDlgItem(hwnd, IDCANCEL));
  Pump();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(g_modeless_deleted, 1);
}

// A timer callback takes no argument of the caller's, so the key travels through this global; 0
// asks for the click instead.
UINT g_box_key = 0;

// Runs inside the box's modal loop: a key, or a click on the No button.
void CALLBACK AnswerTheBox(HWND, UINT, UINT_PTR id, DWORD) {
  // The timer would otherwise repeat and answer the boxes of later cases too. With no window
  // given, the id passed in is the one to kill.
  KillTimer(nullptr, id);
  if (g_box_key) {
    afx_test::Press(g_box_key);
  } else {
    afx_test::Click(GetDlgItem(GetActiveWindow(), IDNO));
  }
}

TEST_F(Dialogs, MessageBoxesAreDialogsAnsweredByTheirButtonsAndKeys) {
  afx::UseDialogMessageBoxes();
  struct Case {
    UINT type;
    UINT key;  // 0: click the second button
    int want;
  } cases[] = {{MB_OK | MB_ICONINFORMATION, VK_RETURN, IDOK},
               {MB_OK, VK_ESCAPE, IDOK},
               {MB_OKCANCEL | MB_ICONQUESTION, VK_ESCAPE, IDCANCEL},
               {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
               {MB_YESNO, 0, IDNO},
               {MB_YESNOCANCEL | MB_ICONERROR, VK_ESCAPE, IDCANCEL}};
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  for (const Case& c : cases) {
    g_box_key = c.key;
    // Set before the call because MessageBox blocks; the box's own loop dispatches the timer.
    SetTimer(nullptr, 0, 1, &AnswerTheBox);
    EXPECT_EQ(MessageBox(host.m_hWnd, "该程序必须从游戏大厅中启动,是否启动游戏大厅？", "提示", c.type), c.want)
        << c.type;
  }
  // Clears the presenter so that this test's setup does not carry over into later ones.
  win::SetMessageBoxPresenter({});
}

TEST(ResourceFile, BrokenFilesAreRefusedWithTheLineThatBrokeThem) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"dialog 1 0 0 10 10\n", "t:1: dialog without end"},
      {"dialog 1 0 0 10 10\n  control 1 Button \"x\" 0 0 5\nend\n", "t:2: wrong number of words"},
      {"dialog 1 0 0 10 10\n  control 1 Nope \"x\" 0 0 5 5\nend\n", "t:2: unknown control class"},
      {"dialog 1 0 0 10 10\n  control 1 Button \"x\" 0 0 5 5 WS_BOGUS\nend\n", "t:2: unknown style name"},
      {"dialog 70000 0 0 10 10\nend\n", "t:1: number out of range"},
      {"string 5 \"open\n", "t:1: unterminated text"},
      {"string 5 \"bad \\q\"\n", "t:1: unknown escape in a text"},
      {"menu 3\n popup \"a\"\n  item 4 \"b\" bold\n end\nend\n", "t:3: unknown menu item option"},
      {"menu 3\n popup \"a\"\n  item 4 \"b\"\n", "t:3: menu without end"},
      {"frobnicate 3\n", "t:1: unknown statement"},
  };
  for (const Case& c : cases) {
    afx::ResourceSet set;
    std::string error;
    EXPECT_FALSE(afx::ParseResourceText(c.text, "t", "", set, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    // Nothing may remain from a refused file, even when earlier lines were good, as with the popup
    // and item ahead of the missing end.
    EXPECT_TRUE(set.dialogs.empty() && set.menus.empty() && set.strings.empty());
  }
  std::string deep = "menu 1\n";
  for (int i = 0; i < 20; ++i) deep += "popup \"p\"\n";
  afx::ResourceSet set;
  std::string error;
  EXPECT_FALSE(afx::ParseResourceText(deep, "t", "", set, &error));
  EXPECT_EQ(error, "t:9: menus nested too deep");
}

TEST(ResourceFile, MenusStringsAndImagesAreRead) {
  afx::ResourceSet set;
  std::string error;
  ASSERT_TRUE(afx::ParseResourceText(
      Utf8(u8"menu 130\n popup \"playerlist\"\n  item 1900 \"hello\"\n  separator\n  item 1906 \"允许看牌\" checked grayed\n end\nend\n"
      u8"string 7 \"a\\tb\\r\\n\\\"c\\\"\"\nbitmap 162 \"portrait.png\"\n"),
      "t", "/res", set, &error))
      << error;
  const afx::MenuTemplate& menu = set.menus.at(130);
  ASSERT_EQ(menu.items.size(), 1u);
  // The separator counts as an item, which puts item 1906 at index 2.
  ASSERT_EQ(menu.items[0].children.size(), 3u);
  // The file text is UTF-8 and this literal is GBK, so equality also shows that the parser
  // converted it.
  EXPECT_EQ(menu.items[0].children[2].text, "允许看牌");
  EXPECT_EQ(menu.items[0].children[2].flags, MF_CHECKED | MF_GRAYED);
  EXPECT_EQ(menu.items[0].children[1].flags, MF_SEPARATOR);
  EXPECT_EQ(set.strings.at(7), "a\tb\r\n\"c\"");
  // The directory passed to the parser is put in front of the image's file name.
  EXPECT_EQ(set.bitmaps.at(162), "/res/portrait.png");
}

}  // namespace
