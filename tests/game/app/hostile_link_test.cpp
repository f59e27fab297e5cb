// The qorv program, started by the hall and dealt at the stand-in server's
// table, then sent what another local process may post or send to its
// windows over the window link: every message the link takes from another
// process, and the messages whose parameters are pointers of the program
// (its own private messages among them), with hostile parameters (a small
// address, -1, large and random numbers) and hostile data, posted and sent
// to every window the program serves. A pointer of another process must
// never be followed: the program answers a probe after every message, and
// what it does not take it refuses with an answer. Last, a foreign
// WM_CLOSE with the same parameters ends it cleanly. Loopback only,
// bounded in count.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "framework/comm_thread.h"
#include "framework/comm_wait_dlg.h"
#include "framework/game_app.h"
#include "framework/game_frame.h"
#include "framework/panes/pane_messages.h"
#include "framework/uikit/face_picker_wnd.h"
#include "messaging/msg_record.h"
#include "messaging/ozl_socket.h"
#include "peers/gameserver/server/game_server.h"
#include "platform/core/window_link.h"
#include "platform/win/messages.h"
#include "support/piped_program.h"
#include "support/process_counts.h"
#include "support/seat_table_server.h"
#include "tests/game/app/hostile_program.h"
#include "tests/game/app/program_table.h"

