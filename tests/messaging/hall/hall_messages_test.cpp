/*
 * Checks the messages exchanged between hall and game: the block cipher around a payload, the
 * fixed-size status and player-left records, and the table information made of a room record, a
 * table record with counts, and then player and watcher records. Tests build a payload, pass it
 * through EncipherHallPayload and DecipherHallPayload where the padding matters, and parse it
 * again. Because deciphering hands back the padding too, the parsers must accept input longer than
 * their record, yet refuse input that is even one byte short.
 */
#include "messaging/hall_messages.h"

#include <gtest/gtest.h>

#include <numeric>

#include "messaging/hall_records.h"
#include "support/hall_fixture.h"

using namespace hall_link;

namespace {

using testsupport::FilledPlayer;
using testsupport::FilledRoom;

// The cipher text is the next multiple of 16 above the plain length: 0 gives 16, 15 gives 16, and
// 16 gives 32, a full block of padding. The padding is not removed on the way back but returned as
// zeros, so a receiver has to take the real length from the content.
TEST(HallCipher, PayloadsTravelInWholeBlocksAndComeBackPadded) {
  for (size_t n : {size_t(0), size_t(15), size_t(16), size_t(620 + 320 * 3)}) {
    std::vector<uint8_t> plain(n);
    std::iota(plain.begin(), plain.end(), uint8_t(1));
    const std::vector<uint8_t> cipher = EncipherHallPayload(plain);
    EXPECT_EQ(cipher.size(), n / 16 * 16 + 16);
    const std::vector<uint8_t> back = DecipherHallPayload(cipher);
    ASSERT_EQ(back.size(), cipher.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin())) << n;
    EXPECT_TRUE(std::all_of(back.begin() + std::ptrdiff_t(n), back.end(), [](uint8_t b) { return b == 0; }));
  }
}

// Deciphering keeps the length of its input, here 40, but only 32 bytes form whole blocks. The
// last eight come back as zeros rather than as the raw 0xEE bytes, so undeciphered input does not
// reach a parser.
TEST(HallCipher, PartialLastBlockIsZeroedNotPassedOn) {
  std::vector<uint8_t> plain(32, 0xAB);
  std::vector<uint8_t> cipher = EncipherHallPayload(plain);
  cipher.resize(40);  // two whole blocks and eight bytes of something else
  std::fill(cipher.begin() + 32, cipher.end(), uint8_t(0xEE));
  const std::vector<uint8_t> back = DecipherHallPayload(cipher);
  ASSERT_EQ(back.size(), 40u);
  EXPECT_EQ(back[31], 0xAB);
  EXPECT_TRUE(std::all_of(back.begin() + 32, back.end(), [](uint8_t b) { return b == 0; }));
}

TEST(HallStatus, BuiltAndParsedBackUnderItsKind) {
  HallStatusRecord status;
  status.SetWindow(0x20010);
  status.SetUserId(1001);
  status.SetTableNo(3);
  // A negative chair must survive the trip, so the field is signed.
  status.SetChair(-1);
  status.SetNewerMajor(3);
  status.SetNewerMinor(4);
  status.SetWatching(1);
  status.SetGameId(47);
  EXPECT_EQ(status.Kind(), kHallStatus);
  auto back = HallStatusRecord::Parse(status.bytes());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Window(), 0x20010u);
  EXPECT_EQ(back->UserId(), 1001u);
  EXPECT_EQ(back->TableNo(), 3);
  EXPECT_EQ(back->Chair(), -1);
  EXPECT_EQ(back->NewerMajor(), 3);
  EXPECT_EQ(back->NewerMinor(), 4);
  EXPECT_EQ(back->Watching(), 1u);
  EXPECT_EQ(back->GameId(), 47);
  // The words behind the named ones are zero.
  EXPECT_TRUE(std::all_of(back->bytes().begin() + 36, back->bytes().end(), [](uint8_t b) { return b == 0; }));

  // The kind follows from the record's content: setting this one field turns the plain status into
  // the lost-in-game kind.
  status.SetLostWhilePlaying(7);
  EXPECT_EQ(status.Kind(), kHallStatusLostInGame);

  std::string error;
  // One byte under the minimum of 188, which pins the exact limit and the wording of the reason.
  EXPECT_FALSE(HallStatusRecord::Parse(std::span(status.bytes()).first(187), &error));
  EXPECT_EQ(error, "status record of 187 bytes, at least 188 needed");
}

TEST(PlayerLeft, TravelsEncipheredAndShortIsRefused) {
  const PlayerLeftRecord left{0x20010, 1002, 3, 1};
  // The deciphered bytes are longer than the record because of the padding, and Parse still has to
  // accept them.
  const std::vector<uint8_t> received = DecipherHallPayload(EncipherHallPayload(left.Bytes()));
  auto back = PlayerLeftRecord::Parse(received);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, left);
  std::string error;
  EXPECT_FALSE(PlayerLeftRecord::Parse(std::span(received).first(15), &error));
  EXPECT_FALSE(error.empty());
}

