#include "framework/uikit/chat_markup.h"

#include <algorithm>
#include <charconv>

namespace uikit {
namespace {

constexpr unsigned char kFirstLeadByte = 0x81;
constexpr unsigned char kLastLeadByte = 0xFE;

bool IsLeadByte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= kFirstLeadByte && byte <= kLastLeadByte;
}

// Length of the character at `at`: 2 for a double-byte character whose
// trail byte is there, 1 otherwise (a lone lead byte at the end counts 1).
size_t CharLength(std::string_view text, size_t at) {
  return IsLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1;
}

// Position of `key` on a character boundary, or npos.
size_t FindKey(std::string_view text, std::string_view key, size_t from = 0) {
  for (size_t at = from; at < text.size(); at += CharLength(text, at)) {
    if (text.substr(at, key.size()) == key) return at;
  }
  return std::string_view::npos;
}

// As atoi: optional blanks and sign, then digits; 0 when there are none,
// saturated where the number overflows.
int32_t LeadingNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = std::min<int64_t>(value * 10 + (text[at] - '0'), INT32_MAX + int64_t{1});
  }
  value = negative ? -value : value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The longest prefix of `text` within `limit` bytes that ends on a character
// boundary.
std::string_view CutOnCharacter(std::string_view text, size_t limit) {
  size_t end = 0;
  while (end < text.size()) {
    size_t next = end + CharLength(text, end);
    if (next > limit) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace

std::vector<ChatChunk> SplitChatMarkup(std::string_view markup) {
  // "<" and ">" are never GBK trail bytes, so plain searches cut on
  // character boundaries.
  std::vector<ChatChunk> chunks;
  size_t next = markup.find('<');
  chunks.push_back({{}, markup.substr(0, next)});
  while (next != std::string_view::npos) {
    size_t start = next;
    next = markup.find('<', start + 1);
    std::string_view piece = markup.substr(start, next == std::string_view::npos ? next : next - start);
    size_t close = piece.find('>');
    if (close == std::string_view::npos) {
      chunks.push_back({{}, piece});
    } else {
      chunks.push_back({piece.substr(0, close + 1), piece.substr(close + 1)});
    }
  }
  return chunks;
}

ChatTagFormat ParseChatTag(std::string_view tag, int32_t max_twips, bool links_allowed) {
  ChatTagFormat format;
  auto value_of = [&](std::string_view key) -> std::optional<std::string_view> {
    size_t at = FindKey(tag, key);
    if (at == std::string_view::npos) return std::nullopt;
    return tag.substr(at + key.size());
  };
  if (auto size = value_of("s=")) format.twips = std::min(LeadingNumber(*size), max_twips);
  if (auto colour = value_of("c=")) format.colour = static_cast<uint32_t>(LeadingNumber(*colour));
  if (auto face = value_of("f=")) {
    size_t comma = FindKey(*face, ",");
    format.face = comma == std::string_view::npos
                      ? std::string()
                      : std::string(CutOnCharacter(face->substr(0, comma), ChatTagFormat::kMaxFaceNameBytes));
  }
  if (auto effects = value_of("e=")) {
    for (size_t at = 0; at < effects->size(); at += CharLength(*effects, at)) {
      switch ((*effects)[at]) {
        case 'u': format.underline = true; break;
        case 'b': format.bold = true; break;
        case 'i': format.italic = true; break;
        case 'l': format.link = links_allowed; break;
        default: break;
      }
    }
  }
  if (auto face = value_of("z=")) {
    format.face_picture = LeadingNumber(CutOnCharacter(*face, ChatTagFormat::kMaxFaceDigits));
  }
  return format;
}

}  // namespace uikit
