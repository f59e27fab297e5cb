// BMP files: each pixel depth read to the right colours in the right rows,
// and malformed files refused without reading past their end.
#include "platform/gdi/bmp_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/gdi.h"
#include "support/pictures.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 200, 0);

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// The bitmap's pixel at (x, y), read through a DC.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

TEST(BmpFile, EachDepthReadsItsRowsInOrder) {
  // Row 0 red, row 1 blue; column 2 green.
  auto colour = [](int x, int y) { return x == 2 ? kGreen : y == 0 ? kRed : kBlue; };
  auto index = [](int x, int y) { return x == 2 ? 2 : y == 0 ? 0 : 1; };
  const std::vector<COLORREF> palette = {kRed, kBlue, kGreen};
  struct Case {
    const char* name;
    std::string file;
    bool with_green;
  };
  const Case cases[] = {
      {"24 bottom-up", BmpFile(5, 2, 24, colour), true},
      {"24 top-down", BmpFile(5, 2, 24, colour, {}, true), true},
      {"8 with palette", BmpFile(5, 2, 8, index, palette), true},
      {"1 bit", BmpFile(5, 2, 1, [](int, int y) { return y; }, {kRed, kBlue}), false},
  };
  for (const Case& c : cases) {
    HBITMAP bitmap = LoadBmpBytes(Bytes(c.file));
    ASSERT_NE(bitmap, nullptr) << c.name;
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 5) << c.name;
    EXPECT_EQ(info.bmHeight, 2) << c.name;
    EXPECT_EQ(PixelOf(bitmap, 0, 0), kRed) << c.name;
    EXPECT_EQ(PixelOf(bitmap, 4, 1), kBlue) << c.name;
    if (c.with_green) {
      EXPECT_EQ(PixelOf(bitmap, 2, 1), kGreen) << c.name;
    }
    DeleteObject(bitmap);
  }
}

TEST(BmpFile, MalformedFilesGiveNothing) {
  const std::string good = SolidBmp(4, 4, kRed);
  auto with = [&](size_t at, uint32_t value, int bytes) {
    std::string bad = good;
    for (int i = 0; i < bytes; ++i) bad[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return bad;
  };
  const std::string cases[] = {
      "",
      "BM",
      good.substr(0, good.size() - 1),    // one pixel byte short
      with(0, 0x4D43, 2),                 // not "BM"
      with(18, 0, 4),                     // no width
      with(18, 100000, 4),                // too wide
      with(22, 0x80000000u, 4),           // height of -2^31
      with(28, 16, 2),                    // 16 bits per pixel
      with(30, 1, 4),                     // run-length compressed
      with(10, 0xFFFFFFF0u, 4),           // pixels past the end
      with(14, 8, 4),                     // header too small
      with(14, 0x7FFFFFFF, 4),            // header past the end
  };
  for (const std::string& bad : cases) EXPECT_EQ(LoadBmpBytes(Bytes(bad)), nullptr) << bad.size();
  // A palette index beyond the palette reads as black.
  std::string stray = BmpFile(2, 1, 8, [](int x, int) { return x == 0 ? 0 : 7; }, {kRed});
  HBITMAP bitmap = LoadBmpBytes(Bytes(stray));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(PixelOf(bitmap, 0, 0), kRed);
  EXPECT_EQ(PixelOf(bitmap, 1, 0), RGB(0, 0, 0));
  DeleteObject(bitmap);
  EXPECT_EQ(LoadBmpFile("no such folder\\no.bmp"), nullptr);
  EXPECT_EQ(LoadBmpFile(nullptr), nullptr);
}

}  // namespace
