// The wait window: its text, its auto-hide on a hand-moved clock, and its
// skin look from the skin.ini it is handed.
#include "framework/comm_wait_dlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/afx/resources.h"
#include "platform/display/display.h"
#include "support/pictures.h"
#include "support/temp_folder.h"
#include "support/source_tree.h"

namespace {

// The headless display and the resource folder are set up once, before the first dialog is created
// from them. Each test then gets a freshly created window, so no text, timer or skin carries over.
class CommWaitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display::StartHeadless(800, 600);
    afx::LoadResourceFolder(ResourceFolder().string());
  }
  void SetUp() override { ASSERT_TRUE(dialog.Create(nullptr)); }
  void TearDown() override { dialog.Destroy(); }

  // The array is zero-filled and at most kSkinPathBytes - 1 characters are copied, so a longer
  // path is cut but still ends in a null. The tests pass the pointer on in WM_SKIN_SELECTED and do
  // not delete it.
  static char* HeapPath(const std::string& path) {
    char* copy = new char[CCommWaitDlg::kSkinPathBytes]();
    strncpy(copy, path.c_str(), CCommWaitDlg::kSkinPathBytes - 1);
    return copy;
  }

  // Compares cell by cell with a second bar given the same two colours, so the test need not know
  // how the bar shades its cells.
  void ExpectBarColors(COLORREF fore, COLORREF back) {
    CWaitBar expected;
    expected.SetColors(fore, back);
    for (int i = 0; i < CWaitBar::kCells; ++i) EXPECT_EQ(dialog.GetWaitBar().CellColor(i), expected.CellColor(i)) << i;
  }

  CCommWaitDlg dialog;
};

TEST_F(CommWaitTest, ShowsTheTextAndHidesWhenItsSecondsRunOut) {
  dialog.ShowText("正在连接游戏服务器......", 0);
  CString text;
  dialog.GetDlgItemText(IDC_WAIT_TEXT, text);
  EXPECT_EQ(text, "正在连接游戏服务器......");
  EXPECT_TRUE(dialog.IsWindowVisible());
  // Without seconds nothing hides it but a hide.
  dialog.SendMessage(WM_TIMER, CCommWaitDlg::kAutoHideTimer, 0);
  EXPECT_TRUE(dialog.IsWindowVisible());

  dialog.ShowText("正在打开http://x...", 20);
  EXPECT_TRUE(dialog.IsWindowVisible());
  // The tick is sent by hand, so the 20 seconds do not have to pass.
  dialog.SendMessage(WM_TIMER, CCommWaitDlg::kAutoHideTimer, 0);
  EXPECT_FALSE(dialog.IsWindowVisible());

  dialog.ShowText("x", 0);
  dialog.Hide();
  EXPECT_FALSE(dialog.IsWindowVisible());
}

TEST_F(CommWaitTest, TakesItsLookFromTheSkin) {
  TempFolder skins;
  // Both bands have one colour, so stretching has nothing to blend and every client pixel can be
  // counted below.
  skins.Write("blue/back.png", TwoBandPng(8, 8, RGB(10, 20, 200), RGB(10, 20, 200)));
  std::string ini = skins.Write("blue/skin.ini",
                                "[BitmapResource]\r\nCommDlgBK=back.png\r\n"
                                "[CommColors]\r\nWaitBarfg= 200 0 0 \r\nWaitBarbg=0 0 200\r\n");
  dialog.SendMessage(WM_SKIN_SELECTED, reinterpret_cast<WPARAM>(HeapPath(ini)), 0);
  EXPECT_EQ(dialog.GetSkinIniPath(), ini.c_str());
  EXPECT_TRUE(dialog.HasBackground());
  ExpectBarColors(RGB(200, 0, 0), RGB(0, 0, 200));

  // The background bitmap is stretched over the client area.
  dialog.ShowText("等待", 0);
  CRect client;
  dialog.GetClientRect(&client);
  Canvas canvas(client.Width(), client.Height());
  dialog.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0);
  EXPECT_EQ(canvas.Count(client, RGB(10, 20, 200)), client.Width() * client.Height());

  // A skin without those keys: no bitmap, the default colours.
  dialog.SendMessage(WM_SKIN_SELECTED, reinterpret_cast<WPARAM>(HeapPath(skins.Write("plain/skin.ini", ""))), 0);
  // The same dialog still held the blue skin's bitmap, so the new skin has to drop it.
  EXPECT_FALSE(dialog.HasBackground());
  ExpectBarColors(CCommWaitDlg::kDefaultBarFore, CCommWaitDlg::kDefaultBarBack);
}

}  // namespace
