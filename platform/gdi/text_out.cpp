/*
 * Measures and draws runs of text on a device context, and offers the font and text calls built on
 * that. Narrow strings are decoded and wide ones copied into one char32_t per character, so both
 * kinds share the same code from there on. DrawRun does the drawing: it finds the baseline origin,
 * fills the background, blends the glyphs and adds the lines. RunWidth measures with the advances
 * DrawRun uses by default. Under TA_UPDATECP the callers take the start from the DC's current
 * position, and DrawRun moves that position on.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <optional>

#include "platform/gdi/text.h"
#include "platform/gdi/text_render.h"

using namespace gdi;

namespace gdi {

// The font comes from the selected font object's LOGFONT; a DC without one gets a GB2312 font of
// height -12, where the minus sign asks for character height rather than cell height.
std::shared_ptr<RealizedFont> FontOf(DcObject& dc) {
  if (dc.attr.font_obj) return RealizedFont::For(dc.attr.font_obj->log);
  LOGFONT fallback;
  fallback.lfHeight = -12;
  fallback.lfCharSet = GB2312_CHARSET;
  return RealizedFont::For(fallback);
}

int RunWidth(DcObject& dc, RealizedFont& font, std::u32string_view text) {
  // Summed in 64 bits and clamped at the end, so a long run cannot wrap. The extra follows the
  // last character too: three advances of 10 with an extra of 2 give 36.
  int64_t w = 0;
  for (char32_t ch : text) w += int64_t(font.Advance(ch)) + dc.attr.char_extra;
  return Saturate(w);
}

namespace {

inline void BlendPixel(uint32_t& d, uint32_t color, unsigned a) {
  if (a == 255) {
    d = color;
    return;
  }
  unsigned na = 255 - a;
  // Red and blue are weighted in one word. Each channel's sum is at most 255 * 255 = 65025, which
  // fits 16 bits, so blue cannot carry into red.
  uint32_t rb = ((color & 0xFF00FF) * a + (d & 0xFF00FF) * na);
  uint32_t g = ((color & 0x00FF00) * a + (d & 0x00FF00) * na);
  // Division by 255 with rounding, per channel.
  uint32_t r = (((rb >> 16) & 0xFFFF) + 128);
  // Adding a 256th part before the shift turns a division by 256 into one by 255. For 200 over 100
  // at a = 128 the sum is 38300; with 128 added it is 38428, plus 150 is 38578, and the shift
  // gives 150.
  r = (r + (r >> 8)) >> 8;
  uint32_t b = ((rb & 0xFFFF) + 128);
  b = (b + (b >> 8)) >> 8;
  uint32_t gg = ((g >> 8) & 0xFFFF) + 128;
  gg = (gg + (gg >> 8)) >> 8;
  d = (r << 16) | (gg << 8) | b;
}

// Blends a glyph's coverage at surface point (gx, gy) under the clip.
void BlendGlyph(DcObject& dc, Surface& s, const Glyph& g, int64_t left, int64_t top, uint32_t color) {
  // Intersected in 64 bits because left and top may lie beyond int. Only a glyph that meets the
  // clip box goes on to the narrowing, and one without pixels leaves before its coverage is
  // indexed.
  const WideRect shown = Intersect(WideRect{left, top, left + g.width, top + g.rows}, ClipBoxOf(dc));
  if (shown.Empty()) return;
  // Within the surface now, as are the rows and columns walked below.
  const int gx = int(left), gy = int(top);
  const RegionData& clip = ClipOf(dc);
  const bool mono = s.monochrome();
  if (mono) color = MonoOf(color);
  // Starts at the first row inside the clip box: a glyph with top at -3 under a box starting at 0
  // begins at r = 3.
  for (int r = int(shown.top - top); r < int(shown.bottom - top); ++r) {
    int y = gy + r;
    const uint8_t* cov = &g.coverage[size_t(r) * size_t(g.width)];
    clip.ForEachSpanInRow(y, gx, gx + g.width, [&](int a, int b) {
      uint32_t* row = s.Row(y);
      for (int x = a; x < b; ++x) {
        unsigned c = cov[x - gx];
        if (!c) continue;
        if (mono) {
          // A monochrome pixel cannot be mixed, so coverage of 128 or more sets it and less leaves
          // it alone.
          if (c >= 128) row[x] = color;
        } else {
          BlendPixel(row[x], color, c);
        }
      }
    });
  }
}

// A filled quadrilateral in text space (u along the baseline, v downwards)
// mapped to the surface.
void FillTextBox(DcObject& dc, double ox, double oy, double ux, double uy, double u0, double u1,
                 double v0, double v1, uint32_t color) {
  double vx = -uy, vy = ux;  // v is u turned a quarter clockwise on screen
  // An upright box stays a plain rectangle. With the origin at (100, 50), u from 0 to 30 and v
  // from -12 to 4, it is (100, 38) to (130, 54).
  if (std::abs(uy) < 1e-9 && ux > 0) {
    WideRect r{std::llround(ox + u0 * ux), std::llround(oy + v0), std::llround(ox + u1 * ux), std::llround(oy + v1)};
    // Negative advances can put u1 before u0.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    PaintRect(dc, r, color, R2_COPYPEN);
    return;
  }
  WidePoint pts[4];
  double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    // The corners go round the outline in order, so the polygon's edges do not cross.
    pts[i] = WidePoint{std::llround(ox + us[i] * ux + vs[i] * vx), std::llround(oy + us[i] * uy + vs[i] * vy)};
  }
  PaintRegion(dc, RegionData::FromPolygon(pts, false, Saturate(ClipBoxOf(dc))), color, R2_COPYPEN);
}

}  // namespace

// Positions are kept as u and v relative to the baseline origin and turned into surface points
// late, so one path serves straight and rotated text. The background is filled first, or it would
// cover the glyphs. Without a target surface nothing happens, and the current position stays.
void DrawRun(DcObject& dc, RealizedFont& font, int64_t x, int64_t y, UINT align, std::u32string_view text,
             const INT* dx, const std::vector<bool>* underline) {
  Surface* s = TargetOf(dc);
  if (!s) return;
  const TEXTMETRIC& tm = font.metrics();
  // Advances along the baseline.
  std::vector<int64_t> adv(text.size());
  int64_t width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Advances given in dx replace the font's advance and the character extra alike; dx needs an
    // entry for each character.
    adv[i] = dx ? dx[i] : int64_t(font.Advance(text[i])) + dc.attr.char_extra;
    width += adv[i];
  }
  // Unit vector of the baseline on screen (y down) and the reference point.
  double ux = std::cos(font.angle()), uy = -std::sin(font.angle());
  double uref = 0, vref = 0;
  // TA_CENTER contains TA_RIGHT's bit, so the masked value is compared whole. A centred run of
  // width 60 has uref 30 and starts 30 before the reference point.
  switch (align & (TA_CENTER | TA_RIGHT)) {
    case TA_CENTER: uref = width / 2.0; break;
    case TA_RIGHT: uref = width; break;
    default: break;
  }
  // vref is the reference point's place relative to the baseline. With top alignment, an ascent of
  // 12 and y at 50, it is -12, which puts an upright baseline at 62.
  switch (align & TA_BASELINE) {
    case TA_BASELINE: vref = 0; break;
    case TA_BOTTOM: vref = tm.tmDescent; break;
    default: vref = -tm.tmAscent; break;
  }
  const WidePoint ref = ToSurface(dc, x, y);
  double vx = -uy, vy = ux;
  double ox = double(ref.x) - uref * ux - vref * vx;  // baseline origin on the surface
  double oy = double(ref.y) - uref * uy - vref * vy;

  if (dc.attr.bk_mode == OPAQUE) {
    FillTextBox(dc, ox, oy, ux, uy, 0, double(width), -tm.tmAscent, tm.tmDescent, PixelOf(dc.attr.bk_color));
  }
  uint32_t color = PixelOf(dc.attr.text_color);
  // Upright text renders only the glyphs that may reach the clip: a long
  // run in a huge font shows a few of its letters, and the others would
  // cost their whole outlines for nothing. A glyph's ink stays within an
  // em of its cell.
  const bool upright = std::abs(uy) < 1e-9 && ux > 0;
  const WideRect shown = ClipBoxOf(dc);
  const int em = font.em();
  // Rotated text skips this test, as its comparisons hold only for a level baseline.
  auto may_show = [&](int64_t px, int64_t py, int64_t advance) {
    return !upright || (px + advance + em > shown.left && px - em < shown.right &&
                        py + tm.tmDescent + em > shown.top && py - tm.tmAscent - em < shown.bottom);
  };
  double pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Rounded afresh from the unrounded pen, so errors do not add up along a rotated run.
    int64_t px = std::llround(ox + pen * ux), py = std::llround(oy + pen * uy);
    if (may_show(px, py, adv[i])) {
      const std::shared_ptr<const Glyph> g = font.GlyphOf(text[i]);
      BlendGlyph(dc, *s, *g, px + g->left, py - g->top, color);
    }
    // Tested apart from may_show, and a list shorter than the text leaves the rest without lines.
    if (underline && i < underline->size() && (*underline)[i]) {
      FillTextBox(dc, ox, oy, ux, uy, pen, pen + double(adv[i]), font.underline_offset(),
                  font.underline_offset() + font.line_thickness(), color);
    }
    pen += double(adv[i]);
  }
  if (font.log().lfUnderline) {
    FillTextBox(dc, ox, oy, ux, uy, 0, double(width), font.underline_offset(),
                font.underline_offset() + font.line_thickness(), color);
  }
  if (font.log().lfStrikeOut) {
    // A third of the ascent above the baseline: v = -4 for an ascent of 12.
    double v = -tm.tmAscent / 3.0;
    FillTextBox(dc, ox, oy, ux, uy, 0, double(width), v, v + font.line_thickness(), color);
  }
  if (align & TA_UPDATECP) {
    dc.attr.position.x = Saturate(x + std::llround(double(width) * ux));
    dc.attr.position.y = Saturate(y + std::llround(double(width) * uy));
  }
}

}  // namespace gdi

namespace {

// Null text counts as empty whatever length says, so the decoder is never told to read from it.
size_t Length(LPCSTR text, int length) {
  if (!text) return 0;
  return length < 0 ? std::strlen(text) : size_t(length);
}

std::u32string Wide(const wchar_t* text, int length) {
  std::u32string out;
  if (!text) return out;
  size_t n = length < 0 ? std::wcslen(text) : size_t(length);
  for (size_t i = 0; i < n; ++i) out.push_back(char32_t(text[i]));
  return out;
}

// Under TA_UPDATECP the caller's x and y are ignored. TRUE means the DC exists, not that anything
// became visible.
BOOL TextOutRun(HDC h, int x, int y, std::u32string_view text) {
  auto dc = LookupDc(h);
  if (!dc) return FALSE;
  auto font = FontOf(*dc);
  UINT align = dc->attr.text_align;
  if (align & TA_UPDATECP) {
    x = dc->attr.position.x;
    y = dc->attr.position.y;
  }
  DrawRun(*dc, *font, x, y, align, text);
  return TRUE;
}

BOOL Extent(HDC h, std::u32string_view text, SIZE* size) {
  auto dc = LookupDc(h);
  if (!dc || !size) return FALSE;
  auto font = FontOf(*dc);
  size->cx = RunWidth(*dc, *font, text);
  size->cy = font->metrics().tmHeight;
  return TRUE;
}

}  // namespace

HFONT CreateFontIndirect(const LOGFONT* log) {
  if (!log) return nullptr;
  auto f = std::make_shared<FontObjectData>();
  f->log = *log;
  // A caller's name may fill the whole array, so the copy is ended here before anything reads it
  // as a string.
  f->log.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(Register(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                 DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face) {
  LOGFONT log;
  log.lfHeight = height;
  log.lfWidth = width;
  log.lfEscapement = escapement;
  log.lfOrientation = orientation;
  log.lfWeight = weight;
  // The narrowing keeps the low byte only, so a flag passed as 256 counts as off.
  log.lfItalic = BYTE(italic);
  log.lfUnderline = BYTE(underline);
  log.lfStrikeOut = BYTE(strike_out);
  log.lfCharSet = BYTE(charset);
  log.lfOutPrecision = BYTE(out_precision);
  log.lfClipPrecision = BYTE(clip_precision);
  log.lfQuality = BYTE(quality);
  log.lfPitchAndFamily = BYTE(pitch_and_family);
  if (face) std::strncpy(log.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&log);
}

BOOL TextOut(HDC h, int x, int y, LPCSTR text, int length) {
  if (length < 0) return FALSE;
  return TextOutRun(h, x, y, DecodeGbk(text, Length(text, length)));
}

BOOL TextOutW(HDC h, int x, int y, const wchar_t* text, int length) {
  if (length < 0) return FALSE;
  return TextOutRun(h, x, y, Wide(text, length));
}

BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                const INT* dx) {
  auto dc = LookupDc(h);
  if (!dc) return FALSE;
  // Painted before the clip is narrowed and before the test for text, so a call without text can
  // still fill a rectangle.
  if (rect && (options & ETO_OPAQUE)) {
    WideRect r = ToSurface(*dc, *rect);
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    PaintRect(*dc, r, PixelOf(dc->attr.bk_color), R2_COPYPEN);
  }
  if (!text || length == 0) return TRUE;
  std::vector<size_t> offsets;
  std::u32string chars = DecodeGbk(text, length, &offsets);
  // Per-character advances come per byte in GDI's narrow call; take each
  // character's first byte's entry plus its second byte's.
  std::vector<INT> advances;
  if (dx) {
    for (size_t i = 0; i < chars.size(); ++i) {
      // A character's bytes end where the next one starts, the last one's at length. One
      // single-byte and one double-byte character have offsets 0 and 1 and length 3; dx of 7, 6, 6
      // gives advances 7 and 12.
      size_t end = i + 1 < offsets.size() ? offsets[i + 1] : length;
      INT sum = 0;
      for (size_t b = offsets[i]; b < end; ++b) sum += dx[b];
      advances.push_back(sum);
    }
  }
  std::optional<RegionData> saved = dc->attr.clip;
  if (rect && (options & ETO_CLIPPED)) {
    const WidePoint a = ToDevice(*dc, rect->left, rect->top), b = ToDevice(*dc, rect->right, rect->bottom);
    RegionData box = RegionData::FromRect(WideRect{a.x, a.y, b.x, b.y});
    // The DC's clip is kept in device coordinates, hence ToDevice here but ToSurface for the fill.
    // Each change to it is followed by InvalidateClip.
    dc->attr.clip = saved ? RegionData::Combine(*saved, box, RegionOp::And) : box;
    InvalidateClip(*dc);
  }
  auto font = FontOf(*dc);
  UINT align = dc->attr.text_align;
  if (align & TA_UPDATECP) {
    x = dc->attr.position.x;
    y = dc->attr.position.y;
  }
  DrawRun(*dc, *font, x, y, align, chars, dx ? advances.data() : nullptr);
  // Must test the same condition as the narrowing above, with no return in between, or the DC
  // would keep the temporary clip.
  if (rect && (options & ETO_CLIPPED)) {
    dc->attr.clip = std::move(saved);
    InvalidateClip(*dc);
  }
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC h, LPCSTR text, int length, SIZE* size) {
  if (length < 0) return FALSE;
  return Extent(h, DecodeGbk(text, Length(text, length)), size);
}

BOOL GetTextExtentPoint32W(HDC h, const wchar_t* text, int length, SIZE* size) {
  if (length < 0) return FALSE;
  return Extent(h, Wide(text, length), size);
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* metrics) {
  auto dc = LookupDc(h);
  if (!dc || !metrics) return FALSE;
  *metrics = FontOf(*dc)->metrics();
  return TRUE;
}

uint64_t FontIdentity(const LOGFONT& log) { return RealizedFont::For(log)->identity(); }

// With no buffer the result counts the terminator, otherwise it does not. A six-letter name gives
// 7 for a null buffer; a buffer of 4 receives three letters and a zero, and the result is 3.
int GetTextFace(HDC h, int size, LPSTR out) {
  auto dc = LookupDc(h);
  if (!dc) return 0;
  const char* face = dc->attr.font_obj ? dc->attr.font_obj->log.lfFaceName : "";
  int n = int(strnlen(face, LF_FACESIZE - 1));
  if (!out) return n + 1;
  if (size <= 0) return 0;
  int copy = std::min(n, size - 1);
  std::memcpy(out, face, size_t(copy));
  out[copy] = 0;
  return copy;
}
