#include "peers/hall/session/game_hall.h"

#include <gtest/gtest.h>

#include "peers/hall/session/hall_peers.h"
#include "peers/stand_in_roster.h"
#include "platform/core/window_link.h"
#include "support/hall_client_peer.h"

using hall::GameHall;
using hall::HallEvent;
using Kind = hall::HallEvent::Kind;
using namespace hall_link;

namespace {

constexpr uint32_t kWaitMs = 10000;  // each step; a client under the sanitizers starts slowly
constexpr int32_t kTable = 3;
constexpr int32_t kChair = 1;
constexpr uint32_t kUser = 1001;

hall::HallSetup ClientSetup() {
  hall::HallSetup setup;
  LaunchRecord& launch = setup.launch;
  launch.gameId = 47;
  launch.serverHost = "127.0.0.1";
  launch.roomId = 2;
  launch.userId = int32_t(kUser);
  launch.tableNo = kTable;
  launch.chair = kChair;
  launch.title = "麻将";
  setup.table = hall::MakeTable(launch, hall::kChairs, "我");
  setup.clientProgram = MJ_HALL_CLIENT_PEER;
  return setup;
}

// The next delivery of this kind, passing over deliveries of other kinds.
std::optional<HallEvent> Delivered(GameHall& hall, uint32_t kind) {
  for (;;) {
    auto event = hall.WaitForEvent(Kind::kDelivered, kWaitMs);
    if (!event || event->copyKind == kind) return event;
  }
}

// Table news to the hall, as another hall of the table tells them.
plat::window_link::CallResult TellHall(GameHall& hall, const hall::TableNews& news) {
  namespace link = plat::window_link;
  link::Request request;
  request.kind = link::Kind::kSend;
  request.window = hall.Window();
  request.message = hall::kCopyDataMessage;
  request.copy_data = true;
  request.copy_kind = hall::kTableNewsKind;
  request.payload = news.Bytes();
  return link::Call(hall.Window(), request, kWaitMs);
}

class GameHallTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(hall_.Open(&error)) << error;
  }

  // Starts the client and waits until it has its table.
  void StartClient() {
    std::string error;
    ASSERT_TRUE(hall_.LaunchClient(&error)) << error;
    auto announced = hall_.WaitForEvent(Kind::kGameWindow, kWaitMs);
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->lparam, uint64_t(kTable));
    EXPECT_NE(announced->wparam, 0u);
    EXPECT_EQ(announced->wparam, hall_.ClientWindow());
    auto table = Delivered(hall_, kHallTableInfo);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->answer, 1u) << "the client refused the table information";
  }

  void ExpectClientLeaves() {
    auto status = hall_.WaitForEvent(Kind::kStatus, kWaitMs);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->copyKind, kHallStatus);
    EXPECT_EQ(status->status->Window(), hall_.ClientWindow());
    EXPECT_EQ(status->status->UserId(), kUser);
    EXPECT_EQ(status->status->TableNo(), kTable);
    EXPECT_EQ(status->status->Chair(), kChair);
    EXPECT_EQ(status->status->GameId(), 47);
    auto exited = hall_.WaitForEvent(Kind::kClientExited, kWaitMs);
    ASSERT_TRUE(exited);
    EXPECT_EQ(exited->exitCode, hall_client_peer::kLeft);
  }

  GameHall hall_{ClientSetup(), {}};
};

TEST_F(GameHallTest, ClientEntersAndBothSidesTalk) {
  StartClient();
  auto relay = hall_.WaitForEvent(Kind::kRelay, kWaitMs);
  ASSERT_TRUE(relay);
  EXPECT_EQ(relay->lparam, 4u);
  EXPECT_EQ(relay->wparam, hall_.ClientWindow());

  // A watcher joins; the client asks to be shown him and gets his detail.
  const PlayerFields watcher = hall::MakeWatcher(2001, 2, "看客");
  EXPECT_EQ(hall_.SendWatcherJoined(watcher), 2001u);
  auto show = hall_.WaitForEvent(Kind::kShowUser, kWaitMs);
  ASSERT_TRUE(show);
  EXPECT_EQ(show->lparam, 2001u);
  auto detail = Delivered(hall_, kHallPlayerDetail);
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->answer, 2001u);

  // A player of another table leaving means nothing; one of its own ends the game.
  EXPECT_EQ(hall_.SendPlayerLeft(standin::kRoster[2].userId, 2, kTable + 1), 0u);
  EXPECT_EQ(hall_.SendPlayerLeft(standin::kRoster[2].userId), 1u);  // in chair 2, at the client's table
  ExpectClientLeaves();
}

TEST_F(GameHallTest, MalformedHallMessagesAreRefusedByTheClient) {
  StartClient();
  const std::vector<uint8_t> table = hall::MakeTable(hall_.Launch(), hall::kChairs, "我").TableInformation();
  LaunchRecord elsewhere = hall_.Launch();
  elsewhere.chair = 3;
  const std::vector<uint8_t> wrong_chair = hall::MakeTable(elsewhere, hall::kChairs, "我").TableInformation();
  struct Case {
    const char* name;
    uint32_t kind;
    std::vector<uint8_t> payload;
    bool encipher;
  };
  const Case cases[] = {
      {"table cut short", kHallTableInfo, std::vector<uint8_t>(table.begin(), table.begin() + 700), true},
      {"table naming another chair", kHallTableInfo, wrong_chair, true},
      {"table in clear", kHallTableInfo, table, false},
      {"watcher cut short", kHallWatcherJoined, std::vector<uint8_t>(300, 1), true},
      {"player left cut short", kHallPlayerLeft, {}, false},
      {"unknown kind", 9, table, true},
  };
  for (const Case& c : cases) EXPECT_EQ(hall_.SendCopyData(c.kind, c.payload, c.encipher), 0u) << c.name;
  // Still there, and leaving as asked.
  EXPECT_TRUE(hall_.PostToClient(hall::kCloseMessage, 0, 0));
  ExpectClientLeaves();
}

