// The player-detail popup: a player's fields and rates, a watcher's
// watched name, the portrait or the missing-portrait icon, the links, one
// popup placed beside the player list, a new one once its window has gone,
// and a popup that cannot be made.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dialog_fixture.h"
#include "game/dialogs/dialogs.h"
#include "game/dialogs/player_detail_dlg.h"
#include "platform/core/le_bytes.h"
#include "support/message_log_window.h"

namespace {

using dialog_test::ItemText;

// The hall's stand-in: writes down the refreshes it is posted.
using CRecorder = testsupport::CMessageLogWnd<WM_PLAYER_DETAIL_REFRESH>;

// Answers the popup from public fields that a test can change at any time. The handles start null,
// and PlaySoundResource keeps the sound ids in call order, so a test can check both which sounds
// played and how many.
class FakeDetailSite : public IPlayerDetailSite {
 public:
  HWND GetMainWindow() override { return main; }
  HWND GetHallWindow() override { return hall; }
  HWND GetPlayerListPane() override { return list; }
  HWND GetTableViewWindow() override { return view; }
  // One chair has a name and the others give empty text, so a popup that asks for the wrong chair
  // shows an empty field and fails the test.
  CString GetPlayerNameByChair(int chair) override { return chair == 2 ? "对家老王" : ""; }
  CString GetPortraitDir() override { return portrait_dir; }
  void PlaySoundResource(UINT id) override { sounds.push_back(id); }

  HWND main = nullptr, hall = nullptr, list = nullptr, view = nullptr;
  CString portrait_dir;
  std::vector<UINT> sounds;
};

// Offsets of the record's counts that PlayerRecord reads only.
constexpr size_t kPortraitId = 72, kExperience = 108, kDisconnects = 112, kNetwork = 116;
// These are byte offsets, not word indexes. Each count takes four bytes, so wins, losses and draws
// fill bytes 120 to 131.
constexpr size_t kWins = 120, kLosses = 124, kDraws = 128, kFriend = 160;

// Stores the counts straight into the record's bytes in little-endian order. The other fields stay
// as a new PlayerRecord has them, which is enough for the rate tests.
PlayerRecord Record(uint32_t wins, uint32_t losses, uint32_t draws, uint32_t disconnects) {
  PlayerRecord r;
  StoreLe32(r.bytes().data() + kWins, wins);
  StoreLe32(r.bytes().data() + kLosses, losses);
  StoreLe32(r.bytes().data() + kDraws, draws);
  StoreLe32(r.bytes().data() + kDisconnects, disconnects);
  return r;
}

// ClientPixel tells colours apart with a tolerance of 8, so this one must stay well away from
// white and from kMissingIcon.
constexpr COLORREF kPortrait = RGB(200, 30, 30);

// Gives the popup real windows to work with: list and view are children of main, and hall is a
// separate window that records messages. The site hands out their handles, so SetUp must create
// the windows before it copies m_hWnd.
class PlayerDetail : public dialog_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    site.portrait_dir = CString((files.path() + "/portraits/").c_str());
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 738, nullptr, nullptr));
    ASSERT_TRUE(hall.CreateEx(0, nullptr, "hall", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    ASSERT_TRUE(list.CreateEx(0, nullptr, "list", WS_CHILD | WS_VISIBLE, 800, 200, 224, 300, main.m_hWnd, nullptr));
    ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_CHILD | WS_VISIBLE, 0, 30, 790, 700, main.m_hWnd, nullptr));
    site.main = main.m_hWnd;
    site.hall = hall.m_hWnd;
    site.list = list.m_hWnd;
    site.view = view.m_hWnd;
  }
  void TearDown() override {
    // The children go before main, because destroying a parent window destroys its children too.
    // The handle check skips a window that was never made, since gtest runs TearDown even after a
    // failed assertion in SetUp.
    for (CWnd* w : std::initializer_list<CWnd*>{&view, &list, &hall, &main}) {
      if (w->m_hWnd) w->DestroyWindow();
    }
    Screen::TearDown();
  }
  // The base record for the popup tests: 30 + 8 + 2 = 40 games with one disconnect, user id 42 and
  // portrait id 9. It is returned by value, so a test can alter its copy.
  static PlayerRecord Ming() {
    PlayerRecord r = Record(30, 8, 2, 1);
    r.SetUserId(42);
    r.SetName("小明");
    r.SetNickname("明明");
    r.SetSilver(12345);
    r.SetLevelTitle("雀圣");
    r.SetScore(-20);
    StoreLe32(r.bytes().data() + kPortraitId, 9);
    StoreLe32(r.bytes().data() + kExperience, 777);
    StoreLe32(r.bytes().data() + kNetwork, 3);
    StoreLe32(r.bytes().data() + kFriend, 1);
    return r;
  }
  // The pixel at a point of the popup's client area, as last drawn.
  static COLORREF ClientPixel(HWND popup, POINT at) {
    RECT window{};
    ::GetWindowRect(popup, &window);
    ::ClientToScreen(popup, &at);
    // Subtracting the window's corner turns the screen point into an offset inside the whole
    // window, frame included. The rectangle is one pixel wide and high, so a count of 1 means that
    // this pixel has the colour.
    const RECT r{at.x - window.left, at.y - window.top, at.x - window.left + 1, at.y - window.top + 1};
    for (COLORREF c : {kPortrait, dialog_test::kMissingIcon, RGB(255, 255, 255)}) {
      if (dialog_test::CountNear(popup, r, c, 8) == 1) return c;
    }
    // No known colour matched. CLR_INVALID equals none of the expected colours, so the comparison
    // in the test fails.
    return CLR_INVALID;
  }

  FakeDetailSite site;
  CWnd main, list, view;
  CRecorder hall;
};

