/*
 * Lays out tagged text and blends it, character by character, into a caller's pixel buffer.
 * DrawText and MeasureText both use Begin, which resets the state of the run, and Layout, which
 * walks the bytes, hands tags to ParseTag and characters to DrawChar. When drawing, a row is run
 * twice: the first pass finds the tallest size and so the baseline, then NextRow rewinds to the
 * row's start and the second pass draws. Tags change the current attributes as they are met, so
 * both entry points put back the starting ones at the end.
 */
#include "engine/text/font_object.h"

#include <algorithm>
#include <cstring>

#include "engine/util/dib_section.h"
#include "engine/util/program_files.h"
#include "engine/util/system_calls.h"
#include "platform/core/gbk.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr COLORREF kStartColour = 0xFF7D327D;
constexpr uint8_t kGb2312Charset = 134;
constexpr int kProofQuality = 2, kVariablePitch = 2;
// Measuring lays text out in a practically endless target.
constexpr int32_t kMeasureWidth = 9999999, kMeasureHeight = 999999;

// Swaps red and blue, since a COLORREF keeps red in its lowest byte. The top byte comes out 0,
// which DrawChar relies on when it puts the coverage there.
uint32_t PixelColour(COLORREF c) {
  return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

}  // namespace

void FontAttributes::SetFace(std::string_view name) {
  const size_t n = GbkCutLength(name, sizeof face - 1);
  std::memcpy(face, name.data(), n);
  face[n] = 0;
}

// On failure glyphs_ stays null and the object can still measure, as DrawChar then only moves the
// pen. White on black makes any one colour channel of a glyph pixel its coverage.
FontObject::FontObject() {
  dc_ = CreateCompatibleDC(nullptr);
  uint32_t* bits = nullptr;
  glyphBitmap_ = dc_ ? CreateTopDownBitmap(dc_, kGlyphSide, kGlyphSide, &bits) : nullptr;
  if (!glyphBitmap_ || !bits) {
    WriteGameLog("字体创建错误，m_hBitmap==NULL||m_data==NULL");
    ReportLastError("字体创建");
    return;
  }
  glyphs_ = bits;
  std::memset(glyphs_, 0, size_t(kGlyphSide) * kGlyphSide * 4);
  previousBitmap_ = SelectObject(dc_, glyphBitmap_);
  SetBkColor(dc_, RGB(0, 0, 0));
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, RGB(255, 255, 255));
  attributes_.colour = kStartColour;
  drawColour_ = PixelColour(kStartColour);
}

FontObject::~FontObject() {
  // GDI will not delete an object that is selected in a device context, so the former font and
  // bitmap go back in first.
  if (dc_) {
    if (font_) SelectObject(dc_, previousFont_);
    if (previousBitmap_) SelectObject(dc_, previousBitmap_);
    DeleteDC(dc_);
  }
  if (font_) DeleteObject(font_);
  if (glyphBitmap_) DeleteObject(glyphBitmap_);
}

void FontObject::SelectFont(int32_t size, int32_t weight, std::string_view face, int32_t italic, int32_t underline) {
  size = std::clamp(size, 0, kLargestSize);
  FontAttributes& a = attributes_;
  // The name is cut as SetFace cuts it, so that a face longer than 31 bytes still matches the
  // stored one and the font is not rebuilt.
  if (font_ && a.size == size && a.weight == weight && a.italic == italic && a.underline == underline &&
      face.substr(0, GbkCutLength(face, sizeof a.face - 1)) == std::string_view(a.face))
    return;
  if (font_) {
    SelectObject(dc_, previousFont_);
    DeleteObject(font_);
    font_ = nullptr;
  }
  a.size = a.doubleAdvance = size;
  a.weight = weight;
  a.italic = italic;
  a.underline = underline;
  // SetSize passes attributes_.face itself, so the name is copied before SetFace writes over the
  // same array.
  const std::string faceCopy(face);
  a.SetFace(faceCopy);
  // The size is a glyph's whole cell, descent included: only that many rows
  // are drawn, and a face whose cell is taller than its characters would
  // lose the feet of "p" and "y" at a character height of the size.
  font_ = CreateFontA(size, 0, 0, 0, weight, DWORD(italic), DWORD(underline), 0, kGb2312Charset, 0, 0,
                      kProofQuality, kVariablePitch, a.face);
  if (font_ && dc_) previousFont_ = SelectObject(dc_, font_);
  singleAdvance_ = (size + 1) / 2;
}

