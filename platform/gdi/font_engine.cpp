#include "platform/gdi/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>

#include "platform/core/gbk.h"

namespace gdi {

namespace {

// FreeType and fontconfig are not thread-safe across faces: one lock.
std::mutex& EngineLock() {
  static std::mutex lock;
  return lock;
}

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    FcInit();
    std::atexit([] { FcFini(); });  // hands fontconfig's caches back at exit
    return lib;
  }();
  return library;
}

struct FaceChoice {
  std::string file;
  int index = 0;
  std::string family;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  bool has_cjk = false;
};

bool IsChineseRequest(const LOGFONT& log, const std::string& name) {
  if (log.lfCharSet == GB2312_CHARSET || log.lfCharSet == CHINESEBIG5_CHARSET) return true;
  if (name.empty()) return true;
  return std::any_of(name.begin(), name.end(), [](char c) { return (unsigned char)c >= 0x80; });
}

// fontconfig's best face for a family, language, weight and slant.
FaceChoice Match(const std::string& family, bool chinese, int weight, bool italic) {
  FaceChoice choice;
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  if (chinese) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return choice;
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  FcCharSet* charset = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) choice.file = reinterpret_cast<char*>(file);
  if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch) choice.family = reinterpret_cast<char*>(fam);
  FcPatternGetInteger(match, FC_INDEX, 0, &choice.index);
  FcPatternGetInteger(match, FC_WEIGHT, 0, &choice.weight);
  // A regular face that fontconfig would embolden reports the asked weight:
  // it is regular, and we embolden it ourselves.
  FcBool embolden = FcFalse;
  if (FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden) {
    choice.weight = FC_WEIGHT_REGULAR;
  }
  FcPatternGetInteger(match, FC_SLANT, 0, &choice.slant);
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch) {
    choice.has_cjk = FcCharSetHasChar(charset, 0x4E2D) != 0;  // 中
  }
  FcPatternDestroy(match);
  return choice;
}

FaceChoice Choose(const LOGFONT& log, bool* cjk_fallback_needed) {
  static std::map<std::tuple<std::string, bool, int, bool>, FaceChoice> cache;
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, log.lfFaceName, LF_FACESIZE);
  std::string name = GbkToUtf8(face);
  bool chinese = IsChineseRequest(log, name);
  int weight = FcWeightFromOpenType(log.lfWeight <= 0 ? FW_NORMAL : int(log.lfWeight));
  auto key = std::make_tuple(name, chinese, weight, log.lfItalic != 0);
  auto it = cache.find(key);
  FaceChoice choice;
  if (it != cache.end()) {
    choice = it->second;
  } else {
    choice = Match(name, chinese, weight, log.lfItalic != 0);
    if (chinese && !choice.has_cjk) choice = Match("", true, weight, log.lfItalic != 0);
    cache.emplace(key, choice);
  }
  *cjk_fallback_needed = !choice.has_cjk;
  return choice;
}

}  // namespace

struct RealizedFont::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

namespace {

std::unique_ptr<RealizedFont::Face> OpenFace(const std::string& file, int index, int em, int width_px) {
  if (file.empty()) return nullptr;
  auto f = std::make_unique<RealizedFont::Face>();
  if (FT_New_Face(Library(), file.c_str(), index, &f->face) != 0) {
    f->face = nullptr;
    return nullptr;
  }
  FT_Set_Pixel_Sizes(f->face, FT_UInt(std::max(width_px, 0)), FT_UInt(em));
  return f;
}

// Ascent and descent as GDI reports them: the face's Windows metrics.
void VerticalMetrics(FT_Face face, int em, int* ascent, int* descent) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double upem = face->units_per_EM ? face->units_per_EM : 1000;
  double a, d;
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    a = os2->usWinAscent;
    d = os2->usWinDescent;
  } else {
    a = face->ascender;
    d = -face->descender;
  }
  *ascent = int(std::ceil(a * em / upem - 0.01));
  *descent = int(std::ceil(d * em / upem - 0.01));
}

// Cell height over character height for the face (for positive lfHeight).
double CellRatio(FT_Face face) {
  int a = 0, d = 0;
  VerticalMetrics(face, 1000, &a, &d);
  return (a + d) > 0 ? (a + d) / 1000.0 : 1.0;
}

