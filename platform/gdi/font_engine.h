// Fonts behind HFONT: a LOGFONT is matched to an installed face through
// fontconfig (Chinese face names such as "宋体" land on a CJK face), sized
// as GDI sizes fonts, and its glyphs are rendered by FreeType as coverage
// maps and cached. Characters the face lacks come from a CJK fallback face.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdi/gdi_types.h"

namespace gdi {

struct Glyph {
  int left = 0;    // bitmap position from the pen, x to the right
  int top = 0;     // and y upwards (FreeType's convention)
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;  // rows x width, 0..255
  int advance = 0;                // unrotated advance in pixels
};

class RealizedFont {
 public:
  // Shared by every HFONT with the same LOGFONT. Never null: a face that
  // cannot be found falls back to the CJK face, and failing that draws boxes.
  static std::shared_ptr<RealizedFont> For(const LOGFONT& log);
  ~RealizedFont();

  // The rendered glyph of a character (rotated by the escapement).
  const Glyph& GlyphOf(char32_t ch);
  int Advance(char32_t ch) { return GlyphOf(ch).advance; }

  const TEXTMETRIC& metrics() const { return metrics_; }
  const LOGFONT& log() const { return log_; }
  int em() const { return em_; }
  double angle() const { return angle_; }  // radians, counter-clockwise
  int underline_offset() const { return underline_offset_; }  // below the baseline
  int line_thickness() const { return line_thickness_; }
  const std::string& family() const { return family_; }

  struct Face;

 private:
  RealizedFont() = default;
  void Render(char32_t ch, Glyph& out);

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
  std::unique_ptr<Face> primary_;
  std::unique_ptr<Face> fallback_;
  std::mutex lock_;
  std::unordered_map<char32_t, Glyph> glyphs_;
};

// Decodes GBK text to characters; a lone lead byte at the end is dropped.
// `offsets`, when given, receives the byte offset of each character.
std::u32string DecodeGbk(const char* text, size_t length, std::vector<size_t>* offsets = nullptr);

}  // namespace gdi
