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
#include <cstring>
#include <list>
#include <map>

#include "platform/core/gbk.h"
#include "platform/gdi/font_faces.h"

namespace gdi {

namespace {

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

// fontconfig's answers, remembered; face names come from text a peer may
// send, so the memory is bounded (and starts again when full).
constexpr size_t kKeptChoices = 256;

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
    if (cache.size() >= kKeptChoices) cache.clear();
    cache.emplace(key, choice);
  }
  *cjk_fallback_needed = !choice.has_cjk;
  return choice;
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

// The realized fonts kept, most recently asked for first.
struct FontCache {
  using Order = std::list<std::pair<CacheKey, std::shared_ptr<RealizedFont>>>;
  Order order;
  std::map<CacheKey, Order::iterator> index;
};

GlyphCache& Glyphs() {
  static GlyphCache cache(RealizedFont::kGlyphBudget);
  return cache;
}

// Characters beyond Unicode share one key and one glyph (the face's
// missing-glyph box).
constexpr char32_t kPastUnicode = 0x110000;
constexpr int kCharBits = 21;

}  // namespace

RealizedFont::RealizedFont() {
  static std::atomic<uint64_t> next{1};
  serial_ = next.fetch_add(1, std::memory_order_relaxed);
}

RealizedFont::~RealizedFont() {
  std::lock_guard<std::mutex> hold(FontEngineLock());
  primary_.reset();
  fallback_.reset();
}

size_t RealizedFont::GlyphBytes() { return Glyphs().bytes(); }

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

  // A font the cache lets go is destroyed after the lock is released: its
  // destructor takes the lock.
  std::shared_ptr<RealizedFont> dropped;
  std::lock_guard<std::mutex> hold(FontEngineLock());
  static FontCache cache;
  if (auto it = cache.index.find(CacheKey{log}); it != cache.index.end()) {
    cache.order.splice(cache.order.begin(), cache.order, it->second);
    return it->second->second;
  }

  FontLibrary();
  std::shared_ptr<RealizedFont> font(new RealizedFont());
  font->log_ = log;
  bool need_fallback = false;
  FaceChoice choice = Choose(log, &need_fallback);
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
  if (need_fallback) {
    static const FaceChoice cjk = Match("", true, FC_WEIGHT_REGULAR, false);
    if (cjk.file != choice.file || cjk.index != choice.index) {
      font->fallback_ = sized(SharedFace(cjk.file, cjk.index));
    }
  }
  int weight = log.lfWeight <= 0 ? FW_NORMAL : int(log.lfWeight);
  font->synth_bold_ = weight >= FW_SEMIBOLD && choice.weight < FC_WEIGHT_DEMIBOLD;
  font->synth_italic_ = log.lfItalic && choice.slant == FC_SLANT_ROMAN;
  font->angle_ = log.lfEscapement * M_PI / 1800.0;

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

  cache.order.emplace_front(CacheKey{log}, font);
  cache.index.emplace(CacheKey{log}, cache.order.begin());
  if (cache.order.size() > kKeptFonts) {  // holders keep theirs
    dropped = std::move(cache.order.back().second);
    cache.index.erase(cache.order.back().first);
    cache.order.pop_back();
  }
  return font;
}

uint64_t RealizedFont::KeyOf(char32_t ch) const { return serial_ << kCharBits | uint64_t(std::min(ch, kPastUnicode)); }

std::shared_ptr<const Glyph> RealizedFont::GlyphOf(char32_t ch) {
  const uint64_t key = KeyOf(ch);
  GlyphCache& glyphs = Glyphs();
  if (auto found = glyphs.Find(key)) return found;
  auto g = std::make_shared<Glyph>();
  {
    std::lock_guard<std::mutex> engine(FontEngineLock());
    Render(std::min(ch, kPastUnicode), *g);
  }
  return glyphs.Keep(key, std::move(g));
}

int RealizedFont::Advance(char32_t ch) {
  int advance = 0;
  if (Glyphs().FindAdvance(KeyOf(ch), &advance)) return advance;
  return GlyphOf(ch)->advance;
}

void RealizedFont::Render(char32_t ch, Glyph& out) {
  FaceSize* face = nullptr;
  FT_UInt index = 0;
  if (primary_) {
    index = FT_Get_Char_Index(primary_->face(), FT_ULong(ch));
    if (index) face = primary_.get();
  }
  if (!face && fallback_) {
    index = FT_Get_Char_Index(fallback_->face(), FT_ULong(ch));
    if (index) face = fallback_.get();
  }
  if (!face) face = primary_ ? primary_.get() : fallback_.get();
  if (!face) {  // no face at all: an empty box keeps the layout
    out.advance = ch < 0x80 ? (em_ + 1) / 2 : em_;
    return;
  }
  FT_Face f = face->Activate();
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
