// The face picker: which files of the face folder become faces, the grid's
// size, at most its 256 buttons, a click that hides the grid and tells the
// owner the face's number, and a click elsewhere that hides it.
#include "framework/uikit/face_picker_wnd.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/afx/afx_fixture.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "support/pictures.h"
#include "support/shot_path.h"
#include "support/temp_folder.h"

namespace {

constexpr COLORREF kFace = RGB(220, 40, 40);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A face: a red disc-like square on white (white is see-through).
std::string FaceBmp(COLORREF colour = kFace) {
  return BmpFile(20, 20, 24, [colour](int x, int y) { return x >= 4 && x < 16 && y >= 4 && y < 16 ? colour : kWhite; });
}

// The owner: writes down the faces it is sent.
class CChatOwner : public CWnd {
 public:
  std::vector<WPARAM> faces;
  LRESULT OnFace(WPARAM face, LPARAM) {
    faces.push_back(face);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChatOwner, CWnd)
  ON_MESSAGE(WM_CHAT_FACE, OnFace)
END_MESSAGE_MAP()

class FacePicker : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "chat", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr));
  }
  void TearDown() override {
    picker.DestroyWindow();
    owner.DestroyWindow();
    Screen::TearDown();
  }
  // Opens the grid on the folder at (400, 100), sized as it asks.
  void Open() {
    picker.SetOwner(&owner);
    picker.SetFaceFolder((faces.path() + "/").c_str());
    ASSERT_TRUE(picker.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 400, 100, 240, 24, owner.m_hWnd, nullptr));
    const SIZE size = picker.GetWindowSize();
    picker.SetWindowPos(nullptr, 400, 100, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  std::vector<UINT> Ids() const {
    std::vector<UINT> ids;
    for (int i = 0; picker.GetFaceButton(i); ++i) ids.push_back(UINT(picker.GetFaceButton(i)->GetDlgCtrlID()));
    return ids;
  }

  TempFolder faces;
  CChatOwner owner;
  CFacePickerWnd picker;
};

TEST_F(FacePicker, FacesAreTheLoadableFilesWithANumberAboveZero) {
  faces.Write("1.bmp", FaceBmp());
  faces.Write("2.bmp", FaceBmp());
  faces.Write("abc.bmp", FaceBmp());
  faces.Write("0.bmp", FaceBmp());
  faces.Write("3.bmp", "not a picture");
  faces.Write("5.bmp", FaceBmp());
  chmod((faces.path() + "/5.bmp").c_str(), 0444);  // read-only: skipped
  faces.Write("7.bmp", FaceBmp());
  faces.Write("7a.bmp", FaceBmp());
  faces.Write("8.png", FaceBmp());
  Open();
  EXPECT_EQ(Ids(), (std::vector<UINT>{1, 2, 7, 7}));
  EXPECT_EQ(picker.GetFaceCount(), 4);
  int width = 0, height = 0;
  picker.GetSize(width, height);
  EXPECT_EQ(width, 240);
  EXPECT_EQ(height, 24);
  // The window is the grid inside a one-pixel edge.
  EXPECT_EQ(picker.GetWindowSize().cx, 242);
  EXPECT_EQ(picker.GetWindowSize().cy, 26);
  CRect second;
  picker.GetFaceButton(1)->GetWindowRect(&second);
  EXPECT_EQ(second, CRect(425, 101, 449, 125));
}

TEST_F(FacePicker, RowsOfTenAndNoMoreThanTheGridsButtons) {
  struct Case {
    int files;
    int count;
    int height;
  };
  const Case cases[] = {{0, 0, 0}, {10, 10, 24}, {11, 11, 48}, {300, 256, 24 * 26}};
  const std::string face = FaceBmp();
  for (const Case& c : cases) {
    TempFolder folder;
    for (int i = 1; i <= c.files; ++i) folder.Write(std::to_string(i) + ".bmp", face);
    CFacePickerWnd grid;
    grid.SetFaceFolder((folder.path() + "/").c_str());
    ASSERT_TRUE(grid.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 240, 24, nullptr, nullptr));
    int width = 0, height = 0;
    grid.GetSize(width, height);
    EXPECT_EQ(grid.GetFaceCount(), c.count) << c.files;
    EXPECT_EQ(height, c.height) << c.files;
    if (c.count == 256) {
      CRect last;
      grid.GetFaceButton(255)->GetWindowRect(&last);
      EXPECT_EQ(last, CRect(5 * 24 + 1, 25 * 24 + 1, 6 * 24 + 1, 26 * 24 + 1));
      EXPECT_EQ(grid.GetFaceButton(256), nullptr);
    }
    grid.DestroyWindow();
  }
}

