// The screenshot's grab of the whole screen: the desktop's device context
// shows the top-level windows where the display shows them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/paint.h"
#include "platform/win/win.h"

namespace {

// The three channels differ, so a grab that swaps red and blue cannot pass.
constexpr COLORREF kWindowColour = RGB(200, 40, 120);
// Right and bottom lie just outside the window, which is therefore 100 by 80 pixels with its last
// pixel at (139, 109).
constexpr RECT kWindowAt{40, 30, 140, 110};

// Fills the whole client area with the one colour. BeginPaint and EndPaint also mark the area as
// painted; without them WM_PAINT would keep coming.
LRESULT CALLBACK Painted(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    HBRUSH brush = CreateSolidBrush(kWindowColour);
    RECT all;
    GetClientRect(w, &all);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProc(w, message, wparam, lparam);
}

class ScreenGrabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(display::StartHeadless(320, 240), display::Backend::kHeadless);
    WNDCLASS cls;
    cls.lpfnWndProc = Painted;
    cls.lpszClassName = "Grabbed";
    RegisterClass(&cls);
    // WS_POPUP without a border style makes the client area equal to the window's rectangle, so
    // the colour reaches its very edges.
    window_ = CreateWindowEx(0, "Grabbed", "", WS_POPUP | WS_VISIBLE, kWindowAt.left, kWindowAt.top,
                             kWindowAt.right - kWindowAt.left, kWindowAt.bottom - kWindowAt.top, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_TRUE(window_);
    // Sends WM_PAINT straight away, because the tests run no message loop that would deliver it
    // before the grab.
    UpdateWindow(window_);
  }
  void TearDown() override {
    // The window goes first, while the display it belongs to is still running.
    DestroyWindow(window_);
    display::Stop();
  }

  // The grab's steps: the screen's context and size, a compatible bitmap,
  // BitBlt, then the pixels as a bottom-up DIB of `bits` per pixel.
  std::vector<uint8_t> Grab(WORD bits, int* width, int* height) {
    HDC screen = GetDC(nullptr);
    EXPECT_TRUE(screen);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    *width = GetDeviceCaps(screen, HORZRES);
    *height = GetDeviceCaps(screen, VERTRES);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, *width, *height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_TRUE(BitBlt(memory, 0, 0, *width, *height, screen, 0, 0, SRCCOPY));
    // The bitmap must be out of the context before GetDIBits reads it and before it is deleted.
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = *width;
    // A positive height asks for the bottom row first, which the at helpers in the tests rely on.
    info.bmiHeader.biHeight = *height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bits;
    info.bmiHeader.biCompression = BI_RGB;
    // DIB rows are padded to four bytes. For 320 pixels of 16 bits, (5120 + 31) / 32 is 160, times
    // 4 gives 640 bytes.
    const size_t row = size_t((*width * bits + 31) / 32 * 4);
    std::vector<uint8_t> pixels(row * size_t(*height));
    EXPECT_EQ(GetDIBits(memory, bitmap, 0, UINT(*height), pixels.data(), &info, DIB_RGB_COLORS), *height);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
    return pixels;
  }

  HWND window_ = nullptr;
};

TEST_F(ScreenGrabTest, ThirtyTwoBitGrabHoldsTheWindowWhereItIs) {
  int width, height;
  auto pixels = Grab(32, &width, &height);
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 240);
  auto at = [&](int x, int y) {  // bottom row first
    // Turns y around for the bottom-up rows: with height 240, y = 30 is row 209. The bytes of a
    // pixel lie in the order blue, green, red, hence p[2] first.
    const uint8_t* p = &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
    return RGB(p[2], p[1], p[0]);
  };
  // Corners just inside and just outside the window's rectangle.
  EXPECT_EQ(at(kWindowAt.left, kWindowAt.top), kWindowColour);
  EXPECT_EQ(at(kWindowAt.right - 1, kWindowAt.bottom - 1), kWindowColour);
  EXPECT_NE(at(kWindowAt.left - 1, kWindowAt.top), kWindowColour);
  EXPECT_NE(at(kWindowAt.right, kWindowAt.bottom - 1), kWindowColour);
  EXPECT_NE(at(kWindowAt.left, kWindowAt.bottom), kWindowColour);
}

TEST_F(ScreenGrabTest, SixteenBitGrabIsFiveFiveFive) {
  int width, height;
  auto pixels = Grab(16, &width, &height);
  auto at = [&](int x, int y) {
    // Indexing by width alone works because 320 pixels of two bytes fill the 640-byte row without
    // padding.
    size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 2;
    return uint16_t(pixels[i] | (pixels[i + 1] << 8));
  };
  // Each channel keeps its top five bits: 200, 40 and 120 become 25, 5 and 15, which pack to 25600
  // + 160 + 15 = 25775.
  const uint16_t expected = uint16_t((200 >> 3) << 10 | (40 >> 3) << 5 | (120 >> 3));
  EXPECT_EQ(at(kWindowAt.left + 5, kWindowAt.top + 5), expected);
  EXPECT_NE(at(kWindowAt.left - 5, kWindowAt.top + 5), expected);
}

}  // namespace
