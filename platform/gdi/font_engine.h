// Fonts behind HFONT: a LOGFONT is matched to an installed face through
// fontconfig (Chinese face names such as "宋体" land on a CJK face), sized
// as GDI sizes fonts, and its glyphs are rendered by FreeType as coverage
// maps and cached. Characters the face lacks come from a CJK fallback face.
// Every size of a font file draws from one shared face (font_faces.h), so
// a new size costs a FreeType size, not another copy of the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/glyph_cache.h"

namespace gdi {

class FaceSize;
struct FaceChoice;

class RealizedFont {
 public:
  // Shared by every HFONT whose LOGFONT lands on the same face with the
  // same size and style, whatever face name it gives. Never null: a face
  // that cannot be found falls back to the CJK face, and failing that
  // draws boxes.
  static std::shared_ptr<RealizedFont> For(const LOGFONT& log);
  ~RealizedFont();

  // The rendered glyph of a character (rotated by the escapement); it
  // stays valid while held.
  std::shared_ptr<const Glyph> GlyphOf(char32_t ch);
  // What the pen moves by after the character, from the face's metrics.
  int Advance(char32_t ch);

  const TEXTMETRIC& metrics() const { return metrics_; }
  // The first LOGFONT it was made for (others that share it differ in
  // their face name only).
  const LOGFONT& log() const { return log_; }
  int em() const { return em_; }
  double angle() const { return angle_; }  // radians, counter-clockwise
  int underline_offset() const { return underline_offset_; }  // below the baseline
  int line_thickness() const { return line_thickness_; }
  const std::string& family() const { return family_; }
  uint64_t identity() const { return identity_; }  // never 0, never reused

  // Fonts kept for the next HFONT that asks (the least recently used go
  // first), the LOGFONTs whose font is remembered, and the byte budget of
  // all fonts' rendered glyphs.
  static constexpr size_t kKeptFonts = 96;
  static constexpr size_t kKeptRequests = 256;
  static constexpr size_t kGlyphBudget = size_t{4} << 20;
  static size_t GlyphBytes();
  // Fonts past kLargeEm pixels keep their glyphs within a budget of their
  // own, apart from the glyphs of ordinary text.
  static constexpr int kLargeEm = 64;
  static constexpr size_t kLargeGlyphBudget = size_t{4} << 20;
  static size_t LargeGlyphBytes();
  // Advances remembered, of every font.
  static constexpr size_t kKeptAdvances = size_t{1} << 16;

 private:
  RealizedFont();
  static std::shared_ptr<RealizedFont> Make(const LOGFONT& log, const FaceChoice& face);
  uint64_t KeyOf(char32_t ch) const;
  // The face that draws a character, and the glyph's index there.
  struct Source {
    FaceSize* face = nullptr;
    uint32_t index = 0;
  };
  Source SourceOf(char32_t ch) const;
  int32_t LoadFlags() const;
  GlyphCache& GlyphsOfThisSize() const;
  // Under the font engine's lock.
  int AdvanceOf(char32_t ch) const;
  void Render(char32_t ch, Glyph& out);

  uint64_t identity_;
  uint64_t serial_ = 0;  // names this font's glyphs in the glyph cache
  LOGFONT log_{};
  TEXTMETRIC metrics_{};
  int em_ = 12;
  double angle_ = 0;
  bool synth_bold_ = false;
  bool synth_italic_ = false;
  bool mono_ = false;
  int underline_offset_ = 1;
  int line_thickness_ = 1;
  std::string family_;
  std::unique_ptr<FaceSize> primary_;
  std::unique_ptr<FaceSize> fallback_;
};

// Decodes GBK text to characters; a lone lead byte at the end is dropped.
// `offsets`, when given, receives the byte offset of each character.
std::u32string DecodeGbk(const char* text, size_t length, std::vector<size_t>* offsets = nullptr);

}  // namespace gdi
