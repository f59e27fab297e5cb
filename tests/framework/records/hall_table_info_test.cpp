// The table information as the stand-in hall writes it is what the client's
// table state reads: the two ends keep their layouts apart (the hall may not
// use the client's classes), so this is where a drift would show.
#include <gtest/gtest.h>

#include "framework/table_state.h"
#include "messaging/hall_messages.h"
#include "messaging/hall_records.h"
#include "support/hall_fixture.h"

using namespace hall_link;

namespace {

TEST(HallTableInfo, WhatTheHallWritesTheClientReads) {
  const RoomFields room = testsupport::FilledRoom();
  const std::vector<PlayerFields> players = {testsupport::FilledPlayer(10, 0, false, "东家", ""),
                                             testsupport::FilledPlayer(11, 1, false, "我", "十六个字节的昵称x"),
                                             testsupport::FilledPlayer(12, 2, false, "西家", "x")};
  const std::vector<PlayerFields> watchers = {testsupport::FilledPlayer(31, 1, true, "看客", "")};
  // As it arrives: enciphered by the hall, deciphered by the client with its padding.
  const std::vector<uint8_t> payload = DecipherHallPayload(EncipherHallPayload(BuildTableInfo(room, players, watchers)));

  TableState state;
  state.SetOwnSeat(11, 1, 0);
  ASSERT_EQ(state.SetTableInfo(payload), 1);
  EXPECT_EQ(state.GetNoticeKey(), 9u);
  EXPECT_EQ(state.IsFreeExit(), 1);
  EXPECT_EQ(state.GetAreaName(), "浙江");
  EXPECT_EQ(state.GetRoomName(), "新手房");
  EXPECT_EQ(state.GetNoticeHost(), "notice.example.net");
  EXPECT_EQ(state.Room().AdvertHost(), "ads.example.net");
  EXPECT_EQ(state.Room().NoticeInterval(), 300u);
  EXPECT_EQ(state.GetRoomFlags(), room.flags);
  EXPECT_EQ(state.Room().SettingA(), 1u);
  EXPECT_EQ(state.Room().SettingF(), 6u);
  EXPECT_EQ(state.GetPlayerCount(), 3u);

  const PlayerRecord& me = state.Player(1);
  EXPECT_EQ(me.UserId(), 11u);
  EXPECT_EQ(me.Name(), "我");
  EXPECT_EQ(me.Nickname(), "十六个字节的昵");  // cut before the voice kind's word
  EXPECT_EQ(me.PortraitId(), 11u);
  EXPECT_EQ(me.Silver(), -500);
  EXPECT_EQ(me.SilverExtra(), 11u);
  EXPECT_EQ(me.LevelTitle(), "临时工");
  EXPECT_EQ(me.Score(), -12);
  EXPECT_EQ(me.Experience(), 100u);
  EXPECT_EQ(me.Disconnects(), 1u);
  EXPECT_EQ(me.NetSpeed(), 50u);
  EXPECT_EQ(me.Wins(), 7u);
  EXPECT_EQ(me.Losses(), 8u);
  EXPECT_EQ(me.Draws(), 9u);
  EXPECT_EQ(me.Chair(), 1);
  EXPECT_EQ(me.FriendMark(), 1u);
  EXPECT_EQ(me.AcquaintanceMark(), 3u);
  EXPECT_EQ(state.GetLabelByUserId(12), "西家[x]");
  EXPECT_EQ(state.IsUnwelcome(11), 1u);
  EXPECT_EQ(state.IsUnwelcome(12), 0u);
  EXPECT_EQ(state.IsWatcher(31), 1);
  EXPECT_EQ(state.HasUserFlag1000(31), 1);
  EXPECT_EQ(state.Watcher(0).WatchingText(), "看牌");
}

}  // namespace
