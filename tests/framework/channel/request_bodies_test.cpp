// The bodies of the platform's requests, byte by byte, as the channel hands
// them to its request operation.
#include <gtest/gtest.h>

#include "framework/game_channel.h"
#include "framework/support/fake_app.h"

using fw_test::FakeApp;
using fw_test::Le32;

namespace {

// One request as the channel built it. The body is a copy, so it can be examined after the sending
// method has returned and its buffer is gone.
struct Sent {
  DWORD id = 0;
  std::vector<uint8_t> body;
  BOOL need_reply = FALSE;
};

// Keeps what would go to the server and answers with a prepared reply.
class CapturingChannel : public CGameChannel {
 public:
  CapturingChannel() : CGameChannel(kGameChannelKey, 128, 0x100, 0) {}
  // Takes the place of the network step beneath the channel's public methods, so no connection is
  // needed. The length is the body's size on entry and the reply's size on return. With answer off
  // it behaves like a time-out and returns FALSE; otherwise it returns TRUE even for a refusing
  // code, and the calling method has to judge that code.
  BOOL Request(CString& error, DWORD id, LONG& length, const BYTE* body, DWORD& code,
               std::unique_ptr<BYTE[]>& reply_body, BOOL need_reply) override {
    // The body is copied first because length is overwritten with the reply's size below.
    sent.push_back({id, std::vector<uint8_t>(body, body + length), need_reply});
    if (!answer) {
      code = REPLY_TIMEOUT;
      error = "请求处理超时。";
      return FALSE;
    }
    code = reply_code;
    length = LONG(reply.size());
    // An empty reply must leave a null pointer, not an earlier body: EnterGame tells entered from
    // rejoined by whether a body came.
    reply_body.reset();
    if (!reply.empty()) {
      reply_body = std::make_unique<BYTE[]>(reply.size());
      memcpy(reply_body.get(), reply.data(), reply.size());
    }
    GetErrorText(error, code);
    return TRUE;
  }
  std::vector<Sent> sent;
  bool answer = true;
  DWORD reply_code = 0;
  std::vector<uint8_t> reply;
};

class RequestBodies : public ::testing::Test {
 protected:
  void SetUp() override { channel.SetApp(&app); }
  // Expects exactly one request since the last clear. The reference points into the sent list and
  // dies when that list is cleared or grows, so loops clear first, then send, then call this
  // again.
  const Sent& Only() {
    EXPECT_EQ(channel.sent.size(), 1u);
    return channel.sent.back();
  }
  // The common 16-byte head: user, room, table and chair as little-endian 32-bit values at offsets
  // 0, 4, 8 and 12.
  void ExpectTableHead(const std::vector<uint8_t>& b) {
    EXPECT_EQ(Le32(b, 0), app.user);
    EXPECT_EQ(Le32(b, 4), app.room);
    EXPECT_EQ(Le32(b, 8), app.table);
    EXPECT_EQ(Le32(b, 12), uint32_t(app.chair));
  }
  // Checks that the unused tail is zeroed and holds no leftover memory. The assertion leaves only
  // this helper, at the first wrong byte; the calling test goes on.
  void ExpectZeroFrom(const std::vector<uint8_t>& b, size_t from) {
    for (size_t i = from; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << "byte " << i;
  }
  // Declared before the channel and therefore destroyed after it, since the channel is given this
  // object's address in SetUp.
  FakeApp app;
  CapturingChannel channel;
};

TEST_F(RequestBodies, EnterGameRecordCarriesPlayerRoomAndLaunchFields) {
  PlayerRecord& own = *app.FindUserRecord(app.user);
  own.SetFlags(0x1004);
  own.SetScore(-250);
  own.SetSilver(98765);
  own.SetSilverExtra(44);
  RoomRecord& room = app.state.Room();
  const size_t settings[] = {16, 292, 296, 304, 308, 312, 316};
  for (size_t i = 0; i < 7; ++i) {
    // Every setting gets a different value, 0x1000 to 0x1006 in the order of the offsets, so
    // swapped fields can be told apart in the body.
    uint32_t v = 0x1000 + uint32_t(i);
    memcpy(room.bytes().data() + settings[i], &v, 4);  // little-endian host
  }
  channel.reply_code = 200500;
  CString error;
  ASSERT_TRUE(channel.EnterGame(error));
  const Sent& s = Only();
  EXPECT_EQ(s.id, 200110u);
  EXPECT_TRUE(s.need_reply);
  const std::vector<uint8_t>& b = s.body;
  ASSERT_EQ(b.size(), 208u);
  EXPECT_EQ(Le32(b, 0), app.user);
  EXPECT_EQ(Le32(b, 4), 0x1004u);
  EXPECT_EQ(Le32(b, 8), app.game);
  EXPECT_EQ(Le32(b, 12), app.room);
  EXPECT_EQ(Le32(b, 16), app.table);
  EXPECT_EQ(Le32(b, 20), uint32_t(app.chair));
  EXPECT_EQ(memcmp(b.data() + 24, app.machine, 32), 0);
  EXPECT_EQ(Le32(b, 56), 0u);
  EXPECT_EQ(int32_t(Le32(b, 60)), -250);
  EXPECT_EQ(Le32(b, 64), 98765u);
  EXPECT_EQ(Le32(b, 68), 44u);
  EXPECT_EQ(Le32(b, 72), 1u);
  // Room flags, then the settings in the order B, A, C, D, E, F.
  EXPECT_EQ(Le32(b, 76), 0x1000u);
  // The first two settings change places: room offset 296 holds 0x1002 and goes to body offset 80,
  // while offset 292 holds 0x1001 and goes to 84. The others keep their order.
  EXPECT_EQ(Le32(b, 80), 0x1002u);
  EXPECT_EQ(Le32(b, 84), 0x1001u);
  EXPECT_EQ(Le32(b, 88), 0x1003u);
  EXPECT_EQ(Le32(b, 92), 0x1004u);
  EXPECT_EQ(Le32(b, 96), 0x1005u);
  EXPECT_EQ(Le32(b, 100), 0x1006u);
  ExpectZeroFrom(b, 104);
}

TEST_F(RequestBodies, TableHeadRequests) {
  struct Case {
    const char* name;
    std::function<void()> send;
    DWORD id;
    bool need_reply;
  };
  CString error;
  const Case cases[] = {
      {"game running", [&] { channel.IsGameRunning(); }, 201130, true},
      {"start record", [&] { channel.FetchStartRecord(); }, 201140, true},
      {"start", [&] { channel.SendStart(error); }, 201160, false},
  };
  for (const Case& c : cases) {
    channel.sent.clear();
    // The calls' own results are ignored; only the captured request counts, so the default empty
    // reply will do.
    c.send();
    const Sent& s = Only();
    SCOPED_TRACE(c.name);
    EXPECT_EQ(s.id, c.id);
    EXPECT_EQ(bool(s.need_reply), c.need_reply);
    ASSERT_EQ(s.body.size(), 32u);
    ExpectTableHead(s.body);
    ExpectZeroFrom(s.body, 16);
  }
}

// The body names two people: the leaver with the given chair at the front, and the reporting
// player's table, chair and id from offset 20. For user 777 the mark at offset 16 is 1; for the
// player's own leave it is 0.
TEST_F(RequestBodies, LeaveReportMarksAnotherUsersLeave) {
  for (uint32_t leaver : {app.user, 777u}) {
    channel.sent.clear();
    channel.ReportLeave(leaver, 3);
    const std::vector<uint8_t>& b = Only().body;
    ASSERT_EQ(b.size(), 96u);
    EXPECT_EQ(Only().id, 201120u);
    EXPECT_EQ(Le32(b, 0), leaver);
    EXPECT_EQ(Le32(b, 4), app.room);
    EXPECT_EQ(Le32(b, 8), app.table);
    EXPECT_EQ(Le32(b, 12), 3u);
    EXPECT_EQ(Le32(b, 16), leaver == app.user ? 0u : 1u);
    EXPECT_EQ(Le32(b, 20), app.table);
    EXPECT_EQ(Le32(b, 24), uint32_t(app.chair));
    EXPECT_EQ(Le32(b, 28), app.user);
    EXPECT_EQ(memcmp(b.data() + 32, app.machine, 32), 0);
    ExpectZeroFrom(b, 64);
  }
}

TEST_F(RequestBodies, ChatIsCutAtSixtyOneBytesOnACharacterBoundary) {
  struct Case {
    std::string text;
    size_t kept;
  };
  const std::string ascii70(70, 'x');
  // 60 ASCII bytes then a two-byte character: byte 61 would split it.
  const std::string split = std::string(60, 'y') + "中文";
  // Covers a short text, one over the limit, one whose cut would split a character, and an empty
  // one, which is still sent as a full 128-byte body.
  const Case cases[] = {{"hello", 5}, {ascii70, 61}, {split, 60}, {"", 0}};
  for (const Case& c : cases) {
    channel.sent.clear();
    channel.SendChat(c.text.c_str());
    const Sent& s = Only();
    EXPECT_EQ(s.id, 201210u);
    EXPECT_FALSE(s.need_reply);
    ASSERT_EQ(s.body.size(), 128u);
    ExpectTableHead(s.body);
    EXPECT_EQ(memcmp(s.body.data() + 16, app.machine, 32), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.body.data() + 48)), c.text.substr(0, c.kept));
    // The text begins at offset 48. With 61 bytes kept it ends at 108, and bytes 109 to 127 must
    // be zero, which also gives the text its terminator.
    ExpectZeroFrom(s.body, 48 + c.kept);
  }
}

