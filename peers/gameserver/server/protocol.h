// What the server knows of the platform's protocol: the game channel's key
// and greeting, and the request, reply and notification codes.
#pragma once

#include <cstdint>

namespace gameserver {

// AES-128, the same 16 bytes as the client's game channel.
inline constexpr uint8_t kChannelKey[16] = {0xc4, 0xa1, 0x9e, 0x7b, 0x32, 0xf0, 0x5d, 0x8e,
                                            0x6b, 0x17, 0xa9, 0x2d, 0x4f, 0x3e, 0x8c, 0x05};
inline constexpr int kChannelKeyBits = 128;
inline constexpr char kGreeting[] = "Hello! Game Channel.";
inline constexpr int kDefaultPort = 21394;
// A hello longer than this is no greeting of ours.
inline constexpr uint32_t kMaxHelloBytes = 1024;

namespace code {
// Requests.
inline constexpr uint32_t kVersionCheck = 201001;
inline constexpr uint32_t kEnterGame = 200110;
inline constexpr uint32_t kGameRunning = 201130;
inline constexpr uint32_t kStartRecord = 201140;
inline constexpr uint32_t kPulse = 201020;
inline constexpr uint32_t kLeave = 201120;
inline constexpr uint32_t kStart = 201160;
inline constexpr uint32_t kChat = 201210;
inline constexpr uint32_t kCall = 201200;
inline constexpr uint32_t kRequest201180 = 201180;
// Replies.
inline constexpr uint32_t kEntered = 200500;
inline constexpr uint32_t kGameIsRunning = 210030;
inline constexpr uint32_t kStartRecordFollows = 10;
inline constexpr uint32_t kUnsupported = 10000;
// Refusals, each with the text the client shows: "对象不存在。" (nobody),
// "对象已存在。" (the user is at the table already), "请求处理失败。",
// "没有空余的旁观位置。" and "进入游戏失败，请重新开始。" (no such place).
inline constexpr uint32_t kNoSuchUser = 1000;
inline constexpr uint32_t kAlreadyThere = 1001;
inline constexpr uint32_t kRequestFailed = 1010;
inline constexpr uint32_t kNoWatcherPlace = 210020;
inline constexpr uint32_t kCannotEnter = 210060;
// Notifications.
inline constexpr uint32_t kSessionClosed = 211000;
inline constexpr uint32_t kWatcherLeft = 211020;
inline constexpr uint32_t kHallForward = 211025;
inline constexpr uint32_t kPlayerData = 211030;
inline constexpr uint32_t kSilverShort = 211110;
inline constexpr uint32_t kScoreShort = 211130;
inline constexpr uint32_t kScoreOverLimit = 211132;
}  // namespace code

// A chat line (201210) from this user id is the server's own: no client
// enters as user 0.
inline constexpr uint32_t kServerUserId = 0;

}  // namespace gameserver
