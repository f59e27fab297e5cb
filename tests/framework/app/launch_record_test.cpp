#include "framework/launch_record.h"

#include <gtest/gtest.h>

namespace {

struct LaunchCase {
  const char* line;
  bool parsed;
  const char* host;
  uint32_t hall;
  int32_t table, chair, watching;
  const char* title;
  int32_t port;
};

TEST(LaunchRecordTest, ReadsFieldsAsTheHallWritesThem) {
  const LaunchCase cases[] = {
      {"36|10.0.0.5|7|4660|9|1001|12|2|0|0|麻将|4000", true, "10.0.0.5", 4660, 12, 2, 0, "麻将", 4000},
      {"\"36|10.0.0.5|7|4660|9|1001|12|2|0|0|麻将|4000\"", true, "10.0.0.5", 4660, 12, 2, 0, "麻将", 4000},
      // Nine fields: no title, the default port.
      {"36|h|7|1|9|1001|3|1|1", true, "h", 1, 3, 1, 1, "", 21394},
      // A port of 0 or no number at all also takes the default.
      {"36|h|7|1|9|1001|3|1|0|1|t|0", true, "h", 1, 3, 1, 0, "t", 21394},
      {"36|h|7|1|9|1001|3|1|0|1|t|x", true, "h", 1, 3, 1, 0, "t", 21394},
      // Fields beyond the twelfth are ignored.
      {"36|h|7|1|9|1001|3|1|0|1|t|77|88|99", true, "h", 1, 3, 1, 0, "t", 77},
      // Numbers as atoi reads them: leading digits; overflow wraps instead of trapping.
      {"36|h|7|12abc|9|1001|-1|3x|0|0||99999999999", true, "h", 12, -1, 3, 0, "", 1215752191},
      // Eight fields: not a record.
      {"36|h|7|1|9|1001|3|1", false, "", 0, 0, 0, 0, "", 0},
      {"", false, "", 0, 0, 0, 0, "", 0},
      {"\"", false, "", 0, 0, 0, 0, "", 0},
  };
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.line);
    auto r = LaunchRecord::Parse(c.line, 21394);
    ASSERT_EQ(r.has_value(), c.parsed);
    if (!r) continue;
    EXPECT_EQ(r->nGameId, 36);
    EXPECT_EQ(r->strServerHost, c.host);
    EXPECT_EQ(r->nRoomId, 7);
    EXPECT_EQ(r->nHallWnd, c.hall);
    EXPECT_EQ(r->nFurther, 9);
    EXPECT_EQ(r->nUserId, 1001u);
    EXPECT_EQ(r->nTableNo, c.table);
    EXPECT_EQ(r->nChair, c.chair);
    EXPECT_EQ(r->nWatching, c.watching);
    EXPECT_EQ(r->strTitle, c.title);
    EXPECT_EQ(r->nServerPort, c.port);
  }
}

TEST(LaunchRecordTest, CutsTextsToTheirFieldsOnCharacterBoundaries) {
  // 30 ASCII bytes then a two-byte character: the character does not fit in 31.
  std::string host = std::string(30, 'a') + "中";
  std::string title = std::string(126, 't') + "文字";
  auto r = LaunchRecord::Parse("1|" + host + "|2|3|4|5|6|7|0|0|" + title + "|9", 21394);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->strServerHost, std::string(30, 'a'));
  EXPECT_EQ(r->strTitle, std::string(126, 't'));
}

TEST(LaunchRecordTest, FormatReadsBackWithTheRelaunchMarker) {
  auto r = LaunchRecord::Parse("36|srv|7|4660|9|1001|12|2|1|0|标题|4000", 21394);
  ASSERT_TRUE(r);
  r->nWatching = 0;
  std::string line = r->Format(1);
  EXPECT_EQ(line, "\"36|srv|7|4660|9|1001|12|2|0|1|标题|4000\"");
  auto back = LaunchRecord::Parse(line, 21394);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->strTitle, "标题");
  EXPECT_EQ(back->nServerPort, 4000);
}

}  // namespace