void FontObject::SetAttributes(const FontAttributes& attributes) {
  // Must come before the assignment below: SelectFont compares with the old attributes, and if
  // they were already replaced it would see no change and keep the old font.
  SelectFont(attributes.size, attributes.weight, attributes.face, attributes.italic, attributes.underline);
  SetColor(attributes.colour);
  attributes_ = attributes;
  attributes_.face[sizeof attributes_.face - 1] = 0;
  attributes_.size = attributes_.doubleAdvance = std::clamp(attributes.size, 0, kLargestSize);
}

void FontObject::SetColor(COLORREF colour) {
  attributes_.colour = colour;
  drawColour_ = PixelColour(colour);
}

void FontObject::SetSize(int32_t size) {
  SelectFont(size, attributes_.weight, attributes_.face, 0, 0);
}

void FontObject::DrawChar(int32_t& penX, int32_t top, const char* text, int byteCount) {
  const FontAttributes& a = attributes_;
  int32_t w = byteCount == 1 ? singleAdvance_ : a.doubleAdvance;
  if (penX + w >= targetWidth_) w = targetWidth_ - penX;
  if (w < 1) return;
  // The measuring pass raises the row to its tallest size and moves the baseline down with it:
  // sizes 16 and 24 in a row at 0 give baseline 24.
  if (a.size > rowHeight_) {
    rowHeight_ = a.size;
    baseline_ = rowTop_ + a.size;
  }
  if (drawing_ && (penX < a.leftMargin || top < 0)) {
    penX += a.pitch * byteCount + w;
    return;
  }
  if (!drawing_ || !target_ || !glyphs_) {
    penX += w;
    return;
  }
  TextOut(dc_, 0, 0, text, byteCount);
  // A glyph narrower than its advance stands in its middle, as in a
  // fixed-pitch face, so that "l" leaves no gap after it.
  int32_t inset = 0;
  SIZE glyph{};
  if (GetTextExtentPoint32(dc_, text, byteCount, &glyph) && glyph.cx < w) inset = (w - glyph.cx) / 2;
  const int32_t rows = std::min(a.size, kGlyphSide), cols = std::min(w - inset, kGlyphSide);
  for (int32_t r = 0; r < rows && top + r < targetHeight_; ++r) {
    const uint32_t* glyphRow = glyphs_ + size_t(r) * kGlyphSide;
    uint32_t* row = target_ + size_t(top + r) * size_t(targetWidth_) + inset;
    for (int32_t c = 0; c < cols; ++c) {
      const uint32_t g = glyphRow[c];
      if (!(g & 0x00FFFFFF) || penX + inset + c < 0) continue;
      const uint32_t coverage = (g >> 16) & 255;
      uint32_t& p = row[penX + c];
      const uint32_t alpha = p >> 24;
      // Over a pixel with alpha the colour is mixed by coverage: 255 over 0 at coverage 128 gives
      // 32640 >> 8 = 127. A pixel with alpha 0 has no colour to mix with, so it takes the text
      // colour with the coverage as its alpha.
      if (alpha) {
        uint32_t out = std::max(alpha, coverage) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
          const uint32_t colour = (drawColour_ >> shift) & 255, under = (p >> shift) & 255;
          out |= (((colour * coverage + under * (255 - coverage)) >> 8) & 255) << shift;
        }
        p = out;
      } else {
        p = drawColour_ | coverage << 24;
      }
    }
  }
  // Clear every row the glyph may have used (large sizes reach past 75 rows).
  std::memset(glyphs_, 0, size_t(std::max(rows, 0)) * kGlyphSide * 4);
  penX += w;
}

// Ends a pass over a row. A single-pass run goes straight to the next row; otherwise a measured
// row is rewound for drawing, and a drawn one is followed by measuring the next. The new row's
// start index and attributes are kept for the rewind, because tags inside the row are applied
// again.
void FontObject::NextRow() {
  if (singlePass_) {
    rowTop_ += attributes_.rowSpacing + rowHeight_;
    penX_ = lineStartX_ = attributes_.leftMargin;
    rowHeight_ = 1;
    baseline_ = rowTop_ + 1;
  } else if (!drawing_) {
    // The row was measured: run it again, drawing on the baseline found.
    drawing_ = true;
    index_ = rowStart_;
    penX_ = lineStartX_;
    SetAttributes(rowStartAttributes_);
    return;
  } else {
    rowTop_ += attributes_.rowSpacing + rowHeight_;
    penX_ = lineStartX_ = attributes_.leftMargin;
    rowHeight_ = attributes_.size;
    baseline_ = rowTop_ + attributes_.size;
    drawing_ = false;
  }
  rowStart_ = index_;
  rowStartAttributes_ = attributes_;
}

