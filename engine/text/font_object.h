// Text drawn into 32-bit pixel buffers: each character is drawn white on
// black into a 300 x 300 glyph buffer and blended into the target in the
// current colour, the glyph's brightness as coverage. Text may carry tags
// in angle brackets (colour, size, face, weight, underline, italic,
// spacing, margins, breaks); rows wrap at the right margin and share a
// baseline. Text is GBK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/wintypes.h"
#include "platform/gdi/gdi_types.h"

// The 19 words that GetAttributes and SetAttributes copy.
struct FontAttributes {
  char face[32] = {};
  COLORREF colour = 0;
  int32_t size = 0;
  int32_t doubleAdvance = 0;
  int32_t weight = 0;
  int32_t pitch = 0;       // extra pixels between characters
  int32_t rowSpacing = 0;  // extra pixels between rows
  int32_t leftMargin = 0;
  int32_t rightMargin = 0;
  int32_t wrap = 0;  // 0: stop at the right margin
  int32_t underline = 0;
  int32_t italic = 0;

  // Copies a face name, cut to 31 bytes on a character boundary.
  void SetFace(std::string_view name);
};

class FontObject {
 public:
  static constexpr int32_t kGlyphSide = 300;
  static constexpr int32_t kLargestSize = 300;

  FontObject();
  ~FontObject();
  FontObject(const FontObject&) = delete;
  FontObject& operator=(const FontObject&) = delete;

  bool IsUsable() const { return glyphs_ != nullptr; }
  void SelectFont(int32_t size, int32_t weight, std::string_view face, int32_t italic, int32_t underline);
  void SetAttributes(const FontAttributes& attributes);
  void GetAttributes(FontAttributes& out) const { out = attributes_; }
  const FontAttributes& Attributes() const { return attributes_; }
  void SetColor(COLORREF colour);
  void SetSize(int32_t size);

  // Draws a tagged text from (x, y); afterwards Extent() and Baseline() hold its size.
  void DrawText(uint32_t* target, int32_t width, int32_t height, int32_t x, int32_t y, std::string_view text);
  // The same layout without drawing; returns the widest extent, the final baseline.
  void MeasureText(int32_t x, int32_t y, std::string_view text, int32_t& width, int32_t& height);
  int32_t Extent() const { return widest_; }
  int32_t Baseline() const { return finalBaseline_; }

  // 1 when the tag text (without brackets) is a tag and was applied.
  int ParseTag(std::string_view tagText);
  int ApplyTag(std::string_view name, std::string_view value);
  const std::vector<std::string>& Scripts() const { return scripts_; }
  int32_t ScriptReadIndex() const { return scriptIndex_; }

 private:
  void Begin(uint32_t* target, int32_t width, int32_t height, int32_t x, int32_t y, bool singlePass);
  void Layout(std::string_view text);
  void DrawChar(int32_t& penX, int32_t top, const char* text, int byteCount);
  void NextRow();

  int32_t singleAdvance_ = 0;
  FontAttributes attributes_;
  FontAttributes start_;     // taken when a text starts; the closing tags restore from it
  COLORREF savedColour_ = 0;  // the colour before the last colour tag
  HDC dc_ = nullptr;
  HBITMAP glyphBitmap_ = nullptr;
  HGDIOBJ previousBitmap_ = nullptr;
  uint32_t* glyphs_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ previousFont_ = nullptr;

  uint32_t* target_ = nullptr;
  int32_t targetWidth_ = 0, targetHeight_ = 0;
  int32_t penX_ = 0, rowTop_ = 0, rowHeight_ = 0, baseline_ = 0;
  size_t index_ = 0, rowStart_ = 0;
  int32_t lineStartX_ = 0;
  bool drawing_ = false;
  bool singlePass_ = false;
  FontAttributes rowStartAttributes_;
  int32_t widest_ = 0, finalBaseline_ = 0;
  uint32_t drawColour_ = 0;  // 0x00RRGGBB

  std::vector<std::string> scripts_;
  int32_t scriptIndex_ = -1;
};
