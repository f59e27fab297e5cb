// The application's own dialogs on the headless screen: the settings
// dialog changes the four settings (the sound type reaching the table
// scene and the seat voices) and keeps them in the ini file; the
// player-detail popup is made once and shows a player's fields.
#include <gtest/gtest.h>

#include "game/dialogs/game_set_dlg.h"
#include "game/dialogs/player_detail_dlg.h"
#include "platform/core/profile.h"
#include "tests/game/dialogs/dialog_fixture.h"
#include "tests/game/support/qorv_test_app.h"

namespace {

using dialog_test::ItemText;
using qorv_test::QorvTestApp;

// The settings dialog is answered from inside its modal loop: the boxes
// named are clicked, the dialog's picture saved, then the closing button.
struct SettingsScript {
  std::vector<int> clicks;
  int close = IDOK;
  std::string shot;
  int shown = 0;
  std::vector<int> checked_before;  // the four boxes as the dialog opened
  std::vector<int> marks;           // dark pixels in each box's square once clicked
};
SettingsScript g_script;

constexpr int kBoxes[] = {CGameSetDlg::kQuickCatchBox, CGameSetDlg::kSilenceBox, CGameSetDlg::kRejectKanPaiAskBox,
                          CGameSetDlg::kSoundTypeBox};

void CALLBACK AnswerSettings(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND dialog = ::GetActiveWindow();
  ++g_script.shown;
  for (int box : kBoxes) g_script.checked_before.push_back(int(::SendMessage(::GetDlgItem(dialog, box), BM_GETCHECK, 0, 0)));
  for (int box : g_script.clicks) {
    afx_test::Click(::GetDlgItem(dialog, box));
    afx_test::Pump();
  }
  ::UpdateWindow(dialog);
  for (int box : kBoxes) {
    // The square at the box's left edge, as high as the control.
    RECT r = dialog_test::RectInWindow(dialog, ::GetDlgItem(dialog, box));
    r.right = r.left + (r.bottom - r.top);
    g_script.marks.push_back(dialog_test::CountNear(dialog, r, RGB(0, 0, 0), 80));
  }
  if (!g_script.shot.empty()) {
    EXPECT_TRUE(display::SavePng(dialog, g_script.shot));
  }
  afx_test::Click(::GetDlgItem(dialog, g_script.close));
}

class AppDialogs : public dialog_test::Screen {
 protected:
  void SetUp() override {
    dialog_test::Screen::SetUp();
    app.SetPlayerCount(4);
    app.GetPlayerTable()->LoadSeatData();
  }
  void RunSettings(std::vector<int> clicks, int close, std::string shot = "") {
    g_script = {};
    g_script.clicks = std::move(clicks);
    g_script.close = close;
    g_script.shot = std::move(shot);
    SetTimer(nullptr, 0, 1, &AnswerSettings);
    app.DoSettingsDialog();
  }
  // The own seat's voice folder.
  std::string OwnVoiceFolder() {
    auto* painter = app.GetPlayerTable();
    return painter->Block(painter->ChairToViewPos(app.chair)).strVoiceFolder;
  }