TEST_F(RequestBodies, CallSendsTheCalledChairOrMinusOne) {
  // User 501 sits on chair 0. User 9999 has no seat, yet the call is still sent, with chair -1;
  // the cast to a signed value undoes the unsigned read.
  for (auto [user, chair] : {std::pair<uint32_t, int32_t>{501, 0}, {9999, -1}}) {
    channel.sent.clear();
    channel.SendCall(user);
    const Sent& s = Only();
    EXPECT_EQ(s.id, 201200u);
    ASSERT_EQ(s.body.size(), 40u);
    ExpectTableHead(s.body);
    EXPECT_EQ(Le32(s.body, 16), user);
    EXPECT_EQ(int32_t(Le32(s.body, 20)), chair);
    ExpectZeroFrom(s.body, 24);
  }
}

TEST_F(RequestBodies, Request201180AndPulse) {
  channel.Request201180(0xABCD);
  ASSERT_EQ(Only().body.size(), 36u);
  EXPECT_EQ(Only().id, 201180u);
  ExpectTableHead(Only().body);
  EXPECT_EQ(Le32(Only().body, 16), 0xABCDu);
  ExpectZeroFrom(Only().body, 20);

  channel.sent.clear();
  channel.SendPulse();
  ASSERT_EQ(Only().body.size(), 16u);
  EXPECT_EQ(Only().id, 201020u);
  EXPECT_FALSE(Only().need_reply);
  // The pulse carries no table head: just the user id, then twelve zero bytes.
  EXPECT_EQ(Le32(Only().body, 0), app.user);
  ExpectZeroFrom(Only().body, 4);
}