TEST(TableInfo, BuiltAndParsedBackThroughTheCipher) {
  const RoomFields room = FilledRoom();
  const std::vector<PlayerFields> players = {FilledPlayer(1001, 0), FilledPlayer(1002, 1), FilledPlayer(1003, 2),
                                             FilledPlayer(1004, 3)};
  const std::vector<PlayerFields> watchers = {FilledPlayer(2001, 1, true), FilledPlayer(2002, 3, true)};
  const std::vector<uint8_t> payload = BuildTableInfo(room, players, watchers);
  // The head takes 620 bytes and each player or watcher 320, so six people give 620 + 1920 = 2540
  // bytes. Enciphered that becomes 2544, and the parser below meets four bytes of padding.
  EXPECT_EQ(payload.size(), kTableInfoHeadSize + 6 * kPlayerRecordSize);
  EXPECT_EQ(payload[kRoomRecordSize + 8], 4);  // counts at the table record's offsets 8 and 12
  EXPECT_EQ(payload[kRoomRecordSize + 12], 2);

  const std::vector<uint8_t> received = DecipherHallPayload(EncipherHallPayload(payload));
  std::string error;
  auto view = ParseTableInfo(received, &error);
  ASSERT_TRUE(view) << error;
  ASSERT_EQ(view->playerCount, 4u);
  ASSERT_EQ(view->watcherCount, 2u);
  // Read takes a record of fixed size, so the view's range is copied into an array first. Parse,
  // used for the watcher below, takes the range as it is.
  RoomRecordBytes room_bytes;
  std::copy(view->room.begin(), view->room.end(), room_bytes.begin());
  EXPECT_EQ(RoomFields::Read(room_bytes), room);
  for (uint32_t i = 0; i < 4; ++i) {
    PlayerRecordBytes bytes;
    std::copy(view->Player(i).begin(), view->Player(i).end(), bytes.begin());
    EXPECT_EQ(PlayerFields::Read(bytes), players[i]) << i;
  }
  auto watcher = PlayerFields::Parse(view->Watcher(1));
  ASSERT_TRUE(watcher);
  EXPECT_EQ(*watcher, watchers[1]);
}

TEST(TableInfo, FieldsAreCutOnCharacterBoundaries) {
  PlayerFields p = FilledPlayer(1, 0);
  p.name = std::string(30, 'n') + "中";  // would end at byte 32, leaving no terminator
  // Nine characters of two bytes each: seven fill 14 bytes, and the eighth would end at byte 16,
  // beyond the 15 available.
  p.levelTitle = "超级大富豪世界首富";
  const PlayerFields back = PlayerFields::Read(p.Bytes());
  EXPECT_EQ(back.name, std::string(30, 'n'));
  EXPECT_EQ(back.levelTitle, "超级大富豪世界");  // 14 bytes of 15

  // An unterminated field received from elsewhere ends at its width.
  PlayerRecordBytes raw = p.Bytes();
  // Overwrites the whole 32-byte name field, terminator included. Reading has to stop at the
  // field's width and not run on into the next field.
  std::fill(raw.begin() + 20, raw.begin() + 52, uint8_t('z'));
  EXPECT_EQ(PlayerFields::Read(raw).name, std::string(32, 'z'));
}

TEST(TableInfo, MalformedInformationIsRefused) {
  const std::vector<PlayerFields> two = {FilledPlayer(1, 0), FilledPlayer(2, 1)};
  const std::vector<uint8_t> good = BuildTableInfo(FilledRoom(), two, {});
  // Rewrites only the two counts in a sound payload of 1260 bytes (620 + 2 * 320). The records
  // behind them stay as they are, so counts and length can be made to disagree.
  auto with_counts = [&](uint32_t players, uint32_t watchers) {
    std::vector<uint8_t> bytes = good;
    StoreLe32(bytes.data() + kRoomRecordSize + 8, players);
    StoreLe32(bytes.data() + kRoomRecordSize + 12, watchers);
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> payload;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", {}, "table information of 0 bytes, at least 620 needed"},
      {"no table record", std::vector<uint8_t>(good.begin(), good.begin() + 619),
       "table information of 619 bytes, at least 620 needed"},
      {"a record short", std::vector<uint8_t>(good.begin(), good.end() - 1),
       "table information of 1259 bytes, at least 1260 needed"},
      {"nine players", with_counts(9, 0), "table record counts 9 players, at most 8 fit"},
      {"65 watchers", with_counts(2, 65), "table record counts 65 watchers, at most 64 fit"},
      {"counts that would wrap", with_counts(0xFFFFFFFF, 0), "table record counts 4294967295 players, at most 8 fit"},
      {"a watcher more than sent", with_counts(2, 1), "table information of 1260 bytes, at least 1580 needed"},
  };
  // The reasons are compared word for word. They also show the order of the checks: counts are
  // held against their limits before a needed size is named, so 4294967295 players is refused as a
  // count and never multiplied by the record size. With 2 players and 1 watcher the size is what
  // fails: 620 + 3 * 320 = 1580.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseTableInfo(c.payload, &error)) << c.name;
    EXPECT_EQ(error, c.reason) << c.name;
  }
  // Zero players and trailing padding are fine.
  std::vector<uint8_t> padded = with_counts(0, 0);
  // Only 620 bytes are needed here and 1260 are given; the surplus has to pass, since deciphered
  // payloads carry padding.
  EXPECT_TRUE(ParseTableInfo(padded));
}

}  // namespace
