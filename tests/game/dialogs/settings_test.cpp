// The settings dialog: the boxes show the settings, clicks change them,
// OK keeps them (and the ini file then holds them), Cancel keeps the old
// ones; and the ini file's [GAMESET] read with its defaults.
#include <gtest/gtest.h>

#include <string>

#include "dialog_fixture.h"
#include "game/dialogs/dialogs.h"
#include "game/dialogs/game_set_dlg.h"

namespace {

using dialog_test::Scripted;

class FakeSettingsSite : public ISettingsSite {
 public:
  CWnd* GetSettingsParent() override { return nullptr; }
  void OnSettingsChanged(const GameSettings& settings) override {
    ++changes;
    last = settings;
  }
  int changes = 0;
  GameSettings last;
};

class Settings : public dialog_test::Screen {
 protected:
  std::string Ini() const { return files.path() + "/Qorv.ini"; }
};

bool Checked(HWND dialog, int id) { return ::SendMessage(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

TEST_F(Settings, AFirstStartReadsTheDefaultsAndSavingWritesAllFourKeys) {
  const GameSettings read = LoadGameSettings(Ini().c_str());
  EXPECT_EQ(read, (GameSettings{0, 0, 1, 0}));
  ASSERT_TRUE(SaveGameSettings(Ini().c_str(), read));
  EXPECT_EQ(files.Read("Qorv.ini"), "[GAMESET]\r\nQuickCatch=1\r\nSilence=0\r\nRejectKanPaiAsk=0\r\nSoundType=0\r\n");
}

TEST_F(Settings, TheBoxesShowTheFieldsAndClicksThroughTheGroupBoxChangeThem) {
  struct Seen {
    bool quick = false, silence = false, reject = true, dialect = true;
  } seen;
  Scripted<CGameSetDlg> dialog(
      [&](Scripted<CGameSetDlg>& d) {
        seen = {Checked(d.m_hWnd, CGameSetDlg::kQuickCatchBox), Checked(d.m_hWnd, CGameSetDlg::kSilenceBox),
                Checked(d.m_hWnd, CGameSetDlg::kRejectKanPaiAskBox), Checked(d.m_hWnd, CGameSetDlg::kSoundTypeBox)};
        // Every box lies inside the group box's frame.
        for (int id : {CGameSetDlg::kQuickCatchBox, CGameSetDlg::kRejectKanPaiAskBox, CGameSetDlg::kSoundTypeBox}) {
          afx_test::Click(::GetDlgItem(d.m_hWnd, id));
          afx_test::Pump();
        }
        Shoot(d.m_hWnd, "settings.png");
        // The texts are drawn in the boxes' places, the group box's title above them.
        for (int id : {CGameSetDlg::kQuickCatchBox, CGameSetDlg::kSilenceBox, CGameSetDlg::kSoundTypeBox}) {
          EXPECT_GT(dialog_test::CountNear(d.m_hWnd, id, RGB(0, 0, 0), 40), 20) << id;
        }
        afx_test::Click(::GetDlgItem(d.m_hWnd, IDOK));
        afx_test::Pump();
      },
      nullptr);
  dialog.m_bSilence = 1;
  dialog.m_bQuickCatch = 1;
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(seen.quick);
  EXPECT_TRUE(seen.silence);
  EXPECT_FALSE(seen.reject);
  EXPECT_FALSE(seen.dialect);
  EXPECT_EQ(dialog.m_bQuickCatch, 0);
  EXPECT_EQ(dialog.m_bSilence, 1);
  EXPECT_EQ(dialog.m_bRejectKanPaiAsk, 1);
  EXPECT_EQ(dialog.m_nSoundType, 1);
}

// DoSettingsDialog's own dialog is answered from a timer inside its loop.
GameSettings g_clicks;  // which boxes the timer clicks (1 = click)
int g_button = IDOK;

void CALLBACK AnswerSettings(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND dialog = ::GetActiveWindow();
  const std::pair<int, int32_t> boxes[] = {{CGameSetDlg::kSilenceBox, g_clicks.silence},
                                           {CGameSetDlg::kRejectKanPaiAskBox, g_clicks.rejectKanPaiAsk},
                                           {CGameSetDlg::kQuickCatchBox, g_clicks.quickCatch},
                                           {CGameSetDlg::kSoundTypeBox, g_clicks.soundType}};
  for (const auto& [box, click] : boxes) {
    if (click) afx_test::Click(::GetDlgItem(dialog, box));
  }
  afx_test::Pump();
  afx_test::Click(::GetDlgItem(dialog, g_button));
}

TEST_F(Settings, OkKeepsTheChangesUntilTheIniHoldsThemAndCancelKeepsTheOldValues) {
  struct Case {
    GameSettings before, clicks;
    int button;
    GameSettings after;
    int changes;
  } cases[] = {
      {{0, 0, 1, 0}, {1, 1, 1, 1}, IDOK, {1, 1, 0, 1}, 1},
      {{1, 1, 0, 1}, {0, 1, 0, 0}, IDOK, {1, 0, 0, 1}, 1},
      {{0, 0, 1, 0}, {1, 1, 1, 1}, IDCANCEL, {0, 0, 1, 0}, 0},
      // A sound type the box does not stand for shows unchecked; OK then
      // writes the standard voices' 0.
      {{0, 0, 1, 2}, {0, 0, 0, 0}, IDOK, {0, 0, 1, 0}, 1},
      // Any nonzero switch from the ini shows checked and comes back as 1.
      {{5, -1, 7, 0}, {0, 0, 0, 0}, IDOK, {1, 1, 1, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    FakeSettingsSite site;
    GameSettings settings = c.before;
    g_clicks = c.clicks;
    g_button = c.button;
    SetTimer(nullptr, 0, 1, &AnswerSettings);
    EXPECT_EQ(DoSettingsDialog(site, settings), c.button);
    EXPECT_EQ(settings, c.after);
    EXPECT_EQ(site.changes, c.changes);
    if (c.changes) {
      EXPECT_EQ(site.last, c.after);
    }
    ASSERT_TRUE(SaveGameSettings(Ini().c_str(), settings));
    EXPECT_EQ(LoadGameSettings(Ini().c_str()), c.after);
  }
}

TEST_F(Settings, ADialogThatCannotBeMadeIsReportedAndChangesNothing) {
  // A child window without a parent cannot be made.
  ASSERT_TRUE(afx::LoadResourceText("dialog 145 0 0 10 10\n  style WS_CHILD\nend\n", "broken.rsrc"));
  FakeSettingsSite site;
  GameSettings settings{1, 1, 1, 1};
  EXPECT_EQ(DoSettingsDialog(site, settings), -1);
  EXPECT_EQ(settings, (GameSettings{1, 1, 1, 1}));
  EXPECT_EQ(site.changes, 0);
}

}  // namespace
