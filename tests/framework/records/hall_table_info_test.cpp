// The table information as the stand-in hall writes it is what the client's
// table state reads: the two ends keep their layouts apart (the hall may not
// use the client's classes), so this is where a drift would show.
#include <gtest/gtest.h>

#include "framework/table_state.h"
#include "messaging/hall_messages.h"
#include "messaging/hall_records.h"

using namespace hall_link;

namespace {

PlayerFields Person(uint32_t user, int32_t chair, uint32_t watching, const char* name, const char* nick) {
  PlayerFields p;
  p.userId = user;
  p.flags = watching ? PlayerFields::kHighlightChat : 0;
  p.name = name;
  p.nickname = nick;
  p.voiceKind = 1;  // shares the nickname's 20-byte field
  p.portraitId = 7 + user;
  p.silver = -300;
  p.silverExtra = 5;
  p.levelTitle = "临时工";
  p.score = 42;
  p.experience = 1;
  p.disconnects = 2;
  p.netSpeed = 3;
  p.wins = 4;
  p.losses = 5;
  p.draws = 6;
  p.chair = chair;
  p.watching = watching;
  p.unwelcomeMark = user == 12 ? 1 : 0;
  p.watchingText = "看";
  return p;
}

TEST(HallTableInfo, WhatTheHallWritesTheClientReads) {
  RoomFields room;
  room.noticeKey = 77;
  room.flags = RoomFields::kFreeExitRefused;
  room.areaName = "浙江";
  room.advertHost = "ads.example.net";
  room.noticeHost = "notice.example.net";
  room.roomName = "新手房";
  room.noticeInterval = 120;
  room.settings = {1, 2, 3, 4, 5, 6};
  const std::vector<PlayerFields> players = {Person(10, 0, 0, "东家", ""), Person(11, 1, 0, "我", "十六个字节的昵称x"),
                                             Person(12, 2, 0, "西家", "x")};
  const std::vector<PlayerFields> watchers = {Person(30, 1, 1, "看客", "")};
  // As it arrives: enciphered by the hall, deciphered by the client with its padding.
  const std::vector<uint8_t> payload = DecipherHallPayload(EncipherHallPayload(BuildTableInfo(room, players, watchers)));

  TableState state;
  state.SetOwnSeat(11, 1, 0);
  ASSERT_EQ(state.SetTableInfo(payload), 1);
  EXPECT_EQ(state.GetNoticeKey(), 77u);
  EXPECT_EQ(state.IsFreeExit(), 1);
  EXPECT_EQ(state.GetAreaName(), "浙江");
  EXPECT_EQ(state.GetRoomName(), "新手房");
  EXPECT_EQ(state.GetNoticeHost(), "notice.example.net");
  EXPECT_EQ(state.Room().AdvertHost(), "ads.example.net");
  EXPECT_EQ(state.Room().NoticeInterval(), 120u);
  EXPECT_EQ(state.Room().SettingA(), 1u);
  EXPECT_EQ(state.Room().SettingF(), 6u);
  EXPECT_EQ(state.GetPlayerCount(), 3u);

  const PlayerRecord& me = state.Player(1);
  EXPECT_EQ(me.UserId(), 11u);
  EXPECT_EQ(me.Name(), "我");
  EXPECT_EQ(me.Nickname(), "十六个字节的昵");  // cut before the voice kind's word
  EXPECT_EQ(me.PortraitId(), 18u);
  EXPECT_EQ(me.Silver(), -300);
  EXPECT_EQ(me.SilverExtra(), 5u);
  EXPECT_EQ(me.LevelTitle(), "临时工");
  EXPECT_EQ(me.Score(), 42);
  EXPECT_EQ(me.Wins(), 4u);
  EXPECT_EQ(me.Draws(), 6u);
  EXPECT_EQ(me.Chair(), 1);
  EXPECT_EQ(me.WatchingText(), "看");
  EXPECT_EQ(state.GetLabelByUserId(12), "西家[x]");
  EXPECT_EQ(state.IsUnwelcome(12), 1u);
  EXPECT_EQ(state.IsWatcher(30), 1);
  EXPECT_EQ(state.HasUserFlag1000(30), 1);
}

}  // namespace
