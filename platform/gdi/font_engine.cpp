#include "platform/gdi/font_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/core/gbk.h"
#include "platform/core/lru_map.h"
#include "platform/gdi/face_choice.h"
#include "platform/gdi/font_faces.h"

namespace gdi {

namespace {

bool IsChineseRequest(const LOGFONT& log, const std::string& name) {
  if (log.lfCharSet == GB2312_CHARSET || log.lfCharSet == CHINESEBIG5_CHARSET) return true;
  if (name.empty()) return true;
  return std::any_of(name.begin(), name.end(), [](char c) { return (unsigned char)c >= 0x80; });
}

FaceChoice Choose(const LOGFONT& log) {
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, log.lfFaceName, LF_FACESIZE);
  const std::string name = GbkToUtf8(face);
  const int weight = FcWeightFromOpenType(log.lfWeight <= 0 ? FW_NORMAL : int(log.lfWeight));
  return ChooseFace(name, IsChineseRequest(log, name), weight, log.lfItalic != 0);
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

// LOGFONTs compare as their bytes: For() zeroes all it does not read.
struct LogLess {
  bool operator()(const LOGFONT& a, const LOGFONT& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};

// What a font is made of: the face its name landed on and the rest of its
// LOGFONT. Names that land on one face share one font.
struct Realized {
  FaceChoice face;
  LOGFONT log;  // its face name left empty
  bool operator<(const Realized& o) const {
    if (auto order = face <=> o.face; order != 0) return order < 0;
    return LogLess()(log, o.log);
  }
};

using FontRef = std::shared_ptr<RealizedFont>;

// What a font's glyphs are drawn from: its faces, size and style. Fonts
// that differ in their underline, or that are made again after the cache
// let them go, draw the same glyphs and find them in the glyph cache
// under the same number.
struct Raster {
  std::string file;
  int index = 0;
  std::string fallback_file;  // none when the face has CJK itself
  int fallback_index = 0;
  int em = 0;
  int width_px = 0;
  bool synth_bold = false;
  bool synth_italic = false;
  LONG escapement = 0;
  bool mono = false;
  auto operator<=>(const Raster&) const = default;
};

// Rasters remembered with the number of their glyphs: more than the fonts
// kept, as a number costs a few bytes and its glyphs far more.
constexpr size_t kKeptRasters = 1024;

uint64_t GlyphSerialOf(const Raster& raster) {
  static plat::LruMap<Raster, uint64_t> serials{kKeptRasters};
  static uint64_t next = 1;
  if (const uint64_t* known = serials.Find(raster)) return *known;
  serials.Put(raster, next);
  return next++;
}

// The fonts kept for the next HFONT that asks, by what they are made of,
// and the answers for the LOGFONTs asked lately, which spare those the
// face lookup.
struct FontCache {
  plat::LruMap<Realized, FontRef> made{RealizedFont::kKeptFonts};
  plat::LruMap<LOGFONT, FontRef, LogLess> asked{RealizedFont::kKeptRequests};
};

GlyphCache& Glyphs() {
  static GlyphCache cache(RealizedFont::kGlyphBudget);
  return cache;
}

// Glyphs of fonts past kLargeEm have a budget of their own: a page that
// draws a few letters a screen high cannot push out the glyphs the table's
// own text draws from.
GlyphCache& LargeGlyphs() {
  static GlyphCache cache(RealizedFont::kLargeGlyphBudget);
  return cache;
}

AdvanceCache& Advances() {
  static AdvanceCache cache(RealizedFont::kKeptAdvances);
  return cache;
}

// Characters beyond Unicode share one key and one glyph (the face's
// missing-glyph box).
constexpr char32_t kPastUnicode = 0x110000;
constexpr int kCharBits = 21;

}  // namespace

RealizedFont::RealizedFont() {
  static std::atomic<uint64_t> next{1};
  identity_ = next.fetch_add(1, std::memory_order_relaxed);
}

RealizedFont::~RealizedFont() {
  std::lock_guard<std::mutex> hold(FontEngineLock());
  primary_.reset();
  fallback_.reset();
}

size_t RealizedFont::GlyphBytes() { return Glyphs().bytes(); }
size_t RealizedFont::LargeGlyphBytes() { return LargeGlyphs().bytes(); }

GlyphCache& RealizedFont::GlyphsOfThisSize() const { return em_ > kLargeEm ? LargeGlyphs() : Glyphs(); }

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

