// The pictures text makes, pinned: every font the program uses (sizes,
// bold, italic, underline, rotated, unsmoothed, a Latin face with its CJK
// fallback) draws a table of strings, and the pixels, metrics and extents
// fold into one digest, taken when each size still opened the font file on
// its own. Sizes are drawn interleaved, so a size that draws with another
// size's scale changes the digest.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/face_choice.h"
#include "platform/gdi/font_engine.h"
#include "platform/gdi/font_faces.h"
#include FT_SYNTHESIS_H
#include "platform/gdi/surface_fixture.h"

namespace {

struct FontCase {
  int height, width, escapement, weight;
  bool italic, underline;
  BYTE quality;
  const char* face;
};

const FontCase kFonts[] = {
    {-12, 0, 0, FW_NORMAL, false, false, PROOF_QUALITY, "宋体"},
    {-12, 0, 0, FW_BOLD, false, false, PROOF_QUALITY, "宋体"},
    {-16, 0, 0, FW_NORMAL, false, false, PROOF_QUALITY, "宋体"},
    {-16, 0, 0, FW_BOLD, false, false, PROOF_QUALITY, "宋体"},
    {-16, 0, 900, FW_BOLD, false, false, PROOF_QUALITY, "宋体"},
    {-16, 0, 2700, FW_BOLD, false, false, PROOF_QUALITY, "宋体"},
    {-14, 0, 0, FW_NORMAL, true, true, PROOF_QUALITY, "宋体"},
    {20, 0, 0, FW_NORMAL, false, false, PROOF_QUALITY, "宋体"},
    {40, 24, 0, FW_BOLD, false, false, PROOF_QUALITY, "宋体"},
    {-15, 0, 0, FW_NORMAL, false, false, NONANTIALIASED_QUALITY, "宋体"},
    {-13, 0, 0, FW_NORMAL, false, false, DEFAULT_QUALITY, "Arial"},
    {-13, 0, 0, FW_BOLD, true, false, DEFAULT_QUALITY, "Arial"},
    {-12, 0, 0, FW_NORMAL, false, false, DEFAULT_QUALITY, "System"},
};

const char* const kStrings[] = {
    "东南西北中发白 ABC",
    "正在连接游戏服务器......",
    "Wg|0123456789,.;!?",
    "碰、吃、杠、胡！（财神）",
};

TEST(TextPictures, StayTheSameForEveryFontTheProgramUses) {
  // The digest belongs to the fonts and FreeType it was taken with.
  LOGFONT song{};
  song.lfHeight = -12;
  song.lfCharSet = GB2312_CHARSET;
  std::strcpy(song.lfFaceName, "宋体");
  const std::string family = gdi::RealizedFont::For(song)->family();
  if (family != "WenQuanYi Zen Hei") GTEST_SKIP() << "digest taken with WenQuanYi Zen Hei, not " << family;

  uint64_t digest = 1469598103934665603ull;
  auto fold = [&](const void* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      digest ^= static_cast<const uint8_t*>(bytes)[i];
      digest *= 1099511628211ull;
    }
  };
  for (const char* text : kStrings) {
    for (const FontCase& f : kFonts) {
      SCOPED_TRACE(std::to_string(f.height) + " " + std::to_string(f.escapement) + " " + f.face);
      HFONT font = CreateFont(f.height, f.width, f.escapement, 0, f.weight, f.italic, f.underline, 0,
                              GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, f.quality,
                              VARIABLE_PITCH, f.face);
      TestSurface s(480, 480);
      s.Fill(0xFFFFFF);
      HGDIOBJ old = SelectObject(s.dc, font);
      SetBkMode(s.dc, TRANSPARENT);
      SetTextColor(s.dc, RGB(20, 40, 60));
      const int length = int(std::strlen(text));
      TEXTMETRIC tm{};
      SIZE extent{};
      ASSERT_TRUE(GetTextMetrics(s.dc, &tm));
      ASSERT_TRUE(GetTextExtentPoint32(s.dc, text, length, &extent));
      // Rotated runs start at the middle, level ones at the left.
      ASSERT_TRUE(TextOut(s.dc, f.escapement ? 240 : 8, 240, text, length));
      EXPECT_NE(s.Ink(0xFFFFFF), (RECT{}));
      const LONG figures[] = {tm.tmHeight,       tm.tmAscent,      tm.tmDescent, tm.tmInternalLeading,
                              tm.tmAveCharWidth, tm.tmMaxCharWidth, extent.cx,   extent.cy};
      fold(figures, sizeof figures);
      fold(s.bits, size_t(s.width) * size_t(s.height) * sizeof *s.bits);
      SelectObject(s.dc, old);
      DeleteObject(font);
    }
  }
  EXPECT_EQ(digest, 0x304289cbc8f134b9ull) << std::hex << digest;
}

