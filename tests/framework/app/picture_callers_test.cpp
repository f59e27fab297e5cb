// Every part of the framework that loads a picture file reads it through
// the one picture reader: the same picture written as BMP at 1, 4, 8, 24
// and 32 bits and as PNG reaches the player list's portraits, the chat's
// faces, the face picker, the see-hand popup's portrait, the skin's bitmaps
// and the wait window's background as the same pixels; a truncated or
// oversized file is refused with its reason and none of it is shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/comm_wait_dlg.h"
#include "framework/skin_library.h"
#include "framework/support/test_game_app.h"
#include "framework/uikit/bitmap_btn_dlg.h"
#include "framework/uikit/chat_rich_edit.h"
#include "framework/uikit/face_picker_wnd.h"
#include "messaging/hall_records.h"
#include "platform/afx/afx_fixture.h"
#include "platform/afx/resources.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "support/pictures.h"
#include "support/source_tree.h"
#include "support/temp_folder.h"

namespace fw_test {
namespace {

constexpr int kPortraitSide = 32;  // the portrait lists' and the popup's
constexpr int kFaceSide = 20;      // the face picker's cells
constexpr int kPortraitId = 5;
constexpr int kFace = 9;

// What a caller shows: the picture's pixels, or nothing.
struct Shown {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  bool empty() const { return pixels.empty(); }
};

Shown FromBitmap(HBITMAP bitmap) {
  Shown shown;
  BITMAP info{};
  if (!bitmap || !::GetObject(bitmap, sizeof info, &info)) return shown;
  shown.width = info.bmWidth;
  shown.height = info.bmHeight;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) shown.pixels.push_back(::GetPixel(dc, x, y));
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return shown;
}

// `width` x `height` pixels of a top-level window's picture at `at`.
Shown FromWindow(HWND top, POINT at, int width, int height) {
  Shown shown;
  auto surface = win::TopLevelSurface(top);
  if (!surface) return shown;
  shown.width = width;
  shown.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = surface->Row(at.y + y)[at.x + x];
      shown.pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
  }
  return shown;
}

// The pixels of the picture drawn in `colours`, as the pattern gives them.
int Matching(const Shown& shown, int colours) {
  int same = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x)
      same += shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)] == PatternColour(colours, x, y, shown.height);
  return same;
}

class SeeHandSite : public IKitApplication {
 public:
  CString GetNameByUserId(DWORD) override { return "看客"; }
  CString GetPortraitDir() override { return folder; }
  int GetPortraitId(DWORD) override { return kPortraitId; }
  void PlaySoundResource(UINT) override {}
  CString folder;
};

