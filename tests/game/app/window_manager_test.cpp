// The qorv program as its stand-in hall starts it, under a window manager
// (openbox on a virtual display of its own), played by mouse: each pop-up
// it opens (the player list's menu, the face picker, a face's tooltip, the
// see-hand popup) is, to the X server, a window of its kind that belongs to
// the window it came from, stands above it and inside the screen; the face
// picker has a drop-down's dark edge round its grid; the first click on a
// face sends it and leaves the keys to the chat's input, a click elsewhere
// closes the picker, and a click on the table leaves the see-hand popup on
// top, where one click answers. Its legacy title reads as its title does, a
// tool button's tip stands by the pointer and clear of the button, a page
// that the desktop's opener fails to open is told apart from one that no
// opener is there for (in the chat and the daily log, never on standard
// error), the result dialog comes back hand after hand where it stood, a
// watcher's program beside the player's takes neither the keys nor the top
// of the screen from him when it shows and closes its own dialog, and the
// main window, shown maximised from the start, restored by a double click
// on its title bar stands whole on the screen, at the size and place it
// had before, however often it is maximised and restored.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "platform/core/gbk.h"
#include "platform/core/le_bytes.h"
#include "platform/core/time.h"
#include "support/pace.h"
#include "support/piped_program.h"
#include "support/seat_table_server.h"
#include "support/temp_folder.h"
#include "support/x_display.h"
#include "tests/game/app/program_table.h"
#include "tests/game/support/png_reader.h"
// Last: the X headers.
#include "support/x_windows.h"

namespace {

using Shown = testsupport::XWindows::Shown;
using qorv_test::PngPicture;

constexpr uint32_t kWaitMs = 30000;  // a loaded machine starts the program slowly
constexpr uint32_t kChatRequest = 201210;
constexpr uint32_t kSeeHandAsk = 221050;
constexpr uint32_t kSeeHandReply = 221052;
constexpr uint32_t kLeaveRequest = 201120;
constexpr size_t kReplyAgreeAt = 20;
constexpr uint32_t kAsker = 2001;
constexpr int kFaceCell = 24;        // the picker's grid
constexpr int kPickerEdge = 1;       // the dark edge round it
constexpr int kPickerGridWidth = 240;
constexpr int kHallFaces = 21, kFacesPerRow = 10;
constexpr int kSeeHandHeight = 80;   // the popup's full height at 96 dpi
constexpr int kPointerDepth = 20;    // the arrow below the pointer's hot spot
constexpr int kDark = 0x40;          // no colour channel of a dark edge reaches this
constexpr int kLight = 0xC0;         // every colour channel of a white letter's pixel passes this
constexpr int kLeastNameInk = 10;    // pixels of a name's letters, however short the name
constexpr int kChatThrottleMs = 2000;  // between two of a player's chat lines

const std::string kNormal = "_NET_WM_WINDOW_TYPE_NORMAL";
const std::string kMenu = "_NET_WM_WINDOW_TYPE_POPUP_MENU";
const std::string kDropdown = "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU";
const std::string kTooltip = "_NET_WM_WINDOW_TYPE_TOOLTIP";
const std::string kNotice = "_NET_WM_WINDOW_TYPE_NOTIFICATION";
const std::string kDialog = "_NET_WM_WINDOW_TYPE_DIALOG";
const std::string kMaximisedVertically = "_NET_WM_STATE_MAXIMIZED_VERT";
const std::string kMaximisedHorizontally = "_NET_WM_STATE_MAXIMIZED_HORZ";

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int x() const { return (left + right) / 2; }
  int y() const { return (top + bottom) / 2; }
  bool Inside(const Box& o) const { return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom; }
  bool Meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "[" << b.left << "," << b.top << "," << b.right << "," << b.bottom << "]";
}

Box BoxOf(const Shown& w) { return Box{w.left, w.top, w.right, w.bottom}; }

// The rectangles that follow `key` in the program's report: "key":[l,t,r,b]
// gives one, "key":[[l,t,r,b],...] each of the list.
std::vector<Box> RectsAt(const std::string& report, const std::string& key) {
  std::vector<Box> boxes;
  const size_t at = report.find("\"" + key + "\":[");
  if (at == std::string::npos) return boxes;
  const char* from = report.c_str() + at + key.size() + 3;
  const bool list = *from == '[';
  do {
    while (*from == '[' || *from == ',') ++from;
    Box b;
    int used = 0;
    if (std::sscanf(from, "%d,%d,%d,%d]%n", &b.left, &b.top, &b.right, &b.bottom, &used) != 4) break;
    boxes.push_back(b);
    from += used;
  } while (list && *from == ',');
  return boxes;
}

