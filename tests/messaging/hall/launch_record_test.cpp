/*
 * Checks the text line that carries the launch parameters: fields joined by bars, optionally in
 * quotes, written by FormatLaunchRecord and read by ParseLaunchRecord. Nine fields are required;
 * title and port may be absent, and the port then falls back to the default the caller passes in.
 * Texts are cut to their field width on both sides, and nothing inside a text may change the
 * position of later fields.
 */
#include "messaging/launch_record.h"

#include <gtest/gtest.h>

#include <string>

using hall_link::FormatLaunchRecord;
using hall_link::LaunchRecord;
using hall_link::ParseLaunchRecord;

namespace {

constexpr int32_t kDefaultPort = 21394;

LaunchRecord Sample() {
  LaunchRecord r;
  r.gameId = 47;
  r.serverHost = "game.example.net";
  r.roomId = 12;
  r.hallWindow = 0x7FFF0010;
  r.extra = 5;
  r.userId = -2;  // ids above 2^31 travel as negative decimals
  r.tableNo = 3;
  r.chair = 2;
  r.watching = 1;
  r.relaunch = 0;
  r.title = "麻将 第4桌";
  r.port = 21400;
  return r;
}

// Reports a failed parse with its line and reason, then returns an empty record so that the
// calling test can go on to its other checks.
LaunchRecord Parse(std::string_view line) {
  std::string error;
  auto r = ParseLaunchRecord(line, kDefaultPort, &error);
  EXPECT_TRUE(r) << line << ": " << error;
  return r.value_or(LaunchRecord{});
}

TEST(LaunchRecord, WrittenRecordReadsBackQuotedOrNot) {
  const LaunchRecord r = Sample();
  EXPECT_EQ(FormatLaunchRecord(r), "47|game.example.net|12|2147418128|5|-2|3|2|1|0|麻将 第4桌|21400");
  EXPECT_EQ(Parse(FormatLaunchRecord(r)), r);
  EXPECT_EQ(Parse(FormatLaunchRecord(r, true)), r);
}

// A bad number does not make the line invalid: digits are read up to the first other character,
// and an empty field gives 0. 4294967295 is taken modulo 2^32 and becomes -1. The chair is checked
// in every row to show that an odd user id leaves the later fields in place.
TEST(LaunchRecord, OptionalFieldsAndNumbers) {
  struct Case {
    const char* line;
    const char* title;
    int32_t port;
    int32_t user;
  };
  const Case cases[] = {
      {"1|h|2|3|4|5|6|7|0", "", kDefaultPort, 5},             // nine fields
      {"1|h|2|3|4|5|6|7|0|1|T|0", "T", kDefaultPort, 5},      // port 0
      {"1|h|2|3|4|5|6|7|0|1|T|x9", "T", kDefaultPort, 5},     // port not a number
      {"1|h|2|3|4|5|6|7|0|1|T|9|more|and|more", "T", 9, 5},   // fields past the twelfth
      {"1|h|2|3|4| 42abc|6|7|0", "", kDefaultPort, 42},       // leading blanks, trailing junk
      {"1|h|2|3|4|4294967295|6|7|0", "", kDefaultPort, -1},   // wraps as an unsigned id written with %u
      {"1|h|2|3|4||6|7|0", "", kDefaultPort, 0},              // empty number
  };
  for (const Case& c : cases) {
    const LaunchRecord r = Parse(c.line);
    EXPECT_EQ(r.title, c.title) << c.line;
    EXPECT_EQ(r.port, c.port) << c.line;
    EXPECT_EQ(r.userId, c.user) << c.line;
    EXPECT_EQ(r.chair, 7) << c.line;
  }
}

// The first line has eight fields, one too few. The lone quote and the empty pair of quotes check
// that stripping quotes copes with almost no text.
TEST(LaunchRecord, TooShortIsRefusedWithItsReason) {
  for (const char* line : {"1|h|2|3|4|5|6|7", "", "\"", "\"\"", "no bars at all"}) {
    std::string error;
    EXPECT_FALSE(ParseLaunchRecord(line, kDefaultPort, &error)) << line;
    EXPECT_NE(error.find("at least 9 needed"), std::string::npos) << error;
  }
}

TEST(LaunchRecord, TextsAreCutOnCharacterBoundaries) {
  LaunchRecord r = Sample();
  r.serverHost = std::string(30, 'h') + "中";  // the character would end at byte 32
  r.title = std::string(126, 't') + "文";
  const LaunchRecord back = Parse(FormatLaunchRecord(r));
  // The host has room for 31 bytes and the title for 127. A double-byte character that would
  // straddle the limit is dropped whole, which leaves 30 and 126.
  EXPECT_EQ(back.serverHost, std::string(30, 'h'));
  EXPECT_EQ(back.title, std::string(126, 't'));

  // A reader cuts an overlong field the same way.
  const std::string line = "1|" + std::string(40, 'x') + "|2|3|4|5|6|7|0|0|" + std::string(200, 'y') + "|77";
  const LaunchRecord read = Parse(line);
  EXPECT_EQ(read.serverHost, std::string(31, 'x'));
  EXPECT_EQ(read.title, std::string(127, 'y'));
  EXPECT_EQ(read.port, 77);
}

TEST(LaunchRecord, BarsAndQuotesInTextsCannotShiftTheFields) {
  LaunchRecord r = Sample();
  r.title = "a|b\"c";
  const std::string line = FormatLaunchRecord(r, true);
  const LaunchRecord back = Parse(line);
  // The writer leaves the bar and the quote out of the title, so the port is still found in the
  // twelfth field.
  EXPECT_EQ(back.title, "abc");
  EXPECT_EQ(back.port, r.port);

  // A double-byte character whose second byte is '|' stays whole.
  const std::string title = "\x81|\x81|";
  r.title = title;
  // Here 0x81 is a lead byte and the bar after it is its second half. Both writer and reader must
  // step over the pair, or the title would be split and the port lost.
  const LaunchRecord kept = Parse(FormatLaunchRecord(r));
  EXPECT_EQ(kept.title, title);
  EXPECT_EQ(kept.port, r.port);
}

}  // namespace