class PictureCallers : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_TRUE(afx::LoadResourceFolder(ResourceFolder().string()));
    // The hall's folder, named in the platform settings as the hall does.
    hall = folder.path() + "/hall/";
    folder.Write("system/qmhd.ini", "[SYSTEM]\r\nExePath=" + hall + "hall\r\n");
    folder.Write("skin/skin.ini", "[BitmapResource]\r\nPicture=picture.bmp\r\nCommDlgBK=picture.bmp\r\n");
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  }
  void TearDown() override {
    CSkinLibrary::Instance().UnloadSkin();
    host.DestroyWindow();
    Screen::TearDown();
  }

  struct Caller {
    const char* name;
    int side;
    std::string file;  // where the caller looks
    std::function<Shown()> show;
  };

  std::vector<Caller> Callers() {
    const std::string faces = hall + "Share/Image/face/";
    return {
        {"player list portrait", kPortraitSide,
         hall + "Share/Image/portrait/" + std::to_string(kPortraitId) + "_0.bmp", [this] { return Portrait(); }},
        {"chat face", kFaceSide, faces + std::to_string(kFace) + ".bmp", [this, faces] { return ChatFace(faces); }},
        {"face picker", kFaceSide, faces + std::to_string(kFace) + ".bmp", [this, faces] { return Picker(faces); }},
        {"see-hand portrait", kPortraitSide, hall + "portraits/" + std::to_string(kPortraitId) + "_0.bmp",
         [this] { return SeeHandPortrait(); }},
        {"skin bitmap", kPortraitSide, folder.path() + "/skin/picture.bmp", [this] { return SkinBitmap(); }},
        {"wait window background", kPortraitSide, folder.path() + "/skin/picture.bmp",
         [this] { return WaitBackground(); }},
    };
  }

  // The hall's table: one player, whose portrait the list loads.
  Shown Portrait() {
    hall_link::PlayerFields player;
    player.userId = 1001;
    player.name = "self";
    player.portraitId = kPortraitId;
    const std::vector<hall_link::PlayerFields> players = {player};
    app.SetTableInfo(hall_link::BuildTableInfo({}, players, {}));
    CImageList* list = app.GetPortraitList(false);
    const int before = list->GetImageCount();
    app.LoadPortraitImages();
    if (list->GetImageCount() != before + 1) return {};
    HICON icon = list->ExtractIcon(before);
    HBITMAP bitmap = IconToBitmap(icon, RGB(255, 255, 255));
    DestroyIcon(icon);
    // Without the file the list holds the missing-portrait icon instead:
    // the picture's pixels are not there.
    Shown shown = FromBitmap(bitmap);
    ::DeleteObject(bitmap);
    return shown;
  }

  Shown ChatFace(const std::string& faces) {
    CChatRichEdit chat;
    if (!chat.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, 1005)) return {};
    chat.SetFaceFolder(faces);
    chat.AppendMarkup("<><z=" + std::to_string(kFace) + ">");
    Shown shown;
    if (chat.GetTextLength() == 1) {
      POINT at{};
      chat.SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), 0);
      chat.UpdateWindow();
      shown = FromWindow(host.m_hWnd, at, kFaceSide, kFaceSide);
    }
    chat.DestroyWindow();
    return shown;
  }

  Shown Picker(const std::string& faces) {
    CFacePickerWnd picker;
    picker.SetOwner(&host);
    picker.SetFaceFolder(faces.c_str());
    if (!picker.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 400, 100, 240, 24, host.m_hWnd, nullptr)) return {};
    Shown shown;
    if (CSkinButton* button = picker.GetFaceButton(0)) {
      // The icon stands centred in its 24-pixel cell, on the cell's white.
      button->UpdateWindow();
      CRect cell;
      button->GetWindowRect(&cell);
      picker.ScreenToClient(&cell);
      shown = FromWindow(picker.m_hWnd, POINT{cell.left + 2, cell.top + 2}, kFaceSide, kFaceSide);
    }
    picker.DestroyWindow();
    return shown;
  }

  Shown SeeHandPortrait() {
    site.folder = (hall + "portraits/").c_str();
    auto* popup = new CBitmapBtnDlg(&host, &site);  // deletes itself with its window
    popup->SetRequester(42);
    popup->SetSize(160, 80);
    if (!popup->Popup(CBitmapBtnDlg::kTemplateId)) return {};
    auto bitmap = reinterpret_cast<HBITMAP>(
        ::SendMessage(::GetDlgItem(popup->m_hWnd, CBitmapBtnDlg::kPortraitId), STM_GETIMAGE, IMAGE_BITMAP, 0));
    Shown shown = FromBitmap(bitmap);
    popup->DestroyWindow();
    return shown;
  }

  Shown SkinBitmap() {
    CSkinLibrary::Instance().LoadSkin((folder.path() + "/skin/skin.ini").c_str(), 1);
    HBITMAP bitmap = CSkinLibrary::Instance().GetBitmapRes("Picture");
    Shown shown = FromBitmap(bitmap);
    if (bitmap) ::DeleteObject(bitmap);
    return shown;
  }

  Shown WaitBackground() {
    CCommWaitDlg dialog;
    if (!dialog.Create(nullptr)) return {};
    char* path = new char[CCommWaitDlg::kSkinPathBytes]();
    strncpy(path, (folder.path() + "/skin/skin.ini").c_str(), CCommWaitDlg::kSkinPathBytes - 1);
    dialog.SendMessage(WM_SKIN_SELECTED, reinterpret_cast<WPARAM>(path), 0);
    Shown shown;
    if (dialog.HasBackground()) {
      // Stretched over a client of the picture's own size: pixel for pixel.
      dialog.MoveWindow(0, 0, kPortraitSide, kPortraitSide);
      CRect client;
      dialog.GetClientRect(&client);
      Canvas canvas(client.Width(), client.Height());
      dialog.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0);
      shown.width = client.Width();
      shown.height = client.Height();
      for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) shown.pixels.push_back(canvas.At(x, y));
    }
    dialog.Destroy();
    return shown;
  }

  TempFolder folder;
  ProgramFolder program{folder.path()};
  TestGameApp app;
  std::string hall;
  SeeHandSite site;
  CWnd host;
};

TEST_F(PictureCallers, EachCallerShowsEveryFormOfThePictureAsTheSamePixels) {
  for (const Caller& caller : Callers()) {
    for (const PictureFileCase& c : PatternInEveryFormat(caller.side, caller.side)) {
      SCOPED_TRACE(std::string(caller.name) + ", " + c.name);
      const std::string file = folder.Write(caller.file.substr(folder.path().size() + 1), c.bytes);
      const Shown shown = caller.show();
      ASSERT_FALSE(shown.empty());
      ASSERT_EQ(shown.width, caller.side);
      ASSERT_EQ(shown.height, caller.side);
      EXPECT_EQ(Matching(shown, c.colours), caller.side * caller.side);
      std::remove(file.c_str());
    }
  }
}

TEST_F(PictureCallers, ATruncatedOrOversizedFileIsRefusedWithItsReasonAndNothingOfItShows) {
  std::string oversized = PatternInEveryFormat(4, 4)[4].bytes;  // 24 bits
  const uint32_t huge = gdi::kMaxPictureSide * 2;
  for (int i = 0; i < 4; ++i) oversized[18 + size_t(i)] = char((huge >> (8 * i)) & 0xFF);
  for (const Caller& caller : Callers()) {
    const std::vector<PictureFileCase> forms = PatternInEveryFormat(caller.side, caller.side);
    const std::string bmp = forms[4].bytes, png = forms[7].bytes;
    struct Bad {
      const char* name;
      std::string bytes;
      const char* reason;
    } bad[] = {{"bmp cut in its rows", bmp.substr(0, bmp.size() / 2), "truncated"},
               {"png cut in its pixels", png.substr(0, png.size() / 2), "truncated"},
               {"bmp too large", oversized, "too large"}};
    for (const Bad& b : bad) {
      SCOPED_TRACE(std::string(caller.name) + ", " + b.name);
      const std::string file = folder.Write(caller.file.substr(folder.path().size() + 1), b.bytes);
      ::testing::internal::CaptureStderr();
      const Shown shown = caller.show();
      const std::string said = ::testing::internal::GetCapturedStderr();
      EXPECT_NE(said.find(b.reason), std::string::npos) << said;
      // Nothing, or the caller's own stand-in: never the file's pixels.
      if (!shown.empty()) {
        EXPECT_LT(Matching(shown, 16), caller.side * caller.side / 4);
      }
      std::remove(file.c_str());
    }
  }
}

}  // namespace
}  // namespace fw_test
