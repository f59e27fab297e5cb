// Picture files: every BMP depth and PNG read to the same pixels in the
// same rows, transparency laid over the caller's colour, and truncated,
// oversized or malformed files refused with their reason, never read past
// their end.
#include "platform/gdi/picture_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gdi/gdi.h"
#include "support/pictures.h"
#include "support/temp_folder.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

uint32_t Argb(COLORREF c) { return 0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

void Put(std::string& file, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) file[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

TEST(PictureFile, EveryFormatReadsTheSamePixels) {
  constexpr int kWidth = 13, kHeight = 7;  // odd: rows of 1 and 4 bits end inside a byte
  for (const PictureFileCase& c : PatternInEveryFormat(kWidth, kHeight)) {
    std::string error;
    std::optional<gdi::Picture> picture = gdi::DecodePicture(Bytes(c.bytes), &error);
    ASSERT_TRUE(picture) << c.name << ": " << error;
    ASSERT_EQ(picture->width, kWidth) << c.name;
    ASSERT_EQ(picture->height, kHeight) << c.name;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        wrong += picture->argb[size_t(y) * kWidth + size_t(x)] != Argb(PatternColour(c.colours, x, y, kHeight));
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST(PictureFile, OlderAndNewerBmpHeadersAndMaskedPixels) {
  // A core header (12 bytes, 3-byte palette entries) and a 32-bit file with
  // bit fields that put blue in the high byte.
  std::string core(14 + 12 + 2 * 3 + 4, '\0');
  Put(core, 0, 0x4D42, 2);
  Put(core, 10, 14 + 12 + 6, 4);
  Put(core, 14, 12, 4);
  Put(core, 18, 2, 2);  // 2 x 1
  Put(core, 20, 1, 2);
  Put(core, 22, 1, 2);
  Put(core, 24, 1, 2);  // 1 bit
  Put(core, 26, 0xFF0000, 3);  // entry 0: red (bytes B, G, R)
  Put(core, 29, 0x0000FF, 3);  // entry 1: blue
  core[32] = char(0x40);       // pixels 0 and 1: indices 0, 1
  std::string masked(14 + 40 + 12 + 4, '\0');
  Put(masked, 0, 0x4D42, 2);
  Put(masked, 10, 14 + 40 + 12, 4);
  Put(masked, 14, 40, 4);
  Put(masked, 18, 1, 4);
  Put(masked, 22, 1, 4);
  Put(masked, 26, 1, 2);
  Put(masked, 28, 32, 2);
  Put(masked, 30, 3, 4);  // bit fields
  Put(masked, 54, 0x000000FF, 4);  // red in the low byte
  Put(masked, 58, 0x0000FF00, 4);
  Put(masked, 62, 0xFF000000u, 4);  // blue in the high byte
  Put(masked, 66, 0x80004020u, 4);
  std::string error;
  auto a = gdi::DecodePicture(Bytes(core), &error);
  ASSERT_TRUE(a) << error;
  EXPECT_EQ(a->argb, (std::vector<uint32_t>{Argb(kRed), Argb(kBlue)}));
  auto b = gdi::DecodePicture(Bytes(masked), &error);
  ASSERT_TRUE(b) << error;
  EXPECT_EQ(b->argb, std::vector<uint32_t>{Argb(RGB(0x20, 0x40, 0x80))});
}

TEST(PictureFile, TransparentPixelsTakeTheCallersColour) {
  const std::string png = PngFile(2, 1, [](int, int) { return kRed; }, [](int x, int) { return x == 0 ? 255 : 0; });
  std::string error;
  auto picture = gdi::DecodePicture(Bytes(png), &error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->argb[1] >> 24, 0u);
  HBITMAP bitmap = gdi::PictureToBitmap(*picture, kBlue);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(PixelOf(bitmap, 0, 0), kRed);
  EXPECT_EQ(PixelOf(bitmap, 1, 0), kBlue);
  DeleteObject(bitmap);
}

TEST(PictureFile, BadFilesAreRefusedWithTheirReason) {
  const std::string bmp = SolidBmp(4, 4, kRed);
  const std::string png = PngFile(40, 40, [](int x, int y) { return PatternColour(16, x, y, 40); });
  auto with = [](std::string file, size_t at, uint32_t value, int bytes) {
    Put(file, at, value, bytes);
    return file;
  };
  // A header that asks for more pixels than the bounds allow, with no pixels.
  std::string huge = with(SolidBmp(1, 1, kRed), 18, 5000, 4);
  Put(huge, 22, 5000, 4);
  std::string wide_png = PngFile(gdi::kMaxPictureSide + 1, 1, [](int, int) { return kRed; });
  struct Case {
    const char* name;
    std::string file;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", "", "empty"},
      {"text", "hello, world", "not a BMP or PNG"},
      {"only the magic", "BM", "truncated"},
      {"one pixel byte short", bmp.substr(0, bmp.size() - 1), "truncated"},
      {"pixels past the end", with(bmp, 10, 0xFFFFFFF0u, 4), "truncated"},
      {"header past the end", with(bmp, 14, 0x7FFFFFFF, 4), "truncated"},
      {"header too small", with(bmp, 14, 8, 4), "malformed"},
      {"no width", with(bmp, 18, 0, 4), "malformed"},
      {"height of -2^31", with(bmp, 22, 0x80000000u, 4), "too large"},
      {"too wide", with(bmp, 18, 100000, 4), "too large"},
      {"too many pixels", huge, "too large"},
      {"16 bits per pixel", with(bmp, 28, 16, 2), "16 bits"},
      {"run-length compressed", with(bmp, 30, 1, 4), "compression 1"},
      {"png cut in its pixels", png.substr(0, png.size() * 2 / 3), "truncated"},
      {"png cut in its header", png.substr(0, 20), "truncated"},
      {"png too wide", wide_png, "too large"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(gdi::DecodePicture(Bytes(c.file), &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
  // A palette index beyond the palette reads as black, as Windows draws it.
  std::string error;
  auto stray = gdi::DecodePicture(Bytes(BmpFile(2, 1, 8, [](int x, int) { return x == 0 ? 0 : 7; }, {kRed})), &error);
  ASSERT_TRUE(stray) << error;
  EXPECT_EQ(stray->argb, (std::vector<uint32_t>{Argb(kRed), Argb(RGB(0, 0, 0))}));
}

TEST(PictureFile, FilesAreFoundAsProgramPathsAndBounded) {
  TempFolder folder;
  std::filesystem::create_directories(folder.path() + "/Faces");
  {
    std::ofstream out(folder.path() + "/Faces/7.bmp", std::ios::binary);
    out << SolidBmp(3, 2, kBlue);
  }
  // The program writes the folder its own way: backslashes, another case.
  HBITMAP bitmap = LoadPictureFile(folder.path() + "\\faces\\7.BMP");
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(PixelOf(bitmap, 2, 1), kBlue);
  DeleteObject(bitmap);

  std::string error;
  EXPECT_EQ(LoadPictureFile(folder.path() + "/Faces/none.bmp", kPictureBackground, &error), nullptr);
  EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
  // Past the file bound nothing is decoded: a sparse file costs no disk.
  const std::string big = folder.path() + "/big.bmp";
  { std::ofstream(big, std::ios::binary) << SolidBmp(1, 1, kRed); }
  std::filesystem::resize_file(big, gdi::kMaxPictureFileBytes + 1);
  EXPECT_EQ(LoadPictureFile(big, kPictureBackground, &error), nullptr);
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

}  // namespace
