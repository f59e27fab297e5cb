// The qorv program as its stand-in hall starts it, under a window manager
// (openbox on a virtual display of its own), played by mouse: each pop-up
// it opens (the player list's menu, the face picker, a face's tooltip, the
// see-hand popup) is, to the X server, a window of its kind that belongs to
// the window it came from, stands above it and inside the screen; the first
// click on a face sends it, a click elsewhere closes the picker, and a click
// on the table leaves the see-hand popup on top, where one click answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "platform/core/le_bytes.h"
#include "platform/core/time.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "support/temp_folder.h"
#include "support/x_display.h"
#include "tests/game/app/program_table.h"
// Last: the X headers.
#include "support/x_windows.h"

namespace {

using Shown = testsupport::XWindows::Shown;

constexpr int kWidth = 1024, kHeight = 768;
constexpr uint32_t kWaitMs = 30000;  // a loaded machine starts the program slowly
constexpr uint32_t kChatRequest = 201210;
constexpr uint32_t kSeeHandAsk = 221050;
constexpr uint32_t kSeeHandReply = 221052;
constexpr size_t kReplyAgreeAt = 20;
constexpr uint32_t kAsker = 2001;
constexpr int kFaceCell = 24;        // the picker's grid
constexpr int kSeeHandHeight = 80;   // the popup's full height at 96 dpi

const std::string kNormal = "_NET_WM_WINDOW_TYPE_NORMAL";
const std::string kMenu = "_NET_WM_WINDOW_TYPE_POPUP_MENU";
const std::string kDropdown = "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU";
const std::string kTooltip = "_NET_WM_WINDOW_TYPE_TOOLTIP";
const std::string kNotice = "_NET_WM_WINDOW_TYPE_NOTIFICATION";

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int x() const { return (left + right) / 2; }
  int y() const { return (top + bottom) / 2; }
};

// The rectangle that follows `key` in the program's report ("key":[l,t,r,b]).
std::optional<Box> RectAt(const std::string& report, const std::string& key) {
  const size_t at = report.find("\"" + key + "\":[");
  if (at == std::string::npos) return std::nullopt;
  Box b;
  const char* from = report.c_str() + at + key.size() + 3;
  while (*from == '[') ++from;
  if (std::sscanf(from, "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom) != 4) return std::nullopt;
  return b;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls `found` until it holds, for at most kWaitMs.
template <class Found>
bool Within(Found found) {
  const ULONGLONG end = GetTickCount64() + kWaitMs;
  while (!found()) {
    if (GetTickCount64() > end) return false;
    Sleep(20);
  }
  return true;
}

std::string Describe(const std::vector<Shown>& windows) {
  std::ostringstream out;
  for (const Shown& w : windows)
    out << "\n  " << w.type << " 0x" << std::hex << w.window << std::dec << " at " << w.left << "," << w.top << " "
        << w.width() << "x" << w.height() << " stacked " << w.stacked << " for 0x" << std::hex << w.transient_for
        << std::dec;
  return out.str();
}

class QorvUnderWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::XDisplay::Available() || access(testsupport::XDisplay::kWindowManager, X_OK) != 0)
      GTEST_SKIP() << "needs Xvfb, xdotool, python3 with Pillow and openbox";
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server_, nullptr));
    ASSERT_TRUE(screen_.Started());
    ASSERT_TRUE(screen_.StartWindowManager());
    x_.emplace(screen_.Name());
    ASSERT_TRUE(x_->Connected());
    ASSERT_TRUE(Within([&] { return x_->WindowManagerRuns(); })) << "openbox did not start";
    report_ = folder_.path() + "/table.json";
    hall_ = std::make_unique<testsupport::PipedProgram>(
        MJ_HALL_PROGRAM, qorv_test::HallArgs(server_.port(), 1001, 0),
        std::vector<std::string>{"DISPLAY=" + screen_.Name(), "SDL_AUDIODRIVER=dummy", "QORV_TABLE_REPORT=" + report_},
        kWaitMs);
    ASSERT_TRUE(hall_->Started());
  }
  void TearDown() override {
    if (hall_ && hall_->Started()) {
      hall_->Say("close");
      hall_->WaitForLine("client exited");
    }
    server_.Stop();
  }

  // The report's rectangle of `key`, once the program shows it.
  Box Reported(const std::string& key) {
    std::optional<Box> box;
    EXPECT_TRUE(Within([&] { return (box = RectAt(ReadText(report_), key)).has_value(); }))
        << "the program reports no " << key << ": " << ReadText(report_) << hall_->Seen();
    return box.value_or(Box{});
  }

  // The one mapped window of `type`, once there is one.
  Shown Awaited(const std::string& type) {
    std::vector<Shown> of;
    EXPECT_TRUE(Within([&] { return (of = x_->OfType(type)).size() == 1; }))
        << "no one " << type << " window:" << Describe(x_->Windows());
    return of.empty() ? Shown{} : of.front();
  }

  bool Gone(const std::string& type) {
    return Within([&] { return x_->OfType(type).empty(); });
  }

  // A pop-up that belongs to `owner`, above it and inside the screen, as
  // the X server shows them now.
  void ExpectAboveAndInside(const Shown& popup, const Shown& owner, const char* what) {
    const std::vector<Shown> now = x_->Windows();
    const auto stacked = [&](const Shown& w) {
      for (const Shown& n : now)
        if (n.window == w.window) return n.stacked;
      return -1;
    };
    EXPECT_EQ(popup.transient_for, owner.window) << what << " belongs to nobody:" << Describe(now);
    EXPECT_GT(stacked(popup), stacked(owner)) << what << " is under its window:" << Describe(now);
    EXPECT_GE(popup.left, 0) << what;
    EXPECT_GE(popup.top, 0) << what;
    EXPECT_LE(popup.right, kWidth) << what << " runs past the screen's right edge";
    EXPECT_LE(popup.bottom, kHeight) << what << " runs past the screen's bottom";
  }

  gameserver::GameServer server_;
  testsupport::XDisplay screen_{kWidth, kHeight};
  std::optional<testsupport::XWindows> x_;
  TempFolder folder_;
  std::string report_;
  std::unique_ptr<testsupport::PipedProgram> hall_;
};