struct CacheKey {
  LOGFONT log;
  bool operator<(const CacheKey& o) const { return std::memcmp(&log, &o.log, sizeof log) < 0; }
};

}  // namespace

RealizedFont::~RealizedFont() = default;

std::shared_ptr<RealizedFont> RealizedFont::For(const LOGFONT& requested) {
  LOGFONT log{};
  log.lfHeight = requested.lfHeight;
  log.lfWidth = requested.lfWidth;
  log.lfEscapement = requested.lfEscapement % 3600;
  log.lfWeight = requested.lfWeight;
  log.lfItalic = requested.lfItalic ? 1 : 0;
  log.lfUnderline = requested.lfUnderline ? 1 : 0;
  log.lfStrikeOut = requested.lfStrikeOut ? 1 : 0;
  log.lfCharSet = requested.lfCharSet;
  log.lfQuality = requested.lfQuality;
  log.lfPitchAndFamily = requested.lfPitchAndFamily;
  size_t n = strnlen(requested.lfFaceName, LF_FACESIZE - 1);
  std::memcpy(log.lfFaceName, requested.lfFaceName, n);

  std::lock_guard<std::mutex> hold(EngineLock());
  static std::map<CacheKey, std::shared_ptr<RealizedFont>> cache;
  static std::list<CacheKey> order;
  auto it = cache.find(CacheKey{log});
  if (it != cache.end()) return it->second;

  std::shared_ptr<RealizedFont> font(new RealizedFont());
  font->log_ = log;
  bool need_fallback = false;
  FaceChoice choice = Choose(log, &need_fallback);
  font->family_ = choice.family;
  font->mono_ = log.lfQuality == NONANTIALIASED_QUALITY;

  // Character height in pixels: negative heights give it, positive ones
  // give the cell height, which the face's metrics turn into it.
  int em = 12;
  auto probe = OpenFace(choice.file, choice.index, 100, 0);
  if (log.lfHeight < 0) {
    em = -log.lfHeight;
  } else if (log.lfHeight > 0) {
    double ratio = probe ? CellRatio(probe->face) : 1.0;
    em = int(std::lround(log.lfHeight / ratio));
  }
  em = std::clamp(em, 1, 1000);
  font->em_ = em;
  int width_px = log.lfWidth > 0 ? std::min<int>(log.lfWidth * 2, 2000) : 0;
  font->primary_ = OpenFace(choice.file, choice.index, em, width_px);
  if (need_fallback) {
    FaceChoice cjk = Match("", true, FC_WEIGHT_REGULAR, false);
    if (cjk.file != choice.file || cjk.index != choice.index) {
      font->fallback_ = OpenFace(cjk.file, cjk.index, em, width_px);
    }
  }
  int weight = log.lfWeight <= 0 ? FW_NORMAL : int(log.lfWeight);
  font->synth_bold_ = weight >= FW_SEMIBOLD && choice.weight < FC_WEIGHT_DEMIBOLD;
  font->synth_italic_ = log.lfItalic && choice.slant == FC_SLANT_ROMAN;
  font->angle_ = log.lfEscapement * M_PI / 1800.0;

  TEXTMETRIC& tm = font->metrics_;
  int ascent = (em * 7 + 4) / 8, descent = em - ascent;
  if (font->primary_) VerticalMetrics(font->primary_->face, em, &ascent, &descent);
  if (log.lfHeight > 0 && ascent + descent != log.lfHeight) {
    descent = std::max(0, int(log.lfHeight) - ascent);  // a cell height is kept exactly
  }
  tm.tmAscent = ascent;
  tm.tmDescent = descent;
  tm.tmHeight = ascent + descent;
  tm.tmInternalLeading = std::max(0, tm.tmHeight - em);
  tm.tmWeight = weight;
  tm.tmItalic = log.lfItalic;
  tm.tmUnderlined = log.lfUnderline;
  tm.tmStruckOut = log.lfStrikeOut;
  tm.tmCharSet = log.lfCharSet;
  tm.tmPitchAndFamily = VARIABLE_PITCH | 0x04 /* TMPF_TRUETYPE */;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = '?';
  tm.tmBreakChar = ' ';
  tm.tmAveCharWidth = (em + 1) / 2;
  if (font->primary_ && FT_Load_Char(font->primary_->face, 'x', FT_LOAD_NO_BITMAP) == 0) {
    tm.tmAveCharWidth = int((font->primary_->face->glyph->advance.x + 32) >> 6);
  }
  tm.tmMaxCharWidth = std::max<LONG>(em, tm.tmAveCharWidth);
  font->underline_offset_ = std::max(1, descent / 2);
  font->line_thickness_ = std::max(1, em / 16);

  cache.emplace(CacheKey{log}, font);
  order.push_back(CacheKey{log});
  if (order.size() > 96) {  // keep the cache bounded; holders keep theirs
    cache.erase(order.front());
    order.pop_front();
  }
  return font;
}