TEST_F(PlayerDetail, ShowsThePlayersFields) {
  // The file name starts with Ming's portrait id, 9. It must exist before Show, or the popup falls
  // back to the missing-portrait icon.
  files.Write("portraits/9_0.bmp", SolidBmp(32, 32, kPortrait));
  CPlayerDetailPopup popup(site);
  ASSERT_TRUE(popup.Show(Ming()));
  HWND w = popup.GetWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(::IsWindowVisible(w));
  // The rates follow from Ming's 40 games: 1 / 40 is 2.50% and 30 / 40 is 75.00%. The watched name
  // is empty because this record is not a watcher's.
  const std::pair<int, std::string> shown[] = {
      {CPlayerDetailDlg::kNameEdit, "小明"},         {CPlayerDetailDlg::kNicknameEdit, "明明"},
      {CPlayerDetailDlg::kSilverEdit, "12345两"},    {CPlayerDetailDlg::kLevelEdit, "雀圣"},
      {CPlayerDetailDlg::kScoreEdit, "-20"},         {CPlayerDetailDlg::kExperienceEdit, "777"},
      {CPlayerDetailDlg::kDisconnectRateEdit, "2.50%"}, {CPlayerDetailDlg::kNetworkEdit, "3"},
      {CPlayerDetailDlg::kWinsEdit, "30"},           {CPlayerDetailDlg::kLossesEdit, "8"},
      {CPlayerDetailDlg::kDrawsEdit, "2"},           {CPlayerDetailDlg::kWinRateEdit, "75.00%"},
      {CPlayerDetailDlg::kFriendEdit, "是"},         {CPlayerDetailDlg::kUnwelcomeEdit, ""},
      {CPlayerDetailDlg::kWatchingEdit, ""}};
  for (const auto& [id, text] : shown) EXPECT_EQ(ItemText(w, id), text) << id;
  EXPECT_FALSE(ItemText(w, CPlayerDetailDlg::kWealthEdit).empty());
  Shoot(w, "player_detail.png");
  // The portrait at (10, 4) of the white client area, 32 x 32.
  EXPECT_EQ(ClientPixel(w, POINT{12, 6}), kPortrait);
  // The portrait covers x 10 to 41 and y 4 to 35, so (40, 34) lies just inside its far corner. A
  // picture drawn smaller or shifted up or left by a few pixels would miss it.
  EXPECT_EQ(ClientPixel(w, POINT{40, 34}), kPortrait);
  EXPECT_EQ(ClientPixel(w, POINT{5, 2}), RGB(255, 255, 255));
  // Each value is drawn in its edit's place.
  for (int id : {CPlayerDetailDlg::kNameEdit, CPlayerDetailDlg::kSilverEdit, CPlayerDetailDlg::kWinRateEdit}) {
    // ItemText proves that the edit holds the text; counting dark pixels proves that it was
    // painted too.
    EXPECT_GT(dialog_test::CountNear(w, id, RGB(0, 0, 0), 60), 10) << id;
  }
}