std::optional<Box> RectAt(const std::string& report, const std::string& key) {
  const std::vector<Box> boxes = RectsAt(report, key);
  return boxes.empty() ? std::nullopt : std::optional<Box>(boxes.front());
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Polls `found` until it holds, for at most kWaitMs at this run's pace.
template <class Found>
bool Within(Found found) {
  static const testsupport::Pace pace;
  const ULONGLONG end = GetTickCount64() + pace.Ms(kWaitMs);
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

// A white letter's pixel, or most of one.
bool Light(uint32_t rgb) { return (rgb >> 16 & 0xFF) > kLight && (rgb >> 8 & 0xFF) > kLight && (rgb & 0xFF) > kLight; }

bool Dark(uint32_t rgb) { return (rgb >> 16 & 0xFF) < kDark && (rgb >> 8 & 0xFF) < kDark && (rgb & 0xFF) < kDark; }

// The program at a table on a screen of its own under openbox, started by
// its hall with a report of what the pointer meets and an opener the test
// makes and takes away.
class QorvOnDesktop : public ::testing::Test {
 protected:
  QorvOnDesktop(int width, int height) : width_(width), height_(height), screen_(width, height) {}

  void SetUp() override {
    if (!testsupport::XDisplay::Available() || access(testsupport::XDisplay::kWindowManager, X_OK) != 0)
      GTEST_SKIP() << "needs Xvfb, xdotool, python3 with Pillow and openbox";
    ASSERT_NO_FATAL_FAILURE(testsupport::StartSeatTableServer(server_, Script(), TableSettings()));
    ASSERT_TRUE(screen_.Started());
    ASSERT_TRUE(screen_.StartWindowManager());
    x_.emplace(screen_.Name());
    ASSERT_TRUE(x_->Connected());
    ASSERT_TRUE(Within([&] { return x_->WindowManagerRuns(); })) << "openbox did not start";
    report_ = folder_.path() + "/table.json";
    opener_ = folder_.path() + "/opener";
    opened_ = folder_.path() + "/opened.txt";
    std::vector<std::string> env = qorv_test::PlayerEnv(screen_.Name(), report_);
    env.push_back("MJ_SHELL_OPEN=" + opener_);
    if (OwnProgramFolder()) {
      std::filesystem::create_directory(program_folder());
      qorv_test::MakeProgramFolder(program_folder());
      env.push_back("MJ_MODULE_DIR=" + program_folder());
    }
    ASSERT_NO_FATAL_FAILURE(BeforeThePlayer());
    // Standard error joins the hall's output: what the program writes there
    // is seen.
    // A title of the game's own, past ASCII: the legacy title must carry it.
    std::vector<std::string> args = qorv_test::HallArgs(server_.port(), 1001, 0);
    const auto title = std::find(args.begin(), args.end(), "--title");
    ASSERT_NE(title, args.end());
    *(title + 1) = GbkToUtf8("麻将");
    hall_ = std::make_unique<testsupport::PipedProgram>(MJ_HALL_PROGRAM, args, env, kWaitMs, true);
    ASSERT_TRUE(hall_->Started());
  }
  void TearDown() override {
    qorv_test::CloseHall(hall_);
    server_.Stop();
  }

  // What starts on the screen before the player's program.
  virtual void BeforeThePlayer() {}
  // A program folder of the test's own, for its daily log (the hall's
  // faces are not in it).
  virtual bool OwnProgramFolder() const { return false; }
  // The hand the server deals (none: random ones) and the table's times.
  virtual const char* Script() const { return nullptr; }
  virtual gameserver::SeatTable::Settings TableSettings() const { return {}; }
  std::string program_folder() const { return folder_.path() + "/program"; }
  std::string Report() const { return ReadText(report_); }

  // The report's rectangle of `key`, once the program shows it.
  Box Reported(const std::string& key) {
    std::optional<Box> box;
    EXPECT_TRUE(Within([&] { return (box = RectAt(Report(), key)).has_value(); }))
        << "the program reports no " << key << ": " << Report() << hall_->Seen();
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

  Shown MainWindow() {
    std::optional<Shown> main;
    EXPECT_TRUE(Within([&] { return (main = x_->Largest(kNormal)).has_value(); })) << Describe(x_->Windows());
    return main.value_or(Shown{});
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
    EXPECT_TRUE(BoxOf(popup).Inside(Screen())) << what << " " << BoxOf(popup) << " runs off the screen";
  }

  Box Screen() const { return Box{0, 0, width_, height_}; }

  // The program's process, as the hall tells it when it starts it.
  pid_t ClientPid() {
    const std::string started = "client started, pid ";
    if (!hall_->WaitForLine(started)) return 0;
    const std::string& seen = hall_->Seen();
    return pid_t(std::atol(seen.c_str() + seen.find(started) + started.size()));
  }

  // The program ended as a player's close ends it: the server heard the
  // leave, the hall the exit code 0.
  void ExpectLeftAndEndedWell() {
    if (!server_.WaitForRequest(kLeaveRequest, int(kWaitMs))) {
      hall_->ReadFor(500);  // what the program said of it
      ADD_FAILURE() << "no leave reached the server" << hall_->Seen();
    }
    ASSERT_TRUE(hall_->WaitForLine("client exited with code ")) << hall_->Seen();
    EXPECT_NE(hall_->Seen().find("client exited with code 0"), std::string::npos) << hall_->Seen();
  }

  // Starts a hand with a click on the start button; the tool buttons, once shown.
  std::vector<Box> StartHand() {
    const Box start = Reported("start");
    EXPECT_TRUE(screen_.Click(start.x(), start.y()));
    std::vector<Box> tools;
    EXPECT_TRUE(Within([&] { return !(tools = RectsAt(Report(), "tools")).empty(); }))
        << "no tool buttons after the start: " << Report();
    return tools;
  }

  const int width_, height_;
  gameserver::GameServer server_;
  testsupport::XDisplay screen_;
  std::optional<testsupport::XWindows> x_;
  TempFolder folder_;
  std::string report_, opener_, opened_;
  std::unique_ptr<testsupport::PipedProgram> hall_;
};

class QorvUnderWindowManager : public QorvOnDesktop {
 protected:
  QorvUnderWindowManager() : QorvOnDesktop(1024, 768) {}
};

TEST_F(QorvUnderWindowManager, PopupsAreOfTheirKindAboveTheirWindowAndAnswerTheFirstClick) {
  const Box face_button = Reported("face");
  const Box first_player = Reported("players");
  const std::optional<Shown> main = MainWindow();
  const Box table{main->left + 100, main->top + 100, main->left + 300, main->top + 300};

  // The player list's menu, opened at the right end of a row, stays on the screen.
  ASSERT_TRUE(screen_.Click(first_player.right - 3, first_player.y(), 3));
  const Shown menu = Awaited(kMenu);
  ExpectAboveAndInside(menu, *main, "the player list's menu");
  ASSERT_TRUE(screen_.Key("Escape"));
  ASSERT_TRUE(Gone(kMenu)) << "Escape left the menu open";

  // The face picker over the face button, its grid whole inside a dark
  // edge, as a drop-down list has; a face's tooltip over the picker, by the
  // pointer and clear of the face.
  ASSERT_TRUE(screen_.Click(face_button.x(), face_button.y()));
  const Shown picker = Awaited(kDropdown);
  ExpectAboveAndInside(picker, *main, "the face picker");
  const int rows = (kHallFaces + kFacesPerRow - 1) / kFacesPerRow;
  EXPECT_EQ(picker.width(), kPickerGridWidth + 2 * kPickerEdge);
  EXPECT_EQ(picker.height(), rows * kFaceCell + 2 * kPickerEdge);
  PngPicture shot;
  ASSERT_TRUE(Within([&] {
    const std::string path = folder_.path() + "/picker.png";
    return screen_.Shot(path) && shot.Load(path) && shot.width == width_;
  }));
  int edge = 0, dark = 0;
  for (int x = picker.left; x < picker.right; ++x)
    for (int y : {picker.top, picker.bottom - 1}) ++edge, dark += Dark(shot.At(x, y));
  for (int y = picker.top; y < picker.bottom; ++y)
    for (int x : {picker.left, picker.right - 1}) ++edge, dark += Dark(shot.At(x, y));
  EXPECT_EQ(dark, edge) << "the picker's edge is not dark all round: white on the white chat";
  const Box face{picker.left + kPickerEdge, picker.top + kPickerEdge, picker.left + kPickerEdge + kFaceCell,
                 picker.top + kPickerEdge + kFaceCell};
  ASSERT_TRUE(screen_.MovePointer(face.x(), face.y()));
  const Shown tip = Awaited(kTooltip);
  ExpectAboveAndInside(tip, picker, "the face's tooltip");
  EXPECT_FALSE(BoxOf(tip).Meets(face)) << "the tip " << BoxOf(tip) << " hides its face " << face;
  EXPECT_TRUE(tip.top >= face.y() + kPointerDepth || tip.bottom <= face.y()) << "the tip is not by the pointer";

  // One click on the face sends it, and the picker goes; what the player
  // types next goes into the chat's input, and Enter sends it once the
  // chat's pause between lines is over.
  ASSERT_TRUE(screen_.Click(face.x(), face.y()));
  EXPECT_TRUE(server_.WaitForRequest(kChatRequest, int(kWaitMs))) << "the first click on a face sent nothing";
  EXPECT_TRUE(Gone(kDropdown)) << "the picker stayed after a face was picked";
  const std::string typed = "abc";
  ASSERT_TRUE(screen_.Type(typed));
  gameserver::Request line;
  const auto sent = [&] {
    EXPECT_TRUE(screen_.Key("Return"));
    return server_.WaitForRequest(kChatRequest, kChatThrottleMs, &line);
  };
  ASSERT_TRUE(Within(sent)) << "the keys typed after a face reached no chat input";
  EXPECT_NE(std::string(line.body.begin(), line.body.end()).find(typed), std::string::npos);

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

TEST_F(QorvUnderWindowManager, ItsLegacyTitleReadsRightAndAToolTipStandsByThePointerClearOfItsButton) {
  const Shown main = MainWindow();
  const std::string title = x_->Title(main.window);
  ASSERT_EQ(title, GbkToUtf8("麻将"));
  EXPECT_EQ(x_->LegacyTitle(main.window), title) << "a tool that reads WM_NAME gets something else";

  // The pointer rests on each tool button in turn: its tip stands below
  // the pointer's arrow or just above it, clear of the button, on the table.
  const std::vector<Box> tools = StartHand();
  for (const Box& tool : tools) {
    SCOPED_TRACE(::testing::Message() << "tool " << tool);
    const int x = tool.x(), y = tool.y();
    ASSERT_TRUE(screen_.MovePointer(x, y - 1));
    ASSERT_TRUE(screen_.MovePointer(x, y));
    std::optional<Box> tip;
    ASSERT_TRUE(Within([&] { return (tip = RectAt(Report(), "tip")).has_value(); })) << Report();
    EXPECT_FALSE(tip->Meets(tool)) << "the tip " << *tip << " stands over its button";
    EXPECT_TRUE(tip->top >= y + kPointerDepth || tip->bottom <= y) << "the tip " << *tip << " is not by the pointer";
    EXPECT_TRUE(tip->Inside(BoxOf(main))) << "the tip " << *tip << " runs off the table";
    // Away from the bar, the tip goes.
    ASSERT_TRUE(screen_.MovePointer((main.left + main.right) / 2, main.top + 40));
    ASSERT_TRUE(Within([&] { return Report().find("\"tip\":null") != std::string::npos; })) << Report();
  }
}

// Another client destroys the main window: no X error ends the program,
// which closes as the window manager's close button closes it, leaving the
// table. Between hands it goes at once.
TEST_F(QorvUnderWindowManager, AMainWindowDestroyedByAnotherClientBetweenHandsLeavesTheTable) {
  Reported("start");
  const Shown main = MainWindow();
  ASSERT_TRUE(screen_.DestroyWindow(main.window));
  ExpectLeftAndEndedWell();
}

// While a hand runs, leaving costs points: the window comes back where it
// was with the exit dialog above it, and the player who stays plays on;
// so it does each time another client takes it off the screen, whether by
// destroying it or by unmapping it (which leaves nobody to bring it back).
TEST_F(QorvUnderWindowManager, AMainWindowTakenAwayByAnotherClientInAHandAsksFirstOnTheWindowShownAgain) {
  StartHand();
  ASSERT_TRUE(Within([&] { return Report().find("\"hand\":[{") != std::string::npos; })) << Report();
  const Shown first = MainWindow();
  // Unmapped while the program is held off the processor: it hears of the
  // unmapping together with what the window manager did on letting go of
  // the window (gave it back its size before maximising, took its state).
  const auto unmap_while_held = [&](unsigned long window) {
    const pid_t client = ClientPid();
    if (client <= 0 || kill(client, SIGSTOP) != 0) return false;
    const bool let_go = screen_.UnmapWindow(window) && Within([&] { return x_->States(window).empty(); });
    kill(client, SIGCONT);
    return let_go;
  };
  struct Way {
    const char* what;
    std::function<bool(unsigned long)> take;
  } const ways[] = {{"destroyed", [&](unsigned long w) { return screen_.DestroyWindow(w); }},
                    {"unmapped", [&](unsigned long w) { return screen_.UnmapWindow(w); }},
                    {"unmapped while the program was held", unmap_while_held}};
  Shown main = first;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    ASSERT_TRUE(way.take(main.window));
    const Shown question = Awaited(kDialog);
    const Shown again = MainWindow();
    EXPECT_NE(again.window, main.window);
    EXPECT_EQ(BoxOf(again), BoxOf(first)) << "the window came back elsewhere";
    ExpectAboveAndInside(question, again, "the question");
    ASSERT_TRUE(screen_.Key("Escape"));
    ASSERT_TRUE(Gone(kDialog)) << "Escape left the exit dialog open";
    EXPECT_EQ(BoxOf(MainWindow()), BoxOf(first));
    main = again;
  }
  EXPECT_FALSE(server_.WaitForRequest(kLeaveRequest, 0)) << "the player who stayed left";
  EXPECT_EQ(hall_->Seen().find("client exited"), std::string::npos) << hall_->Seen();
}

// The window manager hangs while the main window taken away in a hand is
// shown again: the window is never mapped, and the program, with no window
// to play on, leaves the table as a confirmed close does (nobody can answer
// the question) rather than playing on unseen.
TEST_F(QorvUnderWindowManager, AMainWindowThatCannotBeShownAgainLeavesTheTable) {
  StartHand();
  ASSERT_TRUE(Within([&] { return Report().find("\"hand\":[{") != std::string::npos; })) << Report();
  const Shown main = MainWindow();
  ASSERT_TRUE(screen_.StopWindowManager());
  ASSERT_TRUE(screen_.DestroyWindow(main.window));
  ExpectLeftAndEndedWell();
  EXPECT_NE(hall_->Seen().find("the main window taken away is not on the screen; leaving"), std::string::npos)
      << hall_->Seen();
}

// Hand after hand the result dialog is a window of its own again, framed
// anew by the window manager: it comes back where the program put it the
// first time, where the program says it is, and not a frame lower each hand.
class QorvHandAfterHand : public QorvUnderWindowManager {
 protected:
  static constexpr int kHands = 8;
  QorvHandAfterHand() {
    for (int hand = 0; hand < kHands; ++hand) script_ += qorv_test::kQuickHand;
  }
  const char* Script() const override { return script_.c_str(); }

  std::string script_;
};

TEST_F(QorvHandAfterHand, TheResultDialogComesBackWhereItStood) {
  std::optional<Box> first;
  for (int hand = 1; hand <= kHands; ++hand) {
    SCOPED_TRACE(::testing::Message() << "hand " << hand);
    // The start button takes a click once the pointer came onto it.
    const Box start = Reported("start");
    ASSERT_TRUE(screen_.MovePointer(start.x(), start.top - 1));
    ASSERT_TRUE(screen_.Click(start.x(), start.y()));
    // Chair 1 wins at the deal: the result comes at once.
    const Shown dialog = Awaited(kDialog);
    std::optional<Box> said;
    ASSERT_TRUE(Within([&] {
      const std::string report = Report();
      const size_t at = report.find("\"result\":{");
      return at != std::string::npos && (said = RectAt(report.substr(at), "rect")).has_value();
    })) << Report();
    const Box placed = BoxOf(x_->Placed(dialog.window));
    if (!first) first = placed;
    EXPECT_EQ(placed, *said) << "the dialog is not where the program says it is";
    EXPECT_EQ(placed, *first) << "the dialog did not come back where it stood";
    // Escape closes it once it holds the keys; the table is cleared for the
    // next hand.
    ASSERT_TRUE(Within([&] { return x_->Focus() == dialog.window; })) << "the dialog does not hold the keys";
    ASSERT_TRUE(screen_.Key("Escape"));
    ASSERT_TRUE(Gone(kDialog)) << "Escape left the dialog open";
    ASSERT_TRUE(Within([&] { return Report().find("\"result\":null") != std::string::npos; })) << Report();
  }
}

// A watcher's program beside the player's, started first as `./run
// --watch` starts them: the dialog it shows at a hand's end and closes at
// the next deal takes neither the keys nor the top of the screen from the
// player's window, which the player is using, as on a desktop where one
// program cannot take them from another.
class QorvBesideAWatcher : public QorvUnderWindowManager {
 protected:
  static constexpr uint32_t kWatcher = 2001;
  // The first hand ends at its deal, the next runs on.
  QorvBesideAWatcher() : script_(std::string(qorv_test::kQuickHand) + qorv_test::kOwnTurnHand) {}
  const char* Script() const override { return script_.c_str(); }

  void BeforeThePlayer() override {
    std::vector<std::string> args = qorv_test::HallArgs(server_.port(), kWatcher, 0, true);
    args.insert(args.end(), {"--name", "watcher"});
    watcher_hall_ = std::make_unique<testsupport::PipedProgram>(
        MJ_HALL_PROGRAM, args, std::vector<std::string>{"DISPLAY=" + screen_.Name(), "SDL_AUDIODRIVER=dummy"},
        kWaitMs, true);
    ASSERT_TRUE(watcher_hall_->Started());
    ASSERT_TRUE(server_.WaitForRequest(gameserver::code::kEnterGame, int(kWaitMs))) << watcher_hall_->Seen();
    watcher_ = Awaited(kNormal);
  }
  void TearDown() override {
    qorv_test::CloseHall(watcher_hall_);
    QorvUnderWindowManager::TearDown();
  }

  static int WaitMs() {
    static const testsupport::Pace pace;
    return int(pace.Ms(kWaitMs));
  }

  // The dialog that stands above `owner`, once there is one.
  Shown DialogOf(const Shown& owner) {
    Shown dialog;
    EXPECT_TRUE(Within([&] {
      for (const Shown& w : x_->OfType(kDialog))
        if (w.transient_for == owner.window) dialog = w;
      return dialog.window != 0;
    })) << "no dialog above 0x" << std::hex << owner.window << std::dec << Describe(x_->Windows());
    return dialog;
  }

  // Once the watcher's program and the window manager have done what the
  // watcher's program asked of them: the keys are in `used`, which the
  // window manager holds active, and each of the watcher's windows stands
  // below the player's main window.
  void ExpectThePlayerKeeps(const Shown& used, const Shown& player, const char* after) {
    ASSERT_TRUE(x_->Ping(watcher_.window, WaitMs())) << "the watcher's program does not answer";
    ASSERT_TRUE(x_->WindowManagerCaughtUp(WaitMs())) << "the window manager does not answer";
    const std::vector<Shown> now = x_->Windows();
    EXPECT_EQ(x_->Focus(), used.window) << after << ", the keys went elsewhere:" << Describe(now);
    EXPECT_EQ(x_->ActiveWindow(), used.window) << after << ", another window is active:" << Describe(now);
    int player_at = -1;
    for (const Shown& w : now)
      if (w.window == player.window) player_at = w.stacked;
    for (const Shown& w : now) {
      if (w.window != watcher_.window && w.transient_for != watcher_.window) continue;
      EXPECT_LT(w.stacked, player_at) << after << ", the watcher's 0x" << std::hex << w.window << std::dec
                                      << " stands over the player's window:" << Describe(now);
    }
  }

  std::string script_;
  std::unique_ptr<testsupport::PipedProgram> watcher_hall_;
  Shown watcher_;
};

TEST_F(QorvBesideAWatcher, TheWatchersDialogTakesNeitherTheKeysNorTheTopShownOrClosed) {
  // The player's window, mapped last, holds the keys.
  Shown player;
  ASSERT_TRUE(Within([&] {
    for (const Shown& w : x_->OfType(kNormal))
      if (w.window != watcher_.window) player = w;
    return player.window && x_->Focus() == player.window;
  })) << "the player's window does not hold the keys:" << Describe(x_->Windows());
  // The watcher's program has heard that it lost the keys.
  ASSERT_TRUE(x_->Ping(watcher_.window, WaitMs())) << "the watcher's program does not answer";

  // Chair 1 wins at the deal: the result comes to both programs at once.
  const Box start = Reported("start");
  ASSERT_TRUE(screen_.MovePointer(start.x(), start.top - 1));
  ASSERT_TRUE(screen_.Click(start.x(), start.y()));
  const Shown own = DialogOf(player);
  const Shown watchers = DialogOf(watcher_);
  ASSERT_TRUE(Within([&] { return x_->Focus() == own.window; })) << "the player's dialog does not take the keys";
  ExpectThePlayerKeeps(own, player, "the watcher's dialog shown");

  // The player closes his dialog and starts the next hand, whose deal
  // closes the watcher's dialog.
  ASSERT_TRUE(screen_.Key("Escape"));
  ASSERT_TRUE(Within([&] { return x_->Focus() == player.window; })) << "the player's window does not take the keys back";
  ASSERT_TRUE(Within([&] { return Report().find("\"result\":null") != std::string::npos; })) << Report();
  const Box again = Reported("start");
  ASSERT_TRUE(screen_.MovePointer(again.x(), again.top - 1));
  ASSERT_TRUE(screen_.Click(again.x(), again.y()));
  ASSERT_TRUE(Within([&] { return x_->Placed(watchers.window).width() == 0; })) << "the deal left the watcher's dialog";
  ExpectThePlayerKeeps(player, player, "the watcher's dialog closed");
}

// The chat's input takes what a line sends and no more: a double-byte
// character that would not fit whole is not taken, a single byte after it
// still fits, and the line sent is all the field holds.
TEST_F(QorvUnderWindowManager, TheChatInputTakesWhatALineSendsAndNoMore) {
  constexpr size_t kLineBytes = 61;
  const Box input = Reported("input");
  ASSERT_TRUE(screen_.Click(input.x(), input.y()));
  const std::string fill(kLineBytes - 1, 'a');
  ASSERT_TRUE(screen_.Type(fill + GbkToUtf8("你好") + "z"));
  gameserver::Request line;
  ASSERT_TRUE(Within([&] {
    EXPECT_TRUE(screen_.Key("Return"));
    return server_.WaitForRequest(kChatRequest, kChatThrottleMs, &line);
  })) << "Enter sent nothing";
  const std::string body(line.body.begin(), line.body.end());
  const size_t at = body.find(fill);
  ASSERT_NE(at, std::string::npos) << "the line lost its start";
  EXPECT_EQ(body.substr(at + fill.size(), 2), std::string("z\0", 2))
      << "the line sent is not what the field took: the field took more than " << kLineBytes << " bytes";
}

// A close during a hand asks first; the hand's end takes the question away
// (leaving costs nothing then): the dialog goes, and the program leaves the
// table and ends as a close between hands does.
class QorvClosingInAHand : public QorvUnderWindowManager {
 protected:
  static constexpr int32_t kTurnSeconds = 5;  // the own turn runs out soon after the question
  const char* Script() const override { return qorv_test::kOwnChoiceHand; }
  gameserver::SeatTable::Settings TableSettings() const override {
    gameserver::SeatTable::Settings settings;
    settings.throwSeconds = kTurnSeconds;
    return settings;
  }
};

TEST_F(QorvClosingInAHand, TheExitDialogGoesWithTheHandAndTheWindowCloses) {
  StartHand();
  ASSERT_TRUE(Within([&] { return Report().find("\"hand\":[{") != std::string::npos; })) << Report();
  MainWindow();
  ASSERT_TRUE(screen_.Key("alt+F4"));
  Awaited(kDialog);
  // The own turn runs out, chair 3 wins, and the dialog goes with the hand.
  ExpectLeftAndEndedWell();
}

// At the smallest table the own name stands above the own hand, and the
// start between hands stands clear of it.
class QorvOnSmallScreen : public QorvOnDesktop {
 protected:
  QorvOnSmallScreen() : QorvOnDesktop(800, 600) {}
};

TEST_F(QorvOnSmallScreen, TheOwnNameShowsBetweenHands) {
  const Box start = Reported("start");
  // The own name is the lowest on the table.
  std::optional<Box> own;
  const std::string report = Report();
  for (size_t at = report.find("\"band\":["); at != std::string::npos; at = report.find("\"band\":[", at + 1)) {
    const std::optional<Box> band = RectAt(report.substr(at), "band");
    if (band && (!own || band->top > own->top)) own = band;
  }
  ASSERT_TRUE(own.has_value()) << "no names on the table: " << report;
  EXPECT_FALSE(own->Meets(start)) << "the start " << start << " lies over the own name " << *own;
  // The name's white letters are on the screen, on the dark cloth.
  PngPicture shot;
  const std::string path = folder_.path() + "/between.png";
  ASSERT_TRUE(screen_.Shot(path) && shot.Load(path));
  int light = 0;
  for (int y = own->top; y < own->bottom; ++y)
    for (int x = own->left; x < own->right; ++x) light += Light(shot.At(x, y));
  EXPECT_GT(light, kLeastNameInk) << "no letters of the own name in " << *own;
}

class QorvOpeningPages : public QorvUnderWindowManager {
 protected:
  bool OwnProgramFolder() const override { return true; }
};

TEST_F(QorvOpeningPages, APageTheOpenerFailsOnIsToldApartFromOneNoOpenerIsThereFor) {
  const Box rules = Reported("rules");
  const auto told = [&](const char* why) {
    const std::string chat = Report();
    size_t n = 0;
    for (size_t at = chat.find(why); at != std::string::npos; at = chat.find(why, at + 1)) ++n;
    return n;
  };
  // The program's texts are GBK; the report is UTF-8.
  const std::string failed = GbkToUtf8("：打开网页的程序出错"), none = GbkToUtf8("：本机没有可以打开网页的程序");
  struct Case {
    const char* what;
    int exit_code;  // -1: no opener at all
    const std::string* line;
  } cases[] = {
      {"an opener that fails", 1, &failed},
      {"no opener", -1, &none},
      {"an opener that opens it", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(opener_);
    if (c.exit_code >= 0) {
      std::ofstream(opener_) << "#!/bin/sh\necho \"$1\" >> '" << opened_ << "'\nexit " << c.exit_code << "\n";
      ASSERT_EQ(chmod(opener_.c_str(), 0755), 0);
    }
    const size_t failed_before = told(failed.c_str()), none_before = told(none.c_str());
    const size_t asked_before = ReadText(opened_).size();
    ASSERT_TRUE(screen_.Click(rules.x(), rules.y()));
    if (c.line) {
      ASSERT_TRUE(Within([&] { return told(c.line->c_str()) > (c.line == &failed ? failed_before : none_before); }))
          << "the chat does not say why: " << Report();
    } else {
      ASSERT_TRUE(Within([&] { return ReadText(opened_).size() > asked_before; })) << "the opener was not asked";
    }
    EXPECT_EQ(told(failed.c_str()), failed_before + (c.line == &failed));
    EXPECT_EQ(told(none.c_str()), none_before + (c.line == &none));
  }
  // The program's daily log keeps what became of each, once the opener has
  // ended (after it wrote what it was asked); its standard error has
  // nothing of it.
  std::string logs;
  const auto logged = [&] {
    logs.clear();
    for (const auto& entry : std::filesystem::directory_iterator(program_folder()))
      if (entry.path().extension() == ".log") logs += GbkToUtf8(ReadText(entry.path().string()));
    return logs.find("handed to the browser") != std::string::npos;
  };
  EXPECT_TRUE(Within(logged)) << logs;
  EXPECT_NE(logs.find("the program that opens web pages failed"), std::string::npos) << logs;
  EXPECT_NE(logs.find("no program here opens web pages"), std::string::npos) << logs;
  EXPECT_EQ(hall_->Seen().find("ShellExecute"), std::string::npos) << hall_->Seen();
}

struct ScreenSize {
  int width, height;
};

class QorvRestored : public QorvOnDesktop, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  QorvRestored() : QorvOnDesktop(GetParam().width, GetParam().height) {}

  bool Maximised(const Shown& w) {
    const std::vector<std::string> states = x_->States(w.window);
    const auto has = [&](const std::string& s) { return std::find(states.begin(), states.end(), s) != states.end(); };
    return has(kMaximisedVertically) && has(kMaximisedHorizontally);
  }

  // Where the main window stands once the window manager has it maximised
  // (filling the screen's width and reaching its bottom) or restored (in
  // its state and at a place of its own): it tells the state and the place
  // apart, in either order, and takes no look from between the sizing of
  // the frame and of the window (restoring, the window stands for a moment
  // at its restored place at its maximised size).
  Box Settled(const Shown& main, bool maximised) {
    Box now;
    EXPECT_TRUE(Within([&] {
      const bool framed = x_->InsideItsFrame(main.window);
      now = BoxOf(x_->Placed(main.window));
      const bool fills = now.left == 0 && now.right == width_ && now.bottom == height_;
      return Maximised(main) == maximised && fills == maximised && framed && x_->InsideItsFrame(main.window) &&
             BoxOf(x_->Placed(main.window)) == now;
    })) << (maximised ? "not maximised: " : "not restored: ") << now;
    return now;
  }

  // A double click on the title bar maximises or restores.
  Box Toggle(const Shown& main, bool to_maximised) {
    const Box at = BoxOf(x_->Placed(main.window));
    const testsupport::XWindows::Extents frame = x_->FrameExtents(main.window);
    EXPECT_TRUE(screen_.DoubleClick(at.x(), at.top - std::max(frame.top, 2) / 2));
    return Settled(main, to_maximised);
  }

  // What a player sees of the restored window: all of its client area and
  // its title bar on the screen, and in it the chat's input, the face
  // button and the tool bar whole, where the program says they are.
  void ExpectWhole(const Shown& main, const Box& restored) {
    const testsupport::XWindows::Extents frame = x_->FrameExtents(main.window);
    EXPECT_TRUE(restored.Inside(Screen())) << "the restored window " << restored << " runs off the screen";
    EXPECT_GE(restored.top - frame.top, 0) << "its title bar is off the screen";
    std::string report;
    ASSERT_TRUE(Within([&] {
      report = Report();
      const std::optional<Box> input = RectAt(report, "input");
      return input && input->Inside(restored);
    })) << "the chat's input is not in the window " << restored << ": " << report;
    const std::optional<Box> face = RectAt(report, "face");
    ASSERT_TRUE(face.has_value());
    EXPECT_TRUE(face->Inside(restored)) << "the face button " << *face;
    // The tool buttons stand whole above the window's bottom (on a small
    // screen the bar hides to the left until the pointer comes).
    for (const Box& tool : RectsAt(report, "tools"))
      EXPECT_TRUE(tool.top >= restored.top && tool.bottom <= restored.bottom) << "a tool button " << tool;
  }
};

TEST_P(QorvRestored, StandsWholeOnTheScreenAtTheSizeAndPlaceItHadBefore) {
  const Shown main = MainWindow();
  const Box maximised = Settled(main, true);
  EXPECT_EQ(maximised.right - maximised.left, width_) << "shown maximised from the start, it does not fill the screen";
  StartHand();

  // Shown maximised from the start, restored it takes a size of its own.
  const Box restored = Toggle(main, false);
  EXPECT_LT(restored.bottom - restored.top, maximised.bottom - maximised.top);
  ExpectWhole(main, restored);
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    EXPECT_EQ(Toggle(main, true), maximised);
    EXPECT_EQ(Toggle(main, false), restored);
  }

  // Moved and sized by the user, it is restored where he left it.
  const testsupport::XWindows::Extents frame = x_->FrameExtents(main.window);
  const int up = std::min(20, restored.top - frame.top);
  ASSERT_TRUE(screen_.Drag(restored.x(), restored.top - frame.top / 2, restored.x(), restored.top - frame.top / 2 - up));
  Box moved;
  ASSERT_TRUE(Within([&] { return (moved = BoxOf(x_->Placed(main.window))).top == restored.top - up; }))
      << "the drag did not move the window " << restored;
  const int grow_x = std::clamp(width_ - moved.right - frame.right, 0, 40);
  const int grow_y = std::clamp(height_ - moved.bottom - frame.bottom, 0, 30);
  const int grip_x = moved.right + frame.right - 1, grip_y = moved.bottom + frame.bottom - 1;
  ASSERT_TRUE(screen_.Drag(grip_x, grip_y, grip_x + grow_x, grip_y + grow_y));
  Box left_by_user;
  ASSERT_TRUE(Within([&] {
    left_by_user = BoxOf(x_->Placed(main.window));
    return left_by_user.right == moved.right + grow_x && left_by_user.bottom == moved.bottom + grow_y;
  })) << "the drag did not size the window " << moved;
  EXPECT_EQ(Toggle(main, true), maximised);
  EXPECT_EQ(Toggle(main, false), left_by_user);
  ExpectWhole(main, left_by_user);
}

INSTANTIATE_TEST_SUITE_P(Screens, QorvRestored, ::testing::Values(ScreenSize{1280, 1024}, ScreenSize{800, 600}),
                         [](const auto& info) { return std::to_string(info.param.width); });

}  // namespace