  // Fonts the caches let go are destroyed after the lock is released:
  // their destructor takes the lock.
  std::optional<std::pair<Realized, FontRef>> dropped_made;
  std::optional<std::pair<LOGFONT, FontRef>> dropped_asked;
  std::lock_guard<std::mutex> hold(FontEngineLock());
  static FontCache cache;
  if (FontRef* known = cache.asked.Find(log)) return *known;

  FontLibrary();
  Realized made{Choose(log), log};
  std::memset(made.log.lfFaceName, 0, sizeof made.log.lfFaceName);
  FontRef font;
  if (FontRef* same = cache.made.Find(made)) {
    font = *same;
  } else {
    font = Make(log, made.face);
    dropped_made = cache.made.Put(made, font);
  }
  dropped_asked = cache.asked.Put(log, font);
  return font;
}

std::shared_ptr<RealizedFont> RealizedFont::Make(const LOGFONT& log, const FaceChoice& choice) {
  std::shared_ptr<RealizedFont> font(new RealizedFont());
  font->log_ = log;
  const bool need_fallback = !choice.has_cjk;
  font->family_ = choice.family;
  font->mono_ = log.lfQuality == NONANTIALIASED_QUALITY;
  FT_Face face = SharedFace(choice.file, choice.index);

  // Character height in pixels: negative heights give it, positive ones
  // give the cell height, which the face's metrics turn into it.
  int em = 12;
  if (log.lfHeight < 0) {
    em = -log.lfHeight;
  } else if (log.lfHeight > 0) {
    double ratio = face ? CellRatio(face) : 1.0;
    em = int(std::lround(log.lfHeight / ratio));
  }
  em = std::clamp(em, 1, 1000);
  font->em_ = em;
  int width_px = log.lfWidth > 0 ? std::min<int>(log.lfWidth * 2, 2000) : 0;
  auto sized = [&](FT_Face f) -> std::unique_ptr<FaceSize> {
    auto s = std::make_unique<FaceSize>(f, em, width_px);
    return s->ok() ? std::move(s) : nullptr;
  };
  font->primary_ = sized(face);
  Raster raster;
  if (font->primary_) {
    raster.file = choice.file;
    raster.index = choice.index;
  }
  if (need_fallback) {
    const FaceChoice cjk = ChooseFace("", true, FC_WEIGHT_REGULAR, false);
    if (cjk.file != choice.file || cjk.index != choice.index) {
      font->fallback_ = sized(SharedFace(cjk.file, cjk.index));
      if (font->fallback_) {
        raster.fallback_file = cjk.file;
        raster.fallback_index = cjk.index;
      }
    }
  }
  int weight = log.lfWeight <= 0 ? FW_NORMAL : int(log.lfWeight);
  font->synth_bold_ = weight >= FW_SEMIBOLD && choice.weight < FC_WEIGHT_DEMIBOLD;
  font->synth_italic_ = log.lfItalic && choice.slant == FC_SLANT_ROMAN;
  font->angle_ = log.lfEscapement * M_PI / 1800.0;
  raster.em = em;
  raster.width_px = width_px;
  raster.synth_bold = font->synth_bold_;
  raster.synth_italic = font->synth_italic_;
  raster.escapement = log.lfEscapement;
  raster.mono = font->mono_;
  font->serial_ = GlyphSerialOf(raster);

  TEXTMETRIC& tm = font->metrics_;
  int ascent = (em * 7 + 4) / 8, descent = em - ascent;
  if (font->primary_) VerticalMetrics(font->primary_->face(), em, &ascent, &descent);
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
  if (font->primary_) {
    FT_Face active = font->primary_->Activate();
    if (FT_Load_Char(active, 'x', FT_LOAD_NO_BITMAP) == 0) {
      tm.tmAveCharWidth = int((active->glyph->advance.x + 32) >> 6);
    }
  }
  tm.tmMaxCharWidth = std::max<LONG>(em, tm.tmAveCharWidth);
  font->underline_offset_ = std::max(1, descent / 2);
  font->line_thickness_ = std::max(1, em / 16);

  return font;
}

uint64_t RealizedFont::KeyOf(char32_t ch) const { return serial_ << kCharBits | uint64_t(std::min(ch, kPastUnicode)); }

std::shared_ptr<const Glyph> RealizedFont::GlyphOf(char32_t ch) {
  const uint64_t key = KeyOf(ch);
  GlyphCache& glyphs = GlyphsOfThisSize();
  if (auto found = glyphs.Find(key)) return found;
  auto g = std::make_shared<Glyph>();
  {
    std::lock_guard<std::mutex> engine(FontEngineLock());
    Render(std::min(ch, kPastUnicode), *g);
  }
  return glyphs.Keep(key, std::move(g));
}

// Measuring text asks the face's metrics only: no outline is rendered, and
// no glyph is kept for text that is measured but never drawn.
int RealizedFont::Advance(char32_t ch) {
  const uint64_t key = KeyOf(ch);
  int advance = 0;
  if (Advances().Find(key, &advance)) return advance;
  {
    std::lock_guard<std::mutex> engine(FontEngineLock());
    advance = AdvanceOf(std::min(ch, kPastUnicode));
  }
  Advances().Keep(key, advance);
  return advance;
}

RealizedFont::Source RealizedFont::SourceOf(char32_t ch) const {
  Source source;
  if (primary_) {
    source.index = FT_Get_Char_Index(primary_->face(), FT_ULong(ch));
    if (source.index) source.face = primary_.get();
  }
  if (!source.face && fallback_) {
    source.index = FT_Get_Char_Index(fallback_->face(), FT_ULong(ch));
    if (source.index) source.face = fallback_.get();
  }
  if (!source.face) source.face = primary_ ? primary_.get() : fallback_.get();
  return source;
}

int32_t RealizedFont::LoadFlags() const {
  return FT_LOAD_NO_BITMAP | (angle_ != 0 ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_LIGHT);
}

// The unrotated advance as drawing places the glyphs: the face's metrics
// (FreeType reads them without loading the outline where it can), widened
// as emboldening widens the outline.
int RealizedFont::AdvanceOf(char32_t ch) const {
  const int missing = ch < 0x80 ? (em_ + 1) / 2 : em_;
  const Source source = SourceOf(ch);
  if (!source.face) return missing;
  FT_Face f = source.face->Activate();
  FT_Fixed advance = 0;  // 16.16 pixels
  if (FT_Get_Advance(f, source.index, LoadFlags(), &advance) != 0) return missing;
  FT_Pos pos = FT_Pos((advance + 512) >> 10);  // 26.6
  if (angle_ == 0) pos = (pos + 32) & ~FT_Pos{63};  // hinting keeps whole pixels
  if (synth_bold_) pos += FT_MulFix(f->units_per_EM, f->size->metrics.y_scale) / 24;
  return int((pos + 32) >> 6);
}

void RealizedFont::Render(char32_t ch, Glyph& out) {
  const Source source = SourceOf(ch);
  if (!source.face) {  // no face at all: an empty box keeps the layout
    out.advance = ch < 0x80 ? (em_ + 1) / 2 : em_;
    return;
  }
  out.advance = AdvanceOf(ch);
  FT_Face f = source.face->Activate();
  if (FT_Load_Glyph(f, source.index, LoadFlags()) != 0 || f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return;
  FT_GlyphSlot slot = f->glyph;
  if (synth_bold_) FT_GlyphSlot_Embolden(slot);
  if (synth_italic_) FT_GlyphSlot_Oblique(slot);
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