TEST_F(RequestBodies, EnterFailsBeforeSendingWithoutOwnRecord) {
  // EnterGame fills its request from the player's own record. Without one it must stop before
  // anything is sent, with the text that belongs to code 1000.
  app.state.Player(app.chair).Clear();
  CString error;
  EXPECT_FALSE(channel.EnterGame(error));
  EXPECT_EQ(error, "对象不存在。");
  EXPECT_TRUE(channel.sent.empty());
}

TEST_F(RequestBodies, EnterRepliesAndTheStartRecord) {
  CString error;
  // Empty body: entered, not rejoined.
  channel.reply_code = 200500;
  ASSERT_TRUE(channel.EnterGame(error));
  EXPECT_EQ(app.rejoined, 0);
  // A body: rejoined, stored; one longer than the record is cut to it.
  channel.reply.assign(300, 0x5A);
  ASSERT_TRUE(channel.EnterGame(error));
  EXPECT_EQ(app.rejoined, 1);
  EXPECT_EQ(app.start.front(), 0x5A);
  EXPECT_EQ(app.start.back(), 0x5A);
  // A refusal keeps the channel's text for the code.
  channel.reply_code = 210060;
  // The 300-byte reply is still prepared, so a body alone does not make an entry succeed; the code
  // decides.
  EXPECT_FALSE(channel.EnterGame(error));
  EXPECT_EQ(error, "进入游戏失败，请重新开始。");
}