// Both rates divide by wins + losses + draws. With no games the win rate is "100%" and the
// disconnect rate "0.00%", even with 5 disconnects. In the last case 2^31 + 2^31 is 2^32, which
// would also wrap to 0 in 32 bits.
TEST_F(PlayerDetail, RatesCountEveryGameWithoutWrapping) {
  struct Case {
    uint32_t wins, losses, draws, disconnects;
    const char* win_rate;
    const char* disconnect_rate;
  } cases[] = {
      {0, 0, 0, 0, "100%", "0.00%"},
      {0, 0, 0, 5, "100%", "0.00%"},
      {1, 2, 0, 1, "33.33%", "33.33%"},
      {0, 4, 0, 0, "0.00%", "0.00%"},
      // 2^32 - 1 twice and 2: a 32-bit sum would be 0 games.
      {0xFFFFFFFFu, 0xFFFFFFFFu, 2, 0, "50.00%", "0.00%"},
      {0x80000000u, 0x80000000u, 0, 0x80000000u, "50.00%", "50.00%"},
  };
  for (const Case& c : cases) {
    const PlayerRecord r = Record(c.wins, c.losses, c.draws, c.disconnects);
    EXPECT_EQ(std::string(CPlayerDetailDlg::FormatWinRate(r)), c.win_rate) << c.wins << "/" << c.losses;
    EXPECT_EQ(std::string(CPlayerDetailDlg::FormatDisconnectRate(r)), c.disconnect_rate) << c.disconnects;
  }
}

TEST_F(PlayerDetail, AWatchersRecordNamesTheWatchedPlayerAndNoPortraitFileShowsTheIcon) {
  PlayerRecord watcher = Ming();
  watcher.SetWatching(1);
  watcher.SetChair(2);
  CPlayerDetailPopup popup(site);
  ASSERT_TRUE(popup.Show(watcher));
  HWND w = popup.GetWindow();
  EXPECT_EQ(ItemText(w, CPlayerDetailDlg::kWatchingEdit), "对家老王");
  // The icon counts as a picture, so a missing file still leaves one entry to draw.
  EXPECT_EQ(popup.Find()->GetPortraitCount(), 1);
  ::UpdateWindow(w);
  EXPECT_EQ(ClientPixel(w, POINT{20, 20}), dialog_test::kMissingIcon);
}