TEST_F(FacePicker, AClickHidesTheGridAndSendsTheFaceNumber) {
  faces.Write("3.bmp", FaceBmp());
  faces.Write("12.bmp", FaceBmp(RGB(40, 40, 220)));
  faces.Write("face.ini", "[Remark]\r\n12=blue\r\n");
  Open();
  ASSERT_EQ(Ids(), (std::vector<UINT>{12, 3}));  // name order: "12" before "3"
  picker.UpdateWindow();
  // Faces drawn on white, each in its own cell.
  // The screen as it is now (a screen DC holds the picture of its moment).
  auto count = [&](const RECT& r, COLORREF colour) {
    HDC screen = GetDC(nullptr);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += GetPixel(screen, x, y) == colour;
    }
    ReleaseDC(nullptr, screen);
    return n;
  };
  EXPECT_GT(count(RECT{401, 101, 425, 125}, RGB(40, 40, 220)), 50);
  EXPECT_GT(count(RECT{425, 101, 449, 125}, kFace), 50);
  EXPECT_EQ(count(RECT{401, 101, 425, 125}, kFace), 0);
  EXPECT_GT(count(RECT{425, 101, 449, 125}, kWhite), 200);
  TempFolder pictures;
  EXPECT_TRUE(display::SavePng(picker.m_hWnd, ShotPath(pictures, "face_picker.png")));
  // Under the mouse a face stands on black.
  win::InjectMouseMove(POINT{425 + 12, 101 + 12});
  afx_test::Pump();
  picker.UpdateWindow();
  EXPECT_GT(count(RECT{425, 101, 449, 125}, RGB(0, 0, 0)), 200);
  EXPECT_EQ(count(RECT{401, 101, 425, 125}, RGB(0, 0, 0)), 0);

  afx_test::ClickAt(POINT{425 + 12, 101 + 12});
  afx_test::Pump();
  EXPECT_EQ(owner.faces, std::vector<WPARAM>{3});
  EXPECT_FALSE(picker.IsWindowVisible());
}

// Shown, the grid is the active window and holds the focus, so a click on
// another window takes both and the grid goes; picking a face gives them
// back to the owner.
TEST_F(FacePicker, AClickElsewhereHidesItAndAPickedFaceHandsTheActivationBack) {
  faces.Write("1.bmp", FaceBmp());
  Open();
  EXPECT_EQ(::GetActiveWindow(), picker.m_hWnd);
  afx_test::ClickAt(POINT{100, 100});
  afx_test::Pump();
  EXPECT_FALSE(picker.IsWindowVisible());
  EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);
  picker.ShowWindow(SW_SHOW);
  afx_test::ClickAt(POINT{410, 110});
  afx_test::Pump();
  EXPECT_EQ(owner.faces, std::vector<WPARAM>{1}) << "one click on a face";
  EXPECT_FALSE(picker.IsWindowVisible());
  EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);
}

TEST_F(FacePicker, LosingTheFocusHidesItUnlessTheMouseIsOverIt) {
  faces.Write("1.bmp", FaceBmp());
  Open();
  win::InjectMouseMove(POINT{410, 110});
  afx_test::Pump();
  picker.SendMessage(WM_KILLFOCUS);
  EXPECT_TRUE(picker.IsWindowVisible());
  win::InjectMouseMove(POINT{100, 100});
  afx_test::Pump();
  picker.SendMessage(WM_KILLFOCUS);
  EXPECT_FALSE(picker.IsWindowVisible());
}

}  // namespace
