// The chat markup: where a string is cut into chunks and what format each
// tag gives, including GBK text whose trail bytes look like tag characters.
#include "framework/uikit/chat_markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using uikit::ChatTagFormat;

// Chunks written as "tag|text", or "|text" for a chunk without a tag.
std::vector<std::string> Chunks(std::string_view markup) {
  std::vector<std::string> out;
  for (const auto& chunk : uikit::SplitChatMarkup(markup)) out.push_back(std::string(chunk.tag) + "|" + std::string(chunk.text));
  return out;
}

TEST(ChatMarkup, CutsInFrontOfEveryOpeningBracket) {
  struct Case {
    const char* markup;
    std::vector<std::string> chunks;
  };
  const Case cases[] = {
      {"", {"|"}},
      {"abc", {"|abc"}},
      {"<c=255>red<>black", {"|", "<c=255>|red", "<>|black"}},
      {"a<b", {"|a", "|<b"}},                       // no ">": text as it stands
      {"<c=1", {"|", "|<c=1"}},                     // unterminated tag at the end
      {"x<<>y", {"|x", "|<", "<>|y"}},              // a tag cannot hold "<"
      {"<>a>b", {"|", "<>|a>b"}},                   // ">" in text stays
      {"<><z=3>", {"|", "<>|", "<z=3>|"}},
      {"牌<c=1>和>", {"|牌", "<c=1>|和>"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Chunks(c.markup), c.chunks) << c.markup;
}

TEST(ChatMarkup, TagsSetTheWholeFormat) {
  struct Case {
    const char* tag;
    bool links;
    int32_t twips;
    uint32_t colour;
    std::string face;
    std::string effects;  // of "bilu"
    int face_picture;     // -1: none
  };
  const Case cases[] = {
      {"<>", true, 180, 0, "宋体", "", -1},
      {"<c=255,e=b,s=300>", true, 300, 255, "宋体", "b", -1},
      {"<s=5000>", true, 2000, 0, "宋体", "", -1},      // capped at the maximum
      {"<s=abc>", true, 0, 0, "宋体", "", -1},          // atoi of no digits
      {"<s=99999999999>", true, 2000, 0, "宋体", "", -1},
      {"<c=-1>", true, 180, 0xFFFFFFFFu, "宋体", "", -1},
      {"<e=b,f=Arial,>", true, 180, 0, "Arial", "bil", -1},  // letters of the name count
      {"<e=b,f=Arial,>", false, 180, 0, "Arial", "bi", -1},
      {"<f=Arial>", true, 180, 0, "", "", -1},          // no "," behind the name
      {"<e=ub>", true, 180, 0, "宋体", "bu", -1},
      {"<c=1,c=2>", true, 180, 1, "宋体", "", -1},      // the first key counts
      {"<z=1234>", true, 180, 0, "宋体", "", 123},      // three digits at most
      {"<z=7>", true, 180, 0, "宋体", "", 7},
      {"<z=>", true, 180, 0, "宋体", "", 0},
      {"<hello>", true, 180, 0, "宋体", "", -1},
      // 0x81 's' and 0x81 'u' are double-byte characters whose trail bytes
      // would read as the key "s=" and the letter u.
      {"<\x81s=9,e=\x81u>", true, 180, 0, "宋体", "", -1},
  };
  for (const auto& c : cases) {
    ChatTagFormat f = uikit::ParseChatTag(c.tag, 2000, c.links);
    std::string effects = std::string(f.bold ? "b" : "") + (f.italic ? "i" : "") + (f.link ? "l" : "") + (f.underline ? "u" : "");
    EXPECT_EQ(f.twips, c.twips) << c.tag;
    EXPECT_EQ(f.colour, c.colour) << c.tag;
    EXPECT_EQ(f.face, c.face) << c.tag;
    EXPECT_EQ(effects, c.effects) << c.tag;
    EXPECT_EQ(f.face_picture.value_or(-1), c.face_picture) << c.tag;
  }
}

TEST(ChatMarkup, GbkTrailBytesAreNotEffectLetters) {
  // 0x81 followed by b, i, u, l: four double-byte characters.
  const std::string tag = "<e=\x81\x62\x81\x69,f=\x81\x75\x81\x6C,>";
  ChatTagFormat f = uikit::ParseChatTag(tag, 2000, true);
  EXPECT_FALSE(f.bold || f.italic || f.underline || f.link);
  EXPECT_EQ(f.face, "\x81\x75\x81\x6C");
}

TEST(ChatMarkup, LongFaceNamesAreCutOnACharacterBoundary) {
  std::string name(30, 'a');
  name += "宋体";  // the first double-byte character would straddle byte 31
  ChatTagFormat f = uikit::ParseChatTag("<f=" + name + ",>", 2000, true);
  EXPECT_EQ(f.face, std::string(30, 'a'));
  std::string fits(29, 'a');
  f = uikit::ParseChatTag("<f=" + fits + "宋,>", 2000, true);
  EXPECT_EQ(f.face, fits + "宋");
}

}  // namespace