bool IsFontFile(const std::string& path) {
  for (const char* kind : {".ttc", ".ttf", ".otf", ".pfb"})
    if (path.size() > 4 && path.compare(path.size() - 4, 4, kind) == 0) return true;
  return false;
}

// How many times each font file is mapped into this process or open in it.
std::map<std::string, int> FontFileUses() {
  std::map<std::string, int> files;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t path = line.find('/');
    if (path != std::string::npos && IsFontFile(line.substr(path))) ++files[line.substr(path)];
  }
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    const std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
    if (IsFontFile(target)) ++files[target];
  }
  return files;
}

// A chat line may switch size, weight or slant with every word: each new
// font shares the font file already open instead of opening or mapping it
// again.
TEST(TextPictures, EveryFontOfAFileSharesOneOpeningOfIt) {
  for (int k = 0; k < 150; ++k) {
    HFONT font = CreateFont(-(8 + k % 60), 0, 0, 0, k % 2 ? FW_BOLD : FW_NORMAL, k % 3 == 0, 0, 0,
                            GB2312_CHARSET, 0, 0, 0, 0, k % 5 ? "宋体" : "Arial");
    TestSurface s(64, 64);
    HGDIOBJ old = SelectObject(s.dc, font);
    ASSERT_TRUE(TextOut(s.dc, 0, 0, "中A", 3));
    SelectObject(s.dc, old);
    DeleteObject(font);
  }
  const std::map<std::string, int> files = FontFileUses();
  EXPECT_FALSE(files.empty());
  for (const auto& [file, count] : files) EXPECT_EQ(count, 1) << file;
}

// The interface thread and the communication thread's wait dialog draw
// text at the same time, with sizes of the same file: each thread's glyphs
// are the ones its own size draws (compared with fonts that differ only in
// their underline, which is drawn apart from the glyphs).
TEST(TextPictures, ThreadsDrawingOtherSizesOfOneFileGetTheirOwnGlyphs) {
  auto font = [](int height, bool underline) {
    LOGFONT log{};
    log.lfHeight = height;
    log.lfUnderline = underline;
    log.lfCharSet = GB2312_CHARSET;
    std::strcpy(log.lfFaceName, "宋体");
    return gdi::RealizedFont::For(log);
  };
  constexpr char32_t kFirst = 0x5000;
  constexpr int kChars = 200;
  auto draw = [&](int height) {
    auto f = font(height, false);
    for (int i = 0; i < kChars; ++i) f->GlyphOf(kFirst + char32_t(i));
  };
  std::thread other(draw, -17);
  draw(-13);
  other.join();
  for (int height : {-13, -17}) {
    auto drawn = font(height, false), alone = font(height, true);
    for (int i = 0; i < kChars; ++i) {
      const auto a = drawn->GlyphOf(kFirst + char32_t(i)), b = alone->GlyphOf(kFirst + char32_t(i));
      ASSERT_EQ(a->coverage, b->coverage) << height << " " << i;
      ASSERT_EQ(a->advance, b->advance);
      ASSERT_EQ(a->top, b->top);
    }
  }
}