namespace {

namespace link = plat::window_link;

constexpr uint32_t kProbeWaitMs = 2000;
constexpr uint32_t kCallWaitMs = 5000;
constexpr uint32_t kEnterRequest = 200110;

// What the link takes from another process: plain numbers, or the data
// the message points at.
struct Accepted {
  uint32_t message;
  const char* name;
};
constexpr Accepted kAccepted[] = {
    {WM_NULL, "WM_NULL"},       {WM_SETTEXT, "WM_SETTEXT"},   {WM_GETTEXT, "WM_GETTEXT"},
    {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"}, {WM_COPYDATA, "WM_COPYDATA"},
};

// Messages whose parameters point into the program: from another process
// they are refused, whatever they carry.
struct Refused {
  uint32_t message;
  const char* name;
};
constexpr Refused kRefused[] = {
    {WM_CREATE, "WM_CREATE"},
    {WM_NCCREATE, "WM_NCCREATE"},
    {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
    {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
    {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
    {WM_TIMER, "WM_TIMER"},
    {WM_COMMAND, "WM_COMMAND"},
    {WM_NOTIFY, "WM_NOTIFY"},
    {WM_DESTROY, "WM_DESTROY"},
    {WM_OZL_MESSAGE, "WM_OZL_MESSAGE"},
    {WM_OZL_SOCKET, "WM_OZL_SOCKET"},
    {WM_SKIN_MENU, "WM_SKIN_MENU"},
    {WM_SKIN_SELECTED, "WM_SKIN_SELECTED"},
    {WM_TABLE_INFO_READY, "WM_TABLE_INFO_READY"},
    {WM_ENTER_GAME, "WM_ENTER_GAME"},
    {WM_NOTICE_READY, "WM_NOTICE_READY"},
    {WM_URL_OPENED, "WM_URL_OPENED"},
    {WM_GAME_READY, "WM_GAME_READY"},
    {WM_CHAT_APPEND, "WM_CHAT_APPEND"},
    {WM_CHAT_SET_INPUT, "WM_CHAT_SET_INPUT"},
    {WM_CHAT_FACE, "WM_CHAT_FACE"},
    {WM_CHAT_OPEN_URL, "WM_CHAT_OPEN_URL"},
    {WM_SHOW_PLAYER_DETAIL, "WM_SHOW_PLAYER_DETAIL"},
    {WM_COMM_WAIT_TEXT, "WM_COMM_WAIT_TEXT"},
    {WM_COMM_SET_TARGET, "WM_COMM_SET_TARGET"},
    {WM_COMM_STOP, "WM_COMM_STOP"},
    {WM_USER + 1, "WM_USER + 1"},
    {0xC123, "a registered message"},
};

// Parameters that are addresses nowhere, or everywhere.
std::vector<uint64_t> HostileNumbers(std::mt19937_64& random) {
  std::vector<uint64_t> numbers = {0x10, ~0ull, 0xFFFFFFFFull, 0x7FFFFFFFFFFFFFFFull, 0xDEADBEEF0000ull, 1};
  for (int i = 0; i < 2; ++i) numbers.push_back(random());
  return numbers;
}

std::vector<uint8_t> RandomBytes(std::mt19937_64& random, size_t size) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

link::Request Message(link::Kind kind, uint32_t window, uint32_t message, uint64_t wparam = 0, uint64_t lparam = 0) {
  link::Request request;
  request.kind = kind;
  request.window = window;
  request.message = message;
  request.wparam = wparam;
  request.lparam = lparam;
  return request;
}

class HostileLink : public ::testing::Test {
 protected:
  void SetUp() override {
    shots_dir = qorv_test::ProgramShotFolder(shots);
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server, qorv_test::kOwnTurnHand));
  }
  void TearDown() override { server.Stop(); }

  link::CallResult Call(link::Request request) {
    request.timeout_ms = pace.Ms(kCallWaitMs);
    return link::Call(request.window, request, request.timeout_ms);
  }

  // The program answers a message sent to its main window in time.
  ::testing::AssertionResult Probe(const std::string& after) {
    return qorv_test::AnswersProbe(frame, pace.Ms(kProbeWaitMs), after);
  }

  testsupport::Pace pace;
  gameserver::GameServer server;
  TempFolder shots;
  std::string shots_dir;
  uint32_t frame = 0;
};

TEST_F(HostileLink, NoForeignPointerIsFollowedAndWhatIsNotTakenIsRefused) {
  const ULONGLONG launched = GetTickCount64();
  testsupport::PipedProgram hall(MJ_HALL_PROGRAM, qorv_test::HallArgs(server.port(), 1001, 0),
                                 {"QORV_SHOTS=" + shots_dir, "QORV_AUTOPLAY_HANDS=3"}, pace.Ms(qorv_test::kStartWaitMs));
  ASSERT_TRUE(hall.Started());
  ASSERT_TRUE(hall.WaitForLine("sent table information")) << hall.Seen();
  ASSERT_TRUE(qorv_test::WaitForStart(server, pace, launched)) << hall.Seen();
  frame = qorv_test::AnnouncedGameWindow(hall.Seen());
  ASSERT_NE(frame, 0u) << hall.Seen();
  ASSERT_TRUE(Probe("the deal"));

  // Every window the program serves: the main window and the top-level
  // windows beside it.
  const link::CallResult listed = Call(Message(link::Kind::kList, frame, 0));
  ASSERT_EQ(listed.error, link::CallError::kNone);
  const std::vector<uint32_t> windows = listed.reply.windows;
  ASSERT_FALSE(windows.empty());

  std::mt19937_64 random(44);
  for (uint32_t window : windows) {
    const std::string where = " to window " + std::to_string(window);
    for (const Accepted& accepted : kAccepted) {
      const std::vector<uint64_t> numbers = HostileNumbers(random);
      for (uint64_t wparam : numbers) {
        for (uint64_t lparam : {wparam, uint64_t(0x10), uint64_t(random())}) {
          for (link::Kind kind : {link::Kind::kPost, link::Kind::kSend}) {
            link::Request request = Message(kind, window, accepted.message, wparam, lparam);
            if (accepted.message == WM_COPYDATA) {
              // The hall's kinds and others, with data of any size.
              request.copy_data = true;
              request.copy_kind = std::array<uint64_t, 5>{1, 4, 6, 7, lparam}[wparam % 5];
              request.payload = RandomBytes(random, size_t(lparam % 2048));
            } else if (accepted.message == WM_SETTEXT) {
              request.payload = RandomBytes(random, size_t(lparam % 300));
            }
            const link::CallResult result = Call(request);
            ASSERT_EQ(result.error, link::CallError::kNone) << accepted.name << where;
            const bool plain = accepted.message == WM_NULL || accepted.message == WM_GETTEXTLENGTH;
            // Data cannot wait in a queue: posted, only plain numbers are taken.
            if (kind == link::Kind::kSend || plain) {
              EXPECT_EQ(result.reply.status, link::Status::kOk) << accepted.name << where;
            } else {
              EXPECT_EQ(result.reply.status, link::Status::kRefused) << accepted.name << " posted" << where;
            }
          }
        }
      }
      ASSERT_TRUE(Probe(std::string(accepted.name) + where));
    }
    // Data where the message carries none, and none where it needs some.
    for (const uint32_t message : {uint32_t(WM_NULL), uint32_t(WM_SETTEXT), uint32_t(WM_COPYDATA)}) {
      link::Request request = Message(link::Kind::kSend, window, message, 0, 0x10);
      request.copy_data = message != WM_COPYDATA;
      request.payload = RandomBytes(random, 16);
      const link::CallResult result = Call(request);
      EXPECT_EQ(result.reply.status, link::Status::kRefused) << message << where;
    }
    // A refused message reaches no handler, whatever it carries.
    for (const Refused& refused : kRefused) {
      for (uint64_t number : {uint64_t(0x10), ~uint64_t(0)}) {
        for (link::Kind kind : {link::Kind::kPost, link::Kind::kSend}) {
          const link::CallResult result = Call(Message(kind, window, refused.message, number, number));
          ASSERT_EQ(result.error, link::CallError::kNone) << refused.name << where;
          EXPECT_EQ(result.reply.status, link::Status::kRefused) << refused.name << where;
        }
      }
      ASSERT_TRUE(Probe(std::string(refused.name) + where));
    }
  }
  // The window's text went and came back marshalled.
  link::Request set = Message(link::Kind::kSend, frame, WM_SETTEXT, 0, 0x10);
  set.payload = {'q', 'o', 'r', 'v', 0, 'x'};
  ASSERT_EQ(Call(set).reply.status, link::Status::kOk);
  const link::CallResult text = Call(Message(link::Kind::kSend, frame, WM_GETTEXT, 3, 0x10));
  ASSERT_EQ(text.reply.status, link::Status::kOk);
  EXPECT_EQ(std::string(text.reply.payload.begin(), text.reply.payload.end()), "qo");
  EXPECT_EQ(text.reply.result, 2u);

  // The windows beside the main one close as any window does (the program
  // then has no connection to its server), and nothing breaks.
  for (uint32_t window : windows) {
    if (window == frame) continue;
    Call(Message(link::Kind::kSend, window, WM_CLOSE, ~0ull, 0x10));
    ASSERT_TRUE(Probe("WM_CLOSE to window " + std::to_string(window)));
  }
  // A foreign WM_CLOSE, with parameters that point nowhere, ends the program
  // as the hall's does.
  ASSERT_EQ(Call(Message(link::Kind::kPost, frame, WM_CLOSE, ~0ull, 0x10)).reply.status, link::Status::kOk);
  ASSERT_TRUE(hall.WaitForLine("client exited with code 0")) << hall.Seen();
}

// Local connections to the program's windows that send nothing, or a
// byte of a request that never ends now and then, as many as a process may
// open, hold up none of the hall's messages: each is delivered, and the
// program answers a probe promptly, while they stand.
TEST_F(HostileLink, SilentLocalConnectionsHoldUpNoMessageOfTheHall) {
  constexpr int kRounds = 3;
  constexpr uint32_t kPromptMs = 2000;  // a second, and room for a loaded machine
  constexpr uint32_t kStandMs = 5000;   // for the connections to be made
  constexpr uint32_t kToldMs = 10000;   // the hall waits 5 s at most for a send
  constexpr size_t kMaxHeldConnections = 100;
  const ULONGLONG launched = GetTickCount64();
  testsupport::PipedProgram hall(MJ_HALL_PROGRAM, qorv_test::HallArgs(server.port(), 1001, 0),
                                 {"QORV_SHOTS=" + shots_dir}, pace.Ms(qorv_test::kStartWaitMs));
  ASSERT_TRUE(hall.Started());
  ASSERT_TRUE(hall.WaitForLine("sent table information")) << hall.Seen();
  ASSERT_TRUE(qorv_test::WaitForStart(server, pace, launched, kEnterRequest)) << hall.Seen();
  frame = qorv_test::AnnouncedGameWindow(hall.Seen());
  ASSERT_NE(frame, 0u) << hall.Seen();
  uint32_t pid = 0;
  ASSERT_TRUE(qorv_test::AnswersProbe(frame, pace.Ms(kProbeWaitMs), "the entry", &pid));
  const size_t descriptors = testsupport::OpenDescriptors(int(pid));

  // The hall's message went through promptly.
  auto tell = [&](const std::string& command, const std::string& told,
                  const std::string& delivered) -> ::testing::AssertionResult {
    const ULONGLONG asked = GetTickCount64();
    if (!hall.Say(command) || !hall.WaitForLine(told, pace.Ms(kToldMs)))
      return ::testing::AssertionFailure() << command << ": the hall did not tell\n" << hall.Seen();
    const ULONGLONG ms = GetTickCount64() - asked;
    const std::string& seen = hall.Seen();
    const size_t last = seen.rfind(told);
    const size_t start = seen.rfind('\n', last) + 1;
    const std::string line = seen.substr(start, seen.find('\n', last) - start);
    if (line.find(delivered) == std::string::npos)
      return ::testing::AssertionFailure() << command << " not delivered: " << line;
    if (ms > pace.Ms(kPromptMs)) return ::testing::AssertionFailure() << command << " took " << ms << " ms";
    return ::testing::AssertionSuccess();
  };
  for (const size_t count : {size_t(20), size_t(200), size_t(2000)}) {
    for (const bool trickle : {false, true}) {
      SCOPED_TRACE(std::to_string(count) + (trickle ? " trickling" : " silent") + " connections");
      testsupport::PipedProgram peers(MJ_SILENT_LINK_PEER,
                                      {std::to_string(frame), std::to_string(count), trickle ? "trickle" : ""});
      ASSERT_TRUE(peers.Started());
      // All made, where the program takes them (they may wait in its queue otherwise).
      peers.WaitForLine("made ", pace.Ms(kStandMs));
      for (int round = 0; round < kRounds; ++round) {
        // A post (answered at once) and a send (answered by the window's thread).
        ASSERT_TRUE(tell("post 0", "message 0x0 to window", "posted message"));
        ASSERT_TRUE(tell("send-clear 99", "kind 99 of 0 bytes in clear", "sent kind 99"));
        EXPECT_TRUE(qorv_test::AnswersProbe(frame, pace.Ms(kPromptMs), "a round"));
      }
      // The program holds a bounded number of them.
      EXPECT_LE(testsupport::OpenDescriptors(int(pid)), descriptors + kMaxHeldConnections);
    }
  }
  ASSERT_TRUE(hall.Say("close"));
  ASSERT_TRUE(hall.WaitForLine("client exited with code 0")) << hall.Seen();
}

}  // namespace
