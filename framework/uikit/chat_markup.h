// The chat markup: plain GBK text with inline tags in angle brackets that
// set the size, colour, face and effects of the text behind them and insert
// face pictures ("<c=255,e=b,s=300>red<>black<><z=3>"). There is no closing
// tag: each tag sets the whole format up to the next one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace uikit {

// One piece of a markup string, cut in front of every "<". `tag` is empty
// for a chunk without one (the first chunk, or one without ">"), whose
// text keeps its "<".
struct ChatChunk {
  std::string_view tag;  // "<" up to and including the first ">"
  std::string_view text;
};

std::vector<ChatChunk> SplitChatMarkup(std::string_view markup);

// The format one tag gives the text behind it.
struct ChatTagFormat {
  static constexpr int32_t kDefaultTwips = 180;
  static constexpr size_t kMaxFaceNameBytes = 31;  // a LOGFONT face name and its end mark
  static constexpr size_t kMaxFaceDigits = 3;

  int32_t twips = kDefaultTwips;
  uint32_t colour = 0;  // COLORREF, 0x00BBGGRR
  std::string face = "宋体";
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool link = false;
  std::optional<int> face_picture;  // `z=`: inserted before the chunk's text
};

// Reads a tag by key search from its start; the first occurrence of each
// key counts. Keys are only found on GBK character boundaries, so the trail
// byte of a double-byte character never reads as a key or an effect letter.
ChatTagFormat ParseChatTag(std::string_view tag, int32_t max_twips, bool links_allowed);

}  // namespace uikit
