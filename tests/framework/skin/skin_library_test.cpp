// The skin library's painting: a painted window and a dialog left to the
// library erase to the skin's background colour, a dialog that erases
// itself keeps its own ground, a window's handed background comes back at
// each erase, and a window that goes takes its own procedure back.
#include "framework/skin_library.h"

#include <gtest/gtest.h>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "support/temp_folder.h"

namespace {

constexpr COLORREF kOwnGround = RGB(10, 20, 30);
constexpr COLORREF kSkinGround = RGB(200, 100, 50);
int g_own_erases = 0;

// A window that erases its own ground.
LRESULT CALLBACK OwnGroundProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_ERASEBKGND) return ::DefWindowProc(window, message, wparam, lparam);
  ++g_own_erases;
  RECT client{};
  ::GetClientRect(window, &client);
  HBRUSH brush = ::CreateSolidBrush(kOwnGround);
  ::FillRect(reinterpret_cast<HDC>(wparam), &client, brush);
  ::DeleteObject(brush);
  return 1;
}

class SkinLibraryPainting : public ::testing::Test {
 protected:
  void SetUp() override {
    display::StartHeadless(320, 240);
    WNDCLASS type{};
    type.lpfnWndProc = OwnGroundProc;
    type.lpszClassName = "SkinLibraryTest";
    ::RegisterClass(&type);
    folder.Write("skin1/skin.ini", "[SKIN]\r\nName=test\r\n[FRAMECOLOR]\r\nRightIn=200 100 50\r\n");
    g_own_erases = 0;
  }
  void TearDown() override {
    CSkinLibrary::Instance().UnloadSkin();
    display::Stop();
  }
  HWND Make() {
    return ::CreateWindowEx(0, "SkinLibraryTest", "", WS_POPUP, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
  }
  // The window's background as an erase draws it, at one pixel.
  COLORREF Erased(HWND window) {
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 40, 30);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::SendMessage(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
    const COLORREF at = ::GetPixel(memory, 20, 15);
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return at;
  }
  void LoadSkin() { CSkinLibrary::Instance().LoadSkin((folder.path() + "/skin1/skin.ini").c_str(), 1); }

  TempFolder folder;
};

TEST_F(SkinLibraryPainting, ADialogLeftToTheLibraryTakesTheSkinsGroundAndOneThatErasesItselfKeepsItsOwn) {
  CSkinLibrary& library = CSkinLibrary::Instance();
  HWND left = Make(), itself = Make();
  library.SetDialogEraseBkgnd(left, FALSE);
  library.SetDialogEraseBkgnd(itself, TRUE);
  // No skin yet: both erase their own ground.
  EXPECT_EQ(Erased(left), kOwnGround);
  LoadSkin();
  EXPECT_EQ(Erased(left), kSkinGround);
  EXPECT_EQ(Erased(itself), kOwnGround);
  EXPECT_EQ(g_own_erases, 2);
  // A painted window (the main frame) takes the skin's ground as well.
  HWND frame = Make();
  library.SkinWindow(frame, 128);
  EXPECT_EQ(Erased(frame), kSkinGround);
  for (HWND w : {left, itself, frame}) ::DestroyWindow(w);
}

TEST_F(SkinLibraryPainting, AHandedBackgroundComesBackAtEachEraseAndAGoneWindowKeepsNothing) {
  HWND view = Make();
  HDC screen = ::GetDC(nullptr);
  HDC drawn = ::CreateCompatibleDC(screen);
  HBITMAP picture = ::CreateCompatibleBitmap(screen, 40, 30);
  HGDIOBJ old = ::SelectObject(drawn, picture);
  const RECT all{0, 0, 40, 30};
  HBRUSH green = ::CreateSolidBrush(RGB(0, 160, 0));
  ::FillRect(drawn, &all, green);
  CSkinLibrary::Instance().SetBackgroundDC(view, drawn);
  // The caller goes on drawing into its buffer: the library kept its copy.
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  ::FillRect(drawn, &all, red);
  EXPECT_EQ(Erased(view), RGB(0, 160, 0));
  EXPECT_EQ(g_own_erases, 0);
  // A window made later under the same handle knows nothing of it.
  ::DestroyWindow(view);
  EXPECT_EQ(::GetWindowLongPtr(view, GWLP_WNDPROC), 0);
  HWND next = Make();
  EXPECT_EQ(Erased(next), kOwnGround);
  ::DestroyWindow(next);
  ::SelectObject(drawn, old);
  for (HGDIOBJ o : {HGDIOBJ(picture), HGDIOBJ(green), HGDIOBJ(red)}) ::DeleteObject(o);
  ::DeleteDC(drawn);
  ::ReleaseDC(nullptr, screen);
}

}  // namespace
