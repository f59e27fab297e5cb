// Pop-up menus: loaded from a resource file, tracked with injected clicks
// and keys, placed by the alignment flags, and owner-drawn items measured
// and drawn by the menu object of their menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_fixture.h"

namespace {

using afx_test::Pump;

constexpr char8_t kMenus[] = u8R"(
menu 130
  popup "playerlist"
    item 1900 "hello"
    item 1901 "详细信息"
    separator
    item 1906 "允许看牌" checked
    item 1905 "呼叫玩家" grayed
  end
end
)";

std::vector<std::string> g_seen;

// A menu whose items it draws itself, as the owner-drawn menu class does.
class COwnMenu : public CMenu {
 public:
  void MeasureItem(LPMEASUREITEMSTRUCT item) override {
    g_seen.push_back("measure " + std::to_string(item->itemID));
    item->itemWidth = 120;
    item->itemHeight = 24;
  }
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    g_seen.push_back("draw " + std::to_string(item->itemID));
    HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(item->hDC, &item->rcItem, brush);
    DeleteObject(brush);
  }
};

constexpr UINT kAct = WM_APP + 9;

// Owns the menus; once its loop runs it clicks (or keys) the way the test asks.
class CMenuOwner : public CWnd {
 public:
  std::vector<POINT> clicks;
  std::vector<UINT> keys;
  int row = -1;  // a row of the open pop-up to click, when its rows are all alike
  int rows = 1;
  LRESULT OnAct(WPARAM, LPARAM) {
    if (row >= 0) {
      RECT r{};
      ::GetWindowRect(::FindWindow("#32768", nullptr), &r);
      int height = (r.bottom - r.top - 6) / rows;
      afx_test::ClickAt(POINT{r.left + 30, r.top + 3 + row * height + height / 2});
    }
    for (POINT p : clicks) afx_test::ClickAt(p);
    for (UINT k : keys) afx_test::Press(k);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuOwner, CWnd)
  ON_MESSAGE(kAct, OnAct)
END_MESSAGE_MAP()

class Menus : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    g_seen.clear();
    ASSERT_TRUE(afx::LoadResourceText(reinterpret_cast<const char*>(kMenus), "menus.rsrc"));
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
    owner.SetFocus();  // keys go to the window with the focus, and from there to its menu
  }
  void TearDown() override {
    owner.DestroyWindow();
    Screen::TearDown();
  }
  CMenuOwner owner;
};

TEST_F(Menus, ResourceMenusKeepTheirItemsAndStates) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(130));
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetMenuItemCount(), 5u);
  EXPECT_EQ(popup->GetMenuItemID(2), 0u);  // the separator
  EXPECT_EQ(popup->GetMenuState(1906, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(popup->GetMenuState(1905, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  CString text;
  popup->GetMenuString(1901, text, MF_BYCOMMAND);
  EXPECT_EQ(std::string(text), "详细信息");
}

TEST_F(Menus, AClickOnAnItemReturnsItsCommand) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 1900, "hello");
  menu.AppendMenu(MF_STRING, 1901, "详细信息");
  menu.AppendMenu(MF_STRING, 1902, "级别");
  owner.row = 1;
  owner.rows = 3;
  owner.PostMessage(kAct);
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, 100, 100, &owner), 1901);
}

TEST_F(Menus, GreyedItemsAndClicksElsewhereChooseNothing) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(130));
  owner.clicks = {POINT{500, 350}};  // outside the pop-up
  owner.PostMessage(kAct);
  EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 100, 100, &owner), 0);
  owner.clicks.clear();
  owner.keys = {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN};  // the grey item is skipped: wraps to hello
  owner.PostMessage(kAct);
  EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 100, 100, &owner), 1900);
  owner.keys = {VK_ESCAPE};
  owner.PostMessage(kAct);
  EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 100, 100, &owner), 0);
}

TEST_F(Menus, WithoutReturnCmdTheOwnerGetsTheCommand) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 77, "七十七");
  owner.keys = {VK_DOWN, VK_RETURN};
  owner.PostMessage(kAct);
  EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 50, 50, &owner));
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, owner.m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(LOWORD(msg.wParam), 77);
}

TEST_F(Menus, RightAlignedPopupsEndAtTheGivenPoint) {
  COwnMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_OWNERDRAW, 11, nullptr);
  menu.AppendMenu(MF_OWNERDRAW, 12, nullptr);
  // Right-aligned at x 400: the pop-up (120 wide plus borders) ends there;
  // its second row (24 high) is clicked.
  owner.clicks = {POINT{400 - 20, 100 + 3 + 24 + 12}};
  owner.PostMessage(kAct);
  UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTALIGN, 400, 100, &owner);
  EXPECT_EQ(chosen, 12u);
  ASSERT_GE(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[0], "measure 11");
  EXPECT_EQ(g_seen[1], "measure 12");
  EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), "draw 11"), g_seen.end());
  EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), "draw 12"), g_seen.end());
}

}  // namespace