// A flood of characters never seen before, large: the rendered glyphs of
// all fonts stay within their budget, and those of ordinary text stay
// kept whatever the large ones do.
TEST(TextPictures, RenderedGlyphsStayWithinTheirBudget) {
  LOGFONT log{};
  log.lfCharSet = GB2312_CHARSET;
  std::strcpy(log.lfFaceName, "宋体");
  log.lfHeight = -12;
  auto small = gdi::RealizedFont::For(log);
  std::vector<std::shared_ptr<const gdi::Glyph>> before;
  for (char32_t ch = 0x6000; ch < 0x6000 + 100; ++ch) before.push_back(small->GlyphOf(ch));
  const size_t small_bytes = gdi::RealizedFont::GlyphBytes();
  log.lfHeight = -120;
  auto large = gdi::RealizedFont::For(log);
  size_t drawn = 0;
  for (char32_t ch = 0x4E00; ch < 0x4E00 + 600; ++ch) drawn += gdi::GlyphCache::CostOf(*large->GlyphOf(ch));
  EXPECT_GT(drawn, gdi::RealizedFont::kLargeGlyphBudget);
  EXPECT_LE(gdi::RealizedFont::LargeGlyphBytes(), gdi::RealizedFont::kLargeGlyphBudget);
  EXPECT_EQ(gdi::RealizedFont::GlyphBytes(), small_bytes);
  for (char32_t ch = 0x6000; ch < 0x6000 + 100; ++ch) {
    EXPECT_EQ(small->GlyphOf(ch), before[ch - 0x6000]) << "glyph " << uint32_t(ch) << " was rendered again";
  }
}

// What FreeType's own loaded glyph moves the pen by, rounded to whole
// pixels as drawing rounds it: the glyph of the face a "宋体" request lands
// on, loaded at the font's size with the light hinting text is drawn with,
// and emboldened as a bold font on a regular face is.
int LoadedAdvance(const gdi::RealizedFont& font, char32_t ch) {
  std::lock_guard<std::mutex> lock(gdi::FontEngineLock());
  const LOGFONT& log = font.log();
  const gdi::FaceChoice choice = gdi::ChooseFace(reinterpret_cast<const char*>(u8"宋体"), true,
                                                 FcWeightFromOpenType(int(log.lfWeight)), log.lfItalic != 0);
  EXPECT_TRUE(choice.has_cjk) << choice.family << ": its characters would come from another face";
  FT_Face face = gdi::SharedFace(choice.file, choice.index);
  if (!face) return -1;
  gdi::FaceSize size(face, font.em(), 0);
  FT_Face sized = size.Activate();
  if (FT_Load_Glyph(sized, FT_Get_Char_Index(sized, FT_ULong(ch)), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0)
    return -1;
  if (log.lfWeight >= FW_SEMIBOLD && choice.weight < FC_WEIGHT_DEMIBOLD) FT_GlyphSlot_Embolden(sized->glyph);
  return int((sized->glyph->advance.x + 32) >> 6);
}

// Measuring reads the face's metrics without loading the glyphs; the pen
// moves by what FreeType's loaded glyph advances, in every style.
TEST(TextPictures, AdvancesAreTheLoadedGlyphsAdvances) {
  for (int weight : {FW_NORMAL, FW_BOLD}) {
    for (BYTE italic : {0, 1}) {
      for (LONG height : {-12, -37, -300}) {
        LOGFONT log{};
        log.lfHeight = height;
        log.lfWeight = weight;
        log.lfItalic = italic;
        log.lfCharSet = GB2312_CHARSET;
        std::strcpy(log.lfFaceName, "宋体");
        auto font = gdi::RealizedFont::For(log);
        for (char32_t ch : std::u32string(U"aWi. 1麻将한\U0010FFFF")) {
          const int measured = font->Advance(ch);
          EXPECT_EQ(measured, LoadedAdvance(*font, ch)) << height << " " << weight << " " << uint32_t(ch);
          EXPECT_EQ(font->GlyphOf(ch)->advance, measured) << height << " " << weight << " " << uint32_t(ch);
          EXPECT_GT(measured, 0) << height << " " << uint32_t(ch);
        }
      }
    }
  }
}

}  // namespace
