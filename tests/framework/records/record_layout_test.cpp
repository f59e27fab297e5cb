// Every named field of the hall's three records is read at its own offset
// and width, little-endian, from the wire bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/table_records.h"

namespace {

// Stores v low byte first by shifting, so the host's byte order plays no part: 0x01020304 at
// offset 0 becomes 04 03 02 01. The array index is unchecked, so at + 3 must lie inside the
// record.
template <size_t N>
void PutWord(std::array<uint8_t, N>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A text that fills the whole field, with no zero byte to end it.
template <size_t N>
void PutFull(std::array<uint8_t, N>& b, size_t at, size_t width, char ch) {
  memset(b.data() + at, ch, width);
}

TEST(RecordLayout, PlayerRecordFields) {
  PlayerRecord r;
  auto& b = r.bytes();
  b.fill(0xEE);  // bytes nobody names must not leak into a field
  // Signed fields go in as their two's complement: -5000 is 0xFFFFEC78, bytes 78 EC FF FF, and has
  // to come back negative through Silver().
  const std::pair<size_t, uint32_t> words[] = {
      {0, 0x01020304},  {4, 0x1000},  {72, 17},  {80, uint32_t(-5000)}, {84, 0xAABB},
      {104, uint32_t(-7)}, {108, 900}, {112, 3}, {116, 55},  {120, 10}, {124, 11},
      {128, 12},        {144, 2},     {148, 1},  {160, 1},  {164, 4},  {168, 5}};
  for (auto [at, v] : words) PutWord(b, at, v);
  // The name runs from 20 to 51 and the nickname starts at 52, so a read past the width would
  // return the n's with "nick" behind them.
  PutFull(b, 20, 32, 'n');
  // The zero is copied along on purpose: the bytes behind it are still 0xEE and would otherwise be
  // read as text.
  memcpy(b.data() + 52, "nick\0", 5);
  memcpy(b.data() + 88, "title\0", 6);
  PutFull(b, 192, 128, 'w');

  EXPECT_EQ(r.UserId(), 0x01020304u);
  EXPECT_EQ(r.Flags(), 0x1000u);
  EXPECT_EQ(r.Name(), std::string(32, 'n'));  // an unterminated field ends at its width
  EXPECT_EQ(r.Nickname(), "nick");
  EXPECT_EQ(r.PortraitId(), 17u);
  EXPECT_EQ(r.Silver(), -5000);
  EXPECT_EQ(r.SilverExtra(), 0xAABBu);
  EXPECT_EQ(r.LevelTitle(), "title");
  EXPECT_EQ(r.Score(), -7);
  EXPECT_EQ(r.Experience(), 900u);
  EXPECT_EQ(r.Disconnects(), 3u);
  EXPECT_EQ(r.NetSpeed(), 55u);
  EXPECT_EQ(r.Wins(), 10u);
  EXPECT_EQ(r.Losses(), 11u);
  EXPECT_EQ(r.Draws(), 12u);
  EXPECT_EQ(r.Chair(), 2);
  EXPECT_EQ(r.Watching(), 1u);
  EXPECT_EQ(r.FriendMark(), 1u);
  EXPECT_EQ(r.UnwelcomeMark(), 4u);
  EXPECT_EQ(r.AcquaintanceMark(), 5u);
  EXPECT_EQ(r.WatchingText(), std::string(128, 'w'));

  // Setters write the same bytes back and leave the others alone.
  PlayerRecord copy;
  // Starting from the finished bytes makes the comparison cover the whole record, so a setter that
  // writes too wide or at a wrong offset shows up.
  copy.bytes() = b;
  copy.SetSilver(-5000);
  copy.SetScore(-7);
  copy.SetChair(2);
  EXPECT_EQ(copy.bytes(), b);
}

TEST(RecordLayout, RoomRecordFields) {
  RoomRecord r;
  auto& b = r.bytes();
  b.fill(0xEE);
  const std::pair<size_t, uint32_t> words[] = {{12, 20241}, {16, 0x4004}, {280, 600}, {292, 0xA},
                                               {296, 0xB},  {304, 0xC},   {308, 0xD}, {312, 0xE},
                                               {316, 0xF}};
  for (auto [at, v] : words) PutWord(b, at, v);
  memcpy(b.data() + 20, "area\0", 5);
  memcpy(b.data() + 84, "ads.example\0", 12);
  memcpy(b.data() + 148, "notice.example\0", 15);
  // 212 + 68 is 280, where the notice interval begins, so an overlong read would pick up the low
  // bytes of 600, 58 02.
  PutFull(b, 212, 68, 'r');
  EXPECT_EQ(r.NoticeKey(), 20241u);
  EXPECT_EQ(r.Flags(), 0x4004u);
  EXPECT_EQ(r.AreaName(), "area");
  EXPECT_EQ(r.AdvertHost(), "ads.example");
  EXPECT_EQ(r.NoticeHost(), "notice.example");
  EXPECT_EQ(r.RoomName(), std::string(68, 'r'));
  EXPECT_EQ(r.NoticeInterval(), 600u);
  EXPECT_EQ(r.SettingA(), 0xAu);
  EXPECT_EQ(r.SettingB(), 0xBu);
  EXPECT_EQ(r.SettingC(), 0xCu);
  EXPECT_EQ(r.SettingD(), 0xDu);
  EXPECT_EQ(r.SettingE(), 0xEu);
  EXPECT_EQ(r.SettingF(), 0xFu);
}

TEST(RecordLayout, TableRecordCounts) {
  TableRecord r;
  r.bytes().fill(0xEE);
  PutWord(r.bytes(), 8, 4);
  PutWord(r.bytes(), 12, 63);
  EXPECT_EQ(r.PlayerCount(), 4u);
  EXPECT_EQ(r.WatcherCount(), 63u);
  // The payload is cut by these sizes: the table record follows the room at 444 and people follow
  // each other every 320 bytes, so one extra member in a class would shift whatever comes after
  // it.
  EXPECT_EQ(sizeof(RoomRecord), 444u);
  EXPECT_EQ(sizeof(TableRecord), 176u);
  EXPECT_EQ(sizeof(PlayerRecord), 320u);
}

}  // namespace
