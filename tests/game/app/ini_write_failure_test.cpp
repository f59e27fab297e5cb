// Settings the program keeps in its Qorv.ini that cannot be written: the
// player is told in the chat while there is one, the log keeps every
// failure, and the program's folder holds no half-written file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "game/dialogs/game_set_dlg.h"
#include "tests/game/app/program_objects.h"

namespace qorv_test {
namespace {

int g_settings_shown = 0;

// The settings dialog is confirmed from inside its modal loop, once it is
// up: until then the timer comes again.
void CALLBACK ConfirmSettings(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ::GetActiveWindow();
  if (!::GetDlgItem(dialog, CGameSetDlg::kSilenceBox)) return;
  KillTimer(nullptr, id);
  ++g_settings_shown;
  afx_test::Click(::GetDlgItem(dialog, CGameSetDlg::kSilenceBox));
  afx_test::Click(::GetDlgItem(dialog, IDOK));
}

class IniWriteFailure : public ProgramObjects {
 protected:
  std::set<std::string> ProgramEntries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(program))
      names.insert(entry.path().filename().string());
    return names;
  }
};

TEST_F(IniWriteFailure, IsToldInTheChatLoggedAndLeavesNoFile) {
  ASSERT_NO_FATAL_FAILURE(Start("[GAMESET]\r\nMusic=0\r\n"));
  // A folder where the file stands takes no write, as a full or read-only
  // disk would not.
  const std::string ini = program + "/Qorv.ini";
  std::filesystem::remove(ini);
  std::filesystem::create_directory(ini);
  const std::set<std::string> before = ProgramEntries();

  g_settings_shown = 0;
  SetTimer(nullptr, 0, 1, &ConfirmSettings);
  app.DoSettingsDialog();
  ASSERT_EQ(g_settings_shown, 1);
  EXPECT_EQ(app.GetSettings().silence, 1) << "the choice holds for this run";
  const std::string chat = ChatText();
  EXPECT_NE(chat.find("设置无法保存到"), std::string::npos) << chat;
  EXPECT_NE(chat.find("Qorv.ini"), std::string::npos) << chat;

  // The table's keys at the end, and the settings at exit, go to the log.
  Close();
  app.SaveGameSettings();
  const std::string log = Logs();
  size_t failures = 0;
  for (size_t at = log.find("cannot write"); at != std::string::npos; at = log.find("cannot write", at + 1))
    ++failures;
  EXPECT_EQ(failures, 3u) << "settings dialog, table shutdown, exit:\n" << log;

  // Nothing new but the log: no part or temporary file.
  for (const std::string& name : ProgramEntries()) {
    if (before.count(name)) continue;
    EXPECT_TRUE(name.ends_with(".log")) << "left behind: " << name;
  }
}

}  // namespace
}  // namespace qorv_test