TEST_F(PlayerDetail, TheLinksAskTheHallForFreshDetailsAndHideThePopup) {
  CPlayerDetailPopup popup(site);
  ASSERT_TRUE(popup.Show(Ming()));
  HWND w = popup.GetWindow();
  afx_test::Click(::GetDlgItem(w, CPlayerDetailDlg::kRefreshLink));
  afx_test::Pump();
  // The message carries the main window in WPARAM and the shown player's user id in LPARAM. It is
  // posted, so the queue has to be pumped before this check.
  EXPECT_EQ(hall.received, (std::vector<std::pair<WPARAM, LPARAM>>{{WPARAM(main.m_hWnd), 42}}));
  EXPECT_EQ(site.sounds, std::vector<UINT>{29010});
  EXPECT_TRUE(::IsWindowVisible(w));
  afx_test::Click(::GetDlgItem(w, CPlayerDetailDlg::kCloseLink));
  afx_test::Pump();
  EXPECT_FALSE(::IsWindowVisible(w));
  // The list is never cleared, so the second 29010 is the close link's own sound.
  EXPECT_EQ(site.sounds, (std::vector<UINT>{29010, 29010}));
  // Escape hides it too, and it stays for the next Show.
  ASSERT_TRUE(popup.Show(Ming()));
  ::SetFocus(::GetDlgItem(w, CPlayerDetailDlg::kNameEdit));
  // Focus was put on an edit inside the popup, so this also shows that the dialog gets Escape
  // while a child control has the keyboard.
  afx_test::Press(VK_ESCAPE);
  afx_test::Pump();
  EXPECT_FALSE(::IsWindowVisible(w));
  EXPECT_EQ(popup.GetWindow(), w);
}

TEST_F(PlayerDetail, OnePopupStandsLeftOfThePlayerListAndLevelWithTheTable) {
  CPlayerDetailPopup popup(site);
  ASSERT_TRUE(popup.Show(Ming()));
  HWND first = popup.GetWindow();
  PlayerRecord other = Ming();
  other.SetName("阿强");
  ASSERT_TRUE(popup.Show(other));
  EXPECT_EQ(popup.GetWindow(), first);
  EXPECT_EQ(ItemText(first, CPlayerDetailDlg::kNameEdit), "阿强");
  RECT r{}, list_rect{}, view_rect{};
  ::GetWindowRect(first, &r);
  ::GetWindowRect(list.m_hWnd, &list_rect);
  ::GetWindowRect(view.m_hWnd, &view_rect);
  // The list's left edge is at 800, so the popup's right edge is expected at 795. Its top is
  // compared with the table view's, which is at 30.
  EXPECT_EQ(r.right, list_rect.left - 5);
  EXPECT_EQ(r.top, view_rect.top);
}

TEST_F(PlayerDetail, APopupWhoseWindowHasGoneIsMadeAgainNotUsed) {
  CPlayerDetailPopup popup(site);
  ASSERT_TRUE(popup.Show(Ming()));
  HWND first = popup.GetWindow();
  // Its window goes (its owner closing, say): the dialog deletes itself.
  ::DestroyWindow(first);
  // Find must notice that the dialog is gone. A pointer kept from the first Show would now refer
  // to a deleted object.
  EXPECT_EQ(popup.Find(), nullptr);
  EXPECT_EQ(popup.GetWindow(), nullptr);
  ASSERT_TRUE(popup.Show(Ming()));
  ASSERT_NE(popup.GetWindow(), nullptr);
  EXPECT_EQ(ItemText(popup.GetWindow(), CPlayerDetailDlg::kNameEdit), "小明");
  // A window that took the old handle's place is not taken for the popup.
  if (popup.GetWindow() != first) {
    // This runs when the new popup has another handle. If the system reused the old one, the
    // lookup would rightly find the new dialog.
    EXPECT_EQ(dynamic_cast<CPlayerDetailDlg*>(CWnd::FromHandlePermanent(first)), nullptr);
  }
}

TEST_F(PlayerDetail, APopupThatCannotBeMadeIsReported) {
  // A child window without a parent cannot be made.
  ASSERT_TRUE(afx::LoadResourceText("dialog 146 0 0 10 10\n  style WS_CHILD\nend\n", "broken.rsrc"));
  // This clears the site's handle, not the window itself, so the popup gets no parent and TearDown
  // can still destroy main.
  site.main = nullptr;
  CPlayerDetailPopup popup(site);
  EXPECT_FALSE(popup.Show(Ming()));
  EXPECT_EQ(popup.GetWindow(), nullptr);
}

}  // namespace