TEST_F(QorvUnderWindowManager, PopupsAreOfTheirKindAboveTheirWindowAndAnswerTheFirstClick) {
  const Box face_button = Reported("face");
  const Box first_player = Reported("players");
  std::optional<Shown> main;
  ASSERT_TRUE(Within([&] { return (main = x_->Largest(kNormal)).has_value(); })) << Describe(x_->Windows());
  const Box table{main->left + 100, main->top + 100, main->left + 300, main->top + 300};

  // The player list's menu, opened at the right end of a row, stays on the screen.
  ASSERT_TRUE(screen_.Click(first_player.right - 3, first_player.y(), 3));
  const Shown menu = Awaited(kMenu);
  ExpectAboveAndInside(menu, *main, "the player list's menu");
  ASSERT_TRUE(screen_.Key("Escape"));
  ASSERT_TRUE(Gone(kMenu)) << "Escape left the menu open";

  // The face picker over the face button; a face's tooltip over the picker.
  ASSERT_TRUE(screen_.Click(face_button.x(), face_button.y()));
  const Shown picker = Awaited(kDropdown);
  ExpectAboveAndInside(picker, *main, "the face picker");
  const int face_x = picker.left + kFaceCell / 2, face_y = picker.top + kFaceCell / 2;
  ASSERT_TRUE(screen_.MovePointer(face_x, face_y));
  const Shown tip = Awaited(kTooltip);
  ExpectAboveAndInside(tip, picker, "the face's tooltip");

  // One click on the face sends it, and the picker goes.
  ASSERT_TRUE(screen_.Click(face_x, face_y));
  EXPECT_TRUE(server_.WaitForRequest(kChatRequest, int(kWaitMs))) << "the first click on a face sent nothing";
  EXPECT_TRUE(Gone(kDropdown)) << "the picker stayed after a face was picked";

  // A click elsewhere closes the picker.
  ASSERT_TRUE(screen_.Click(face_button.x(), face_button.y()));
  Awaited(kDropdown);
  ASSERT_TRUE(screen_.Click(table.x(), table.y()));
  EXPECT_TRUE(Gone(kDropdown)) << "a click on the table left the face picker open";

  // A watcher asks to see the hand: the popup rises above the table and
  // stays there when the table is clicked.
  uint8_t ask[4];
  StoreLe32(ask, kAsker);
  ASSERT_GT(server_.Notify(kSeeHandAsk, ask), 0);
  Shown popup = Awaited(kNotice);
  ASSERT_TRUE(Within([&] {
    const auto up = x_->OfType(kNotice);
    return up.size() == 1 && (popup = up.front()).height() >= kSeeHandHeight - 5;
  })) << "the popup did not rise:" << Describe(x_->Windows());
  ExpectAboveAndInside(popup, *main, "the see-hand popup");
  ASSERT_TRUE(screen_.Click(table.x(), table.y()));
  // The answer where the risen popup shows it (the report follows the rise).
  std::optional<Box> agree;
  ASSERT_TRUE(Within([&] {
    agree = RectAt(ReadText(report_), "agree");
    return agree && agree->left >= popup.left && agree->right <= popup.right && agree->top >= popup.top &&
           agree->bottom <= popup.bottom;
  })) << "no answer inside the popup: " << ReadText(report_);
  ASSERT_TRUE(screen_.MovePointer(agree->x(), agree->y()));
  // The answer's tooltip comes up: the pointer reaches the popup, which is on top.
  const Shown answer_tip = Awaited(kTooltip);
  EXPECT_EQ(answer_tip.transient_for, popup.window) << Describe(x_->Windows());
  ExpectAboveAndInside(popup, *main, "the see-hand popup after a click on the table");

  // One click on 同意 answers.
  gameserver::Request reply;
  ASSERT_TRUE(screen_.Click(agree->x(), agree->y()));
  ASSERT_TRUE(server_.WaitForRequest(kSeeHandReply, int(kWaitMs), &reply)) << "one click on 同意 did not answer";
  ASSERT_GE(reply.body.size(), kReplyAgreeAt + 4);
  EXPECT_EQ(LoadLe32(reply.body.data() + kReplyAgreeAt), 1u);
}

}  // namespace