void FontObject::Layout(std::string_view text) {
  const FontAttributes& a = attributes_;
  if (a.leftMargin >= 1 && penX_ < a.leftMargin) penX_ = a.leftMargin;
  lineStartX_ = penX_;
  rowHeight_ = 1;
  baseline_ = rowTop_ + 1;
  rowStart_ = 0;
  drawing_ = false;
  rowStartAttributes_ = attributes_;
  // A row that places nothing cannot make progress by wrapping again.
  size_t emptyRows = 0;
  while (index_ < text.size()) {
    const uint8_t c = uint8_t(text[index_]);
    if (c == '<') {
      const size_t limit = std::min(text.size(), index_ + 1 + 256);
      size_t end = index_ + 1;
      while (end < limit && text[end] != '>') ++end;
      const std::string_view candidate = text.substr(index_ + 1, end - index_ - 1);
      if (!candidate.empty() && ParseTag(candidate)) {
        index_ = std::min(text.size(), end + 1);
        // Text that ends in a tag never reaches the test after DrawChar, so the last row's drawing
        // pass has to be started here.
        const bool measuredToEnd = !singlePass_ && !drawing_ && index_ >= text.size();
        if (penX_ >= targetWidth_ - a.rightMargin || measuredToEnd) NextRow();
        continue;
      }
    }
    const bool twoBytes = c >= 129 && index_ + 1 < text.size();
    const int bytes = twoBytes ? 2 : 1;
    const int32_t advance = twoBytes ? a.doubleAdvance : singleAdvance_;
    if (penX_ + a.pitch * bytes + advance > targetWidth_ - a.rightMargin) {
      if (!a.wrap) break;
      if (drawing_ && rowTop_ + rowHeight_ + a.rowSpacing + a.size > targetHeight_) break;
      const bool placedNothing = index_ == rowStart_;
      // One empty row is allowed, since text started far to the right may fit from the left
      // margin; a second means that the character is too wide for the row.
      if (placedNothing && (drawing_ || singlePass_) && ++emptyRows > 1) break;
      NextRow();
      if (penX_ + singleAdvance_ > targetWidth_) break;
      continue;
    }
    emptyRows = 0;
    if (penX_ != lineStartX_) penX_ += a.pitch * bytes;
    // Subtracting each character's own size stands mixed sizes on one line: with baseline 24, size
    // 16 starts at row 8.
    DrawChar(penX_, baseline_ - a.size, text.data() + index_, bytes);
    index_ += size_t(bytes);
    widest_ = std::max(widest_, penX_ + a.rightMargin);
    if (index_ >= text.size() && !singlePass_ && !drawing_) NextRow();
  }
  finalBaseline_ = baseline_;
}

// Setting savedColour_ as well means that a closing colour tag without an opening one changes
// nothing.
void FontObject::Begin(uint32_t* target, int32_t width, int32_t height, int32_t x, int32_t y, bool singlePass) {
  start_ = attributes_;
  savedColour_ = attributes_.colour;
  target_ = target;
  targetWidth_ = width;
  targetHeight_ = height;
  penX_ = x;
  rowTop_ = y;
  index_ = 0;
  widest_ = 0;
  singlePass_ = singlePass;
}

void FontObject::DrawText(uint32_t* target, int32_t width, int32_t height, int32_t x, int32_t y,
                          std::string_view text) {
  if (attributes_.size >= kLargestSize) return;
  Begin(target, width, height, x, y, false);
  if (int64_t(y) + attributes_.size <= height && target) Layout(text);
  else finalBaseline_ = y;
  SetAttributes(start_);
}

void FontObject::MeasureText(int32_t x, int32_t y, std::string_view text, int32_t& width, int32_t& height) {
  Begin(nullptr, kMeasureWidth, kMeasureHeight, x, y, true);
  Layout(text);
  singlePass_ = false;
  SetAttributes(start_);
  width = widest_;
  height = finalBaseline_;
}