// A hall told that a user came to its table answers with its own user, so
// that the hall that tells, which is starting, knows its table before its
// client asks for it. Its client hears of a watcher who came; one who goes
// leaves the table; another table's news get no answer.
TEST_F(GameHallTest, TableNewsAreAnsweredWithTheHallsOwnUser) {
  using What = hall::TableNews::What;
  StartClient();
  const hall::TableKey table = hall::TableKey::Of(hall_.Launch());
  const PlayerFields watcher = hall::MakeWatcher(2002, 0, "看客");
  const auto came = TellHall(hall_, {What::kHere, table, watcher});
  ASSERT_EQ(came.error, plat::window_link::CallError::kNone);
  const std::optional<hall::TableNews> own = hall::TableNews::Parse(came.reply.payload);
  ASSERT_TRUE(own) << came.reply.payload.size() << " bytes";
  EXPECT_EQ(own->what, What::kHere);
  EXPECT_EQ(own->table, table);
  EXPECT_EQ(own->user.userId, kUser);
  EXPECT_EQ(own->user.chair, kChair);
  EXPECT_EQ(own->user.watching, 0u);
  auto joined = Delivered(hall_, kHallWatcherJoined);
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->answer, 2002u);

  hall::TableKey other = table;
  other.tableNo = kTable + 1;
  EXPECT_TRUE(TellHall(hall_, {What::kHere, other, watcher}).reply.payload.empty());
  const auto went = TellHall(hall_, {What::kGone, table, watcher});
  ASSERT_EQ(went.error, plat::window_link::CallError::kNone);
  EXPECT_TRUE(went.reply.payload.empty());
  EXPECT_FALSE(hall_.SendPlayerDetail(2002));
  EXPECT_TRUE(hall_.PostToClient(hall::kCloseMessage, 0, 0));
  ExpectClientLeaves();
}

TEST_F(GameHallTest, ClientEndsWhenTheHallWindowGoes) {
  StartClient();
  hall_.CloseWindow();
  auto exited = hall_.WaitForEvent(Kind::kClientExited, kWaitMs);
  ASSERT_TRUE(exited);
  EXPECT_EQ(exited->exitCode, hall_client_peer::kHallGone);
}

TEST_F(GameHallTest, BadMessagesToTheHallAreLoggedAndDropped) {
  namespace link = plat::window_link;
  auto call = [&](uint32_t message, uint64_t wparam, std::optional<std::vector<uint8_t>> copy, uint32_t kind = 0) {
    link::Request request;
    request.kind = link::Kind::kSend;
    request.window = hall_.Window();
    request.message = message;
    request.wparam = wparam;
    if (copy) {
      request.copy_data = true;
      request.copy_kind = kind;
      request.payload = *copy;
    }
    return link::Call(hall_.Window(), request, kWaitMs);
  };
  // A status record one byte short.
  ASSERT_EQ(call(hall::kCopyDataMessage, 0, std::vector<uint8_t>(HallStatusRecord::kSize - 1), kHallStatus).error,
            link::CallError::kNone);
  auto refused = hall_.WaitForEvent(Kind::kOtherMessage, kWaitMs);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->copyKind, kHallStatus);
  EXPECT_FALSE(hall_.WaitForEvent(Kind::kStatus, 0));

  // A game window that is no window (a handle of this process's block that
  // nothing uses): the table information finds nobody.
  const uint32_t nowhere = (hall_.Window() & 0xFFFF0000u) | 0xFFF0u;
  ASSERT_EQ(call(WM_HALL_GAME_WINDOW, nowhere, std::nullopt).error, link::CallError::kNone);
  auto lost = hall_.WaitForEvent(Kind::kNotDelivered, kWaitMs);
  ASSERT_TRUE(lost);
  EXPECT_EQ(lost->copyKind, kHallTableInfo);
  // Nor is there a detail for a user nobody seated.
  EXPECT_FALSE(hall_.SendPlayerDetail(424242));

  // Table news cut short, of no known kind, or of another table: nobody is
  // seated by them.
  hall::TableNews news{hall::TableNews::What::kHere, hall::TableKey::Of(hall_.Launch()),
                       hall::MakeWatcher(2002, 0, "watcher")};
  std::vector<uint8_t> short_news = news.Bytes();
  short_news.pop_back();
  std::vector<uint8_t> unknown = news.Bytes();
  unknown[0] = 9;
  hall::TableNews other_table = news;
  other_table.table.tableNo = kTable + 1;
  for (const auto& bytes : {short_news, unknown}) {
    ASSERT_EQ(call(hall::kCopyDataMessage, 0, bytes, hall::kTableNewsKind).error, link::CallError::kNone);
    auto dropped = hall_.WaitForEvent(Kind::kOtherMessage, kWaitMs);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->copyKind, hall::kTableNewsKind);
  }
  ASSERT_EQ(call(hall::kCopyDataMessage, 0, other_table.Bytes(), hall::kTableNewsKind).error, link::CallError::kNone);
  EXPECT_FALSE(hall_.WaitForEvent(Kind::kTableNews, 0));
  EXPECT_FALSE(hall_.SendPlayerDetail(2002));
}

}  // namespace