TEST_F(RequestBodies, StartRecordOnlyWithCodeTenAndABody) {
  // Cleared so that the check after code 9 can show that a rejected reply leaves the stored record
  // untouched, although its body has the right size.
  app.start.fill(0);
  channel.reply_code = 9;
  channel.reply.assign(196, 1);
  EXPECT_FALSE(channel.FetchStartRecord());
  EXPECT_EQ(app.start[0], 0);
  channel.reply_code = 10;
  channel.reply.assign(500, 2);  // longer than the record: never past its end
  EXPECT_TRUE(channel.FetchStartRecord());
  EXPECT_EQ(app.start[195], 2);
  // The code is still 10 here, so only the missing body makes the fetch fail.
  channel.reply.clear();
  EXPECT_FALSE(channel.FetchStartRecord());
}

// The accepted version is 2.1. A higher major fills only required, as 3.0 does; a higher minor
// under the same major fills only newer, as 2.2 does. When the server is behind, as with 1.9 or
// 2.0, both stay 0 because the player has nothing to download.
TEST_F(RequestBodies, VersionCheckVerdicts) {
  struct Case {
    int major, minor;
    BOOL ok;
    const char* text;
    int required_major, newer_minor;
  };
  const Case cases[] = {
      {2, 1, TRUE, "", 0, 0},
      {3, 0, FALSE, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 3, 0},
      {2, 2, FALSE, "您的游戏程序需要更新。", 0, 2},
      {1, 9, FALSE, "服务正在更新中，请稍候再试。", 0, 0},
      {2, 0, FALSE, "服务正在更新中，请稍候再试。", 0, 0},
  };
  for (const Case& c : cases) {
    channel.reply.assign(28, 0);
    memcpy(channel.reply.data(), &c.major, 4);
    memcpy(channel.reply.data() + 4, &c.minor, 4);
    CString error;
    int required = 0, newer = 0;
    EXPECT_EQ(channel.CheckVersion(error, required, newer), c.ok) << c.major << "." << c.minor;
    EXPECT_EQ(error, c.text);
    EXPECT_EQ(required, c.required_major);
    EXPECT_EQ(newer, c.newer_minor);
  }
}

TEST_F(RequestBodies, VersionCheckCallsAShortOrMissingReplyBusy) {
  // 27 is one byte short of the 28-byte reply the check needs, and 0 leaves no body at all. None
  // of these may be read as version numbers.
  for (size_t size : {0u, 4u, 27u}) {
    channel.reply.assign(size, 7);
    CString error;
    int required = 0, newer = 0;
    EXPECT_FALSE(channel.CheckVersion(error, required, newer)) << size;
    EXPECT_EQ(error, "服务器繁忙，请稍候再试。");
  }
  channel.answer = false;  // a time-out gives the busy text too
  CString error;
  int required = 0, newer = 0;
  EXPECT_FALSE(channel.CheckVersion(error, required, newer));
  EXPECT_EQ(error, "服务器繁忙，请稍候再试。");
}

// The tables are read on a bare channel: neither an app nor a connection is set up. Time-outs are
// in seconds and depend on the request id.
TEST(ChannelTables, TimeoutsAndErrorTexts) {
  CGameChannel channel(kGameChannelKey, 128, 0x100, 0);
  EXPECT_EQ(channel.GetRequestTimeout(200110), 30u);
  EXPECT_EQ(channel.GetRequestTimeout(201001), 15u);
  EXPECT_EQ(channel.GetRequestTimeout(201130), 5u);
  EXPECT_EQ(channel.GetRequestTimeout(201140), 10u);
  EXPECT_EQ(channel.GetRequestTimeout(221080), 10u);
  const std::pair<DWORD, const char*> texts[] = {
      {1000, "对象不存在。"},       {1001, "对象已存在。"},
      {1010, "请求处理失败。"},     {10000, "不支持的请求。"},
      {210008, "用户认证失败。"},   {210010, "游戏还没有准备好,请稍候再旁观。"},
      {210020, "没有空余的旁观位置。"}, {210060, "进入游戏失败，请重新开始。"},
      {210070, "进入游戏失败，请重新开始。"}, {12345, "unchanged"},
  };
  for (auto [code, text] : texts) {
    // The starting text shows that an unknown code such as 12345 leaves the caller's error alone,
    // while a known one replaces it.
    CString error = "unchanged";
    channel.GetErrorText(error, code);
    EXPECT_EQ(error, text) << code;
  }
}

}  // namespace
