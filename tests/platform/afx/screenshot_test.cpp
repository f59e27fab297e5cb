// One dialog holding one of each control, on a real SDL2 window (under
// Xvfb in ./test): saved as PNG, and each control's rectangle checked for
// its own drawing. Skipped when no X display can be reached.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "afx_fixture.h"
#include "platform/gdi/paint.h"
#include "support/sdl_display.h"
#include "support/shot_path.h"

namespace {

constexpr char8_t kGallery[] = u8R"(
dialog 900 20 20 300 190 "控件"
  font 9 "宋体"
  control 1 Button "确定" 8 168 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  control 2 Button "取消" 64 168 50 14 WS_TABSTOP
  control 901 Button "快速抓牌" 8 8 80 10 BS_AUTOCHECKBOX|WS_TABSTOP
  control 902 Button "普通话" 8 22 80 10 BS_AUTORADIOBUTTON
  control 903 Button "打牌设置" 96 4 90 40 BS_GROUPBOX
  control 904 Static "游戏还没结束" 8 38 80 10 SS_LEFT
  control 905 Static "" 200 4 21 20 SS_ICON
  control 906 Edit "理由" 8 52 120 12 WS_BORDER|WS_TABSTOP
  control 907 ComboBox "" 136 52 80 60 CBS_DROPDOWNLIST|WS_TABSTOP
  control 908 SysListView32 "" 8 70 140 90 LVS_REPORT|WS_BORDER
  control 909 RichEdit20A "" 156 70 136 90 WS_BORDER
end
)";

class Gallery : public CDialog {
 public:
  Gallery() : CDialog(900) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CheckDlgButton(901, BST_CHECKED);
    CheckDlgButton(902, BST_CHECKED);
    ::SendMessage(::GetDlgItem(m_hWnd, 905), STM_SETICON, reinterpret_cast<WPARAM>(LoadSystemIcon(IDI_QUESTION)), 0);
    combo.SubclassDlgItem(907, this);
    combo.AddString("普通话");
    combo.AddString("方言");
    combo.SetCurSel(1);
    list.SubclassDlgItem(908, this);
    list.InsertColumn(0, "用户名", LVCFMT_LEFT, 90);
    list.InsertColumn(1, "银子", LVCFMT_RIGHT, 60);
    for (int i = 0; i < 3; ++i) {
      list.InsertItem(i, ("玩家" + std::to_string(i + 1)).c_str());
      list.SetItemText(i, 1, std::to_string(1000 * (i + 1)).c_str());
    }
    rich.SubclassDlgItem(909, this);
    rich.ReplaceSel("红色的字");
    rich.SetSel(0, -1);
    CHARFORMAT cf;
    cf.dwMask = CFM_COLOR | CFM_SIZE | CFM_BOLD;
    cf.dwEffects = CFE_BOLD;
    cf.crTextColor = RGB(220, 0, 0);
    cf.yHeight = 240;
    rich.SetSelectionCharFormat(cf);
    rich.SetSel(-1, -1);
    return TRUE;
  }
  CComboBox combo;
  CListCtrl list;
  CRichEditCtrl rich;
};

class Shot {
 public:
  explicit Shot(HWND dialog) : dialog_(dialog), surface_(win::TopLevelSurface(dialog)) {}
  bool ok() const { return surface_ != nullptr; }
  // Pixels of control `id`'s rectangle (shrunk by `inset`) that pass the test.
  int Count(int id, int inset, const std::function<bool(COLORREF)>& test) const {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog_, id), &r);
    RECT top{};
    ::GetWindowRect(dialog_, &top);
    int n = 0;
    for (int y = r.top - top.top + inset; y < r.bottom - top.top - inset; ++y) {
      for (int x = r.left - top.left + inset; x < r.right - top.left - inset; ++x) {
        n += test(gdi::ColorOf(surface_->Row(y)[x] & 0xFFFFFF));
      }
    }
    return n;
  }

 private:
  HWND dialog_;
  std::shared_ptr<const gdi::Surface> surface_;
};

bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200; }
bool Is(COLORREF c, int system_colour) { return c == GetSysColor(system_colour); }

TEST(SdlScreenshot, ADialogWithEachControlShowsEachOneDrawn) {
  if (const char* why = testsupport::WhySdlDisplayIsMissing()) GTEST_SKIP() << why;
  ASSERT_TRUE(afx::LoadResourceText(reinterpret_cast<const char*>(kGallery), "gallery.rsrc"));
  Gallery dialog;
  ASSERT_TRUE(dialog.Create(900));
  dialog.ShowWindow(SW_SHOW);
  dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  afx_test::Pump();
  TempFolder shots;
  std::string path = ShotPath(shots, "afx_gallery.png");
  ASSERT_TRUE(display::SavePng(dialog.m_hWnd, path));
  std::printf("screenshot: %s\n", path.c_str());

  Shot shot(dialog.m_hWnd);
  ASSERT_TRUE(shot.ok());
  auto text = [](COLORREF c) { return Dark(c); };
  auto white = [](COLORREF c) { return Is(c, COLOR_WINDOW); };
  auto face = [](COLORREF c) { return Is(c, COLOR_BTNFACE); };
  // Buttons: a face with their caption; the default one framed in black.
  EXPECT_GT(shot.Count(IDOK, 3, text), 10);
  EXPECT_GT(shot.Count(IDOK, 3, face), 100);
  EXPECT_GT(shot.Count(IDCANCEL, 3, text), 10);
  // The check box and radio button: a white mark field with a dark mark, and their label.
  EXPECT_GT(shot.Count(901, 0, white), 20);
  EXPECT_GT(shot.Count(901, 0, text), 20);
  EXPECT_GT(shot.Count(902, 0, white), 20);
  // The group box's etched frame and title.
  EXPECT_GT(shot.Count(903, 0, [](COLORREF c) { return Is(c, COLOR_BTNSHADOW); }), 50);
  EXPECT_GT(shot.Count(904, 0, text), 20);
  // The icon: the question sign's blue.
  EXPECT_GT(shot.Count(905, 0, [](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 80; }), 100);
  // Edit, combo box and list: white fields with their text.
  EXPECT_GT(shot.Count(906, 2, white), 100);
  EXPECT_GT(shot.Count(906, 2, text), 10);
  EXPECT_GT(shot.Count(907, 2, text), 10);
  EXPECT_GT(shot.Count(907, 2, face), 40);  // the arrow button
  EXPECT_GT(shot.Count(908, 2, white), 1000);
  EXPECT_GT(shot.Count(908, 2, face), 300);  // the header
  EXPECT_GT(shot.Count(908, 2, text), 50);
  // The rich text: its red run.
  EXPECT_GT(shot.Count(909, 2, [](COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 80 && GetBValue(c) < 80; }), 30);

  dialog.DestroyWindow();
  afx_test::Pump();
  display::Stop();
}

}  // namespace