const Glyph& RealizedFont::GlyphOf(char32_t ch) {
  std::lock_guard<std::mutex> hold(lock_);
  auto it = glyphs_.find(ch);
  if (it != glyphs_.end()) return it->second;
  Glyph& g = glyphs_[ch];
  std::lock_guard<std::mutex> engine(EngineLock());
  Render(ch, g);
  return g;
}

void RealizedFont::Render(char32_t ch, Glyph& out) {
  Face* face = nullptr;
  FT_UInt index = 0;
  if (primary_) {
    index = FT_Get_Char_Index(primary_->face, FT_ULong(ch));
    if (index) face = primary_.get();
  }
  if (!face && fallback_) {
    index = FT_Get_Char_Index(fallback_->face, FT_ULong(ch));
    if (index) face = fallback_.get();
  }
  if (!face) face = primary_ ? primary_.get() : fallback_.get();
  if (!face) {  // no face at all: an empty box keeps the layout
    out.advance = ch < 0x80 ? (em_ + 1) / 2 : em_;
    return;
  }
  FT_Face f = face->face;
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (angle_ != 0 ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_LIGHT);
  if (FT_Load_Glyph(f, index, flags) != 0 || f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    out.advance = ch < 0x80 ? (em_ + 1) / 2 : em_;
    return;
  }
  FT_GlyphSlot slot = f->glyph;
  if (synth_bold_) FT_GlyphSlot_Embolden(slot);
  if (synth_italic_) FT_GlyphSlot_Oblique(slot);
  out.advance = int((slot->advance.x + 32) >> 6);
  if (angle_ != 0) {
    FT_Matrix m;
    m.xx = FT_Fixed(std::lround(std::cos(angle_) * 65536));
    m.xy = FT_Fixed(std::lround(-std::sin(angle_) * 65536));
    m.yx = FT_Fixed(std::lround(std::sin(angle_) * 65536));
    m.yy = m.xx;
    FT_Outline_Transform(&slot->outline, &m);
  }
  if (FT_Render_Glyph(slot, mono_ ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bm = slot->bitmap;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.width = int(bm.width);
  out.rows = int(bm.rows);
  out.coverage.assign(size_t(out.width) * size_t(out.rows), 0);
  for (int y = 0; y < out.rows; ++y) {
    const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
    uint8_t* dst = &out.coverage[size_t(y) * size_t(out.width)];
    for (int x = 0; x < out.width; ++x) {
      dst[x] = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0) : row[x];
    }
  }
}

std::u32string DecodeGbk(const char* text, size_t length, std::vector<size_t>* offsets) {
  // One conversion per distinct double-byte character, remembered.
  static std::atomic<char32_t> table[126 * 256];
  std::u32string out;
  if (!text) return out;
  out.reserve(length);
  size_t i = 0;
  while (i < length) {
    auto b = static_cast<unsigned char>(text[i]);
    if (!IsGbkLeadByte(b)) {
      if (offsets) offsets->push_back(i);
      out.push_back(b < 0x80 ? char32_t(b) : char32_t(0x20AC));  // 0x80 is the euro sign
      ++i;
      continue;
    }
    if (i + 1 >= length) break;  // a lone lead byte at the end is dropped
    auto t = static_cast<unsigned char>(text[i + 1]);
    std::atomic<char32_t>& slot = table[(b - 0x81) * 256 + t];
    char32_t ch = slot.load(std::memory_order_relaxed);
    if (ch == 0) {
      std::u32string one = GbkToUtf32(std::string_view(text + i, 2));
      ch = one.size() == 1 ? one[0] : U'?';
      slot.store(ch, std::memory_order_relaxed);
    }
    if (offsets) offsets->push_back(i);
    out.push_back(ch);
    i += 2;
  }
  return out;
}

}  // namespace gdi
