// Room and player records of the hall with every field set, so that a field
// lost or moved on its way shows.
#pragma once

#include <string>

#include "messaging/hall_records.h"

namespace testsupport {

inline hall_link::RoomFields FilledRoom() {
  hall_link::RoomFields room;
  room.noticeKey = 9;
  room.flags = hall_link::RoomFields::kFreeExitRefused | hall_link::RoomFields::kSilverBeforeLevel;
  room.areaName = "浙江";
  room.advertHost = "ads.example.net";
  room.noticeHost = "notice.example.net";
  room.roomName = "新手房";
  room.noticeInterval = 300;
  room.settings = {1, 2, 3, 4, 5, 6};
  return room;
}

// A watcher's chat is highlighted and an odd user id is unwelcome, so that
// records differ in those too.
inline hall_link::PlayerFields FilledPlayer(uint32_t user, int32_t chair, bool watching = false,
                                            std::string name = {}, std::string nickname = "nick") {
  hall_link::PlayerFields p;
  p.userId = user;
  p.flags = watching ? hall_link::PlayerFields::kHighlightChat : 0;
  p.name = name.empty() ? "玩家" + std::to_string(user) : name;
  p.nickname = nickname;
  p.voiceKind = 1;  // shares the nickname's 20-byte field
  p.portraitId = user % 100;
  p.silver = -500;
  p.silverExtra = 11;
  p.levelTitle = "临时工";
  p.score = -12;
  p.experience = 100;
  p.disconnects = 1;
  p.netSpeed = 50;
  p.wins = 7;
  p.losses = 8;
  p.draws = 9;
  p.chair = chair;
  p.watching = watching ? 1 : 0;
  p.friendMark = 1;
  p.unwelcomeMark = user % 2;
  p.acquaintanceMark = 3;
  p.watchingText = watching ? "看牌" : "";
  return p;
}

}  // namespace testsupport