  QorvTestApp app;
};

TEST_F(AppDialogs, TheSettingsDialogChangesTheSettingsAndTheIniKeepsThem) {
  app.LoadGameSettings();  // a first start: quick drawing only
  const std::string shot = ShotPath(files, "settings.png");
  RunSettings({CGameSetDlg::kSoundTypeBox, CGameSetDlg::kSilenceBox}, IDOK, shot);
  ASSERT_EQ(g_script.shown, 1);
  EXPECT_EQ(g_script.checked_before, (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(app.GetSettings(), (GameSettings{.silence = 1, .rejectKanPaiAsk = 0, .quickCatch = 1, .soundType = 1}));
  EXPECT_EQ(app.IsSilent(), 1);
  // The dialect voices from now on: the scene's countdown and the seats.
  EXPECT_EQ(app.Scene().GetSoundType(), CQorvTableScene::kDialectSoundType);
  EXPECT_EQ(OwnVoiceFolder(), app.GetExeDir().str() + "sound\\soundPy\\00\\");

  // As drawn before OK: quick drawing, silence and the dialect voices
  // checked, the hand refusal not.
  ASSERT_EQ(g_script.marks.size(), 4u);
  for (int checked : {0, 1, 3}) EXPECT_GT(g_script.marks[checked], g_script.marks[2] + 5) << kBoxes[checked];

  app.SaveGameSettings();
  const CString ini = app.GetGameIniPath();
  EXPECT_EQ(GetPrivateProfileInt("GAMESET", "SoundType", -1, ini), 1u);
  EXPECT_EQ(GetPrivateProfileInt("GAMESET", "Silence", -1, ini), 1u);
  EXPECT_EQ(GetPrivateProfileInt("GAMESET", "QuickCatch", -1, ini), 1u);
  EXPECT_EQ(GetPrivateProfileInt("GAMESET", "RejectKanPaiAsk", -1, ini), 0u);

  // The next run reads them back, and the dialog opens with them.
  app.SetSettings({});
  app.LoadGameSettings();
  EXPECT_EQ(app.GetSettings().soundType, 1);
  EXPECT_EQ(app.Scene().GetSoundType(), 1);
  RunSettings({}, IDCANCEL);
  EXPECT_EQ(g_script.checked_before, (std::vector<int>{1, 1, 0, 1}));
}

TEST_F(AppDialogs, CancellingTheSettingsKeepsTheValuesAndTheVoices) {
  app.LoadGameSettings();
  app.ApplySettings(app.GetSettings());
  const std::string voices = OwnVoiceFolder();
  EXPECT_EQ(voices, app.GetExeDir().str() + "sound\\soundPt\\00\\");
  const GameSettings before = app.GetSettings();
  RunSettings({CGameSetDlg::kSoundTypeBox, CGameSetDlg::kQuickCatchBox}, IDCANCEL);
  ASSERT_EQ(g_script.shown, 1);
  EXPECT_EQ(app.GetSettings(), before);
  EXPECT_EQ(app.Scene().GetSoundType(), 0);
  EXPECT_EQ(OwnVoiceFolder(), voices);
}

TEST_F(AppDialogs, ThePlayerDetailPopupIsMadeOnceAndShowsThePlayer) {
  EXPECT_EQ(app.GetPlayerDetail(), nullptr);
  PlayerRecord watcher;
  watcher.SetUserId(77);
  watcher.SetName("看客");
  watcher.SetNickname("路人");
  watcher.SetSilver(3200);
  watcher.SetWatching(1);
  watcher.SetChair(1);
  app.ShowPlayerDetail(watcher);
  CPlayerDetailDlg* popup = app.GetPlayerDetail();
  ASSERT_NE(popup, nullptr);
  const HWND window = popup->m_hWnd;
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_EQ(ItemText(window, CPlayerDetailDlg::kNameEdit), "看客");
  EXPECT_EQ(ItemText(window, CPlayerDetailDlg::kNicknameEdit), "路人");
  EXPECT_EQ(ItemText(window, CPlayerDetailDlg::kSilverEdit), "3200两");
  // A watcher's popup names the player at the chair it watches.
  EXPECT_EQ(ItemText(window, CPlayerDetailDlg::kWatchingEdit), "p1");
  Shoot(window, "app_player_detail.png");
  EXPECT_GT(dialog_test::CountNear(window, CPlayerDetailDlg::kNameEdit, RGB(0, 0, 0)), 10);
  EXPECT_GT(dialog_test::CountNear(window, CPlayerDetailDlg::kSilverEdit, RGB(0, 0, 0)), 10);

  // Closed with Escape it hides; the next player comes into the same window.
  ::SendMessage(window, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(::IsWindowVisible(window));
  app.ShowPlayerDetail(app.GetTableState().Player(3));
  ASSERT_EQ(app.GetPlayerDetail(), popup);
  EXPECT_EQ(popup->m_hWnd, window);
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_EQ(ItemText(window, CPlayerDetailDlg::kNameEdit), "p3");
  EXPECT_EQ(ItemText(window, CPlayerDetailDlg::kWatchingEdit), "");
}

}  // namespace
