// Two qorv programs at one table, each started by its stand-in hall on an X
// display of its own, played by mouse as a player plays them: the hall's
// notice shows at its size with a link that reaches the desktop's opener,
// the face button shows its icon and opens the hall's faces, and a face
// picked in one program shows in both programs' chat.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "peers/gameserver/server/table_relay.h"
#include "platform/core/time.h"
#include "support/piped_program.h"
#include "support/shot_path.h"
#include "support/temp_folder.h"
#include "support/x_display.h"
#include "tests/game/app/program_table.h"
#include "tests/game/support/png_reader.h"

namespace {

using qorv_test::PngPicture;

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kColumn = 14 * kWidth / 18 + 4;  // the right column, past the splitter's bar
constexpr uint32_t kTitleInk = 0xC00000;       // the hall's notice title, dark red
constexpr uint32_t kLinkInk = 0x0000C0;        // its link, blue
constexpr uint32_t kFaceButtonInk = 0xFFD23C;  // the face button icon's yellow
constexpr uint32_t kFaceInk = 0xFFD640;        // the hall's faces' yellow
constexpr int kPickerWidth = 240, kCell = 24, kFacesPerRow = 10, kHallFaces = 21;
constexpr int kNoticeSizePixels = 400 * 96 / 1440;  // 400 twips; a chat line is capped at 300
constexpr uint32_t kWaitMs = 60000;  // a loaded machine starts two programs slowly

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom past the last pixel
  bool empty() const { return right < 0; }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// Where the colour lies in [left, right) x [top, bottom) of the picture.
Box Find(const PngPicture& shot, uint32_t ink, int left, int top, int right, int bottom) {
  Box box;
  for (int y = std::max(top, 0); y < std::min(bottom, shot.height); ++y) {
    for (int x = std::max(left, 0); x < std::min(right, shot.width); ++x) {
      if (shot.At(x, y) != ink) continue;
      box.left = std::min(box.left, x), box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// One player: an X display, the hall that starts qorv on it, and a file
// where the desktop's opener writes what it is asked to open.
class Player {
 public:
  Player(int port, uint32_t user, int chair, const std::string& folder)
      : display_(kWidth, kHeight), opened_(folder + "/opened-" + std::to_string(user) + ".txt"), folder_(folder) {
    std::remove(opened_.c_str());  // a kept folder may hold an earlier run's
    const std::string opener = folder + "/opener-" + std::to_string(user);
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> '" << opened_ << "'\n";
    chmod(opener.c_str(), 0755);
    if (!display_.Started()) return;
    hall_ = std::make_unique<testsupport::PipedProgram>(
        MJ_HALL_PROGRAM, qorv_test::HallArgs(port, user, chair),
        std::vector<std::string>{"DISPLAY=" + display_.Name(), "MJ_SHELL_OPEN=" + opener, "SDL_AUDIODRIVER=dummy"},
        kWaitMs);
  }
  ~Player() { qorv_test::CloseHall(hall_); }
  bool Started() const { return hall_ && hall_->Started(); }
  testsupport::PipedProgram& Hall() { return *hall_; }
  testsupport::XDisplay& Screen() { return display_; }

  // A picture of the screen, kept in the test's folder under `name`.
  PngPicture Shot(const std::string& name) {
    PngPicture shot;
    const std::string path = folder_ + "/" + name + ".png";
    if (display_.Shot(path)) shot.Load(path);
    return shot;
  }
  // Pictures until `seen` holds for one, at most kWaitMs.
  template <class Seen>
  bool ShotUntil(const std::string& name, Seen seen, PngPicture* out) {
    const ULONGLONG end = GetTickCount64() + kWaitMs;
    do {
      *out = Shot(name);
      if (out->width == kWidth && seen(*out)) return true;
      Sleep(100);
    } while (GetTickCount64() < end);
    return false;
  }
  std::string Opened() const {
    std::ifstream in(opened_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  testsupport::XDisplay display_;
  std::unique_ptr<testsupport::PipedProgram> hall_;
  std::string opened_;
  std::string folder_;
};

// The chat's notice, once it is shown: its title and its link.
struct Notice {
  Box title, link;
};
bool FindNotice(const PngPicture& shot, Notice* notice) {
  notice->title = Find(shot, kTitleInk, kColumn, 0, kWidth, kHeight);
  notice->link = Find(shot, kLinkInk, kColumn, notice->title.bottom, kWidth, kHeight);
  return !notice->title.empty() && !notice->link.empty();
}

TEST(QorvChat, NoticeLinkFacesAndAPickedFaceInBothProgramsChat) {
  if (!testsupport::XDisplay::Available()) GTEST_SKIP() << "needs Xvfb, xdotool and python3 with Pillow";
  gameserver::GameServer server;
  server.AddModule(std::make_unique<gameserver::TableRelay>(server));
  ASSERT_TRUE(server.Start(0));
  TempFolder shots;
  const std::string folder = qorv_test::ProgramShotFolder(shots);
  Player first(server.port(), 1001, 0, folder), second(server.port(), 1002, 1, folder);
  ASSERT_TRUE(first.Started() && second.Started());

  // The hall's notice: its title at the notice's own size, its link below.
  ASSERT_TRUE(first.Hall().WaitForLine("web GET /notify/game/36.txt: 200")) << first.Hall().Seen();
  PngPicture a, b;
  Notice notice_a, notice_b;
  ASSERT_TRUE(first.ShotUntil("first-notice", [&](const PngPicture& s) { return FindNotice(s, &notice_a); }, &a))
      << first.Hall().Seen();
  EXPECT_GE(notice_a.title.height(), kNoticeSizePixels * 8 / 10) << "the title is cut to a chat line's size";
  EXPECT_GE(notice_a.link.width(), 60);
  // The second program's notice too, so the face comes after it in its chat.
  ASSERT_TRUE(second.ShotUntil("second-notice", [&](const PngPicture& s) { return FindNotice(s, &notice_b); }, &b))
      << second.Hall().Seen();

  // The face button shows its icon at the chat's bottom right.
  const Box button = Find(a, kFaceButtonInk, kColumn, kHeight - 60, kWidth, kHeight);
  ASSERT_FALSE(button.empty()) << "a blank face button";
  EXPECT_GE(button.width(), 12);
  EXPECT_GE(button.height(), 12);

  // A click on the link reaches the desktop's opener with the address.
  ASSERT_TRUE(first.Screen().Click(notice_a.link.left + 6, notice_a.link.top + 4));
  const std::string host = [&] {
    const std::string& seen = first.Hall().Seen();
    const size_t at = seen.find("web host ");
    return at == std::string::npos ? std::string() : seen.substr(at + 9, seen.find('\n', at) - at - 9);
  }();
  const ULONGLONG end = GetTickCount64() + kWaitMs;
  while (first.Opened().empty() && GetTickCount64() < end) Sleep(50);
  EXPECT_EQ(first.Opened(), "http://" + host + "/news.htm\n");

  // The picker offers the hall's faces, right-aligned above the button.
  ASSERT_TRUE(first.Screen().Click((button.left + button.right) / 2, (button.top + button.bottom) / 2));
  PngPicture picker_shot;
  Box faces;
  ASSERT_TRUE(first.ShotUntil(
      "first-picker",
      [&](const PngPicture& s) {
        faces = Find(s, kFaceInk, kWidth - kPickerWidth - 20, button.top - 8 * kCell, kWidth, button.top);
        return !faces.empty();
      },
      &picker_shot));
  const int grid_left = faces.left - 3, grid_top = faces.top - 3;  // a face's disc starts 3 pixels into its cell
  int offered = 0;
  for (int cell = 0; cell < 3 * kFacesPerRow; ++cell) {
    const int x = grid_left + cell % kFacesPerRow * kCell, y = grid_top + cell / kFacesPerRow * kCell;
    offered += picker_shot.Count(x, y, x + kCell, y + kCell, kFaceInk) > 50;
  }
  EXPECT_EQ(offered, kHallFaces);

  // The first face goes into this program's chat line and the other's.
  ASSERT_TRUE(first.Screen().Click(grid_left + kCell / 2, grid_top + kCell / 2));
  Box face_a, face_b;
  ASSERT_TRUE(first.ShotUntil(
      "first-face",
      [&](const PngPicture& s) {
        face_a = Find(s, kFaceInk, kColumn, notice_a.link.bottom, kWidth, button.top - 4);
        return !face_a.empty();
      },
      &a));
  ASSERT_TRUE(second.ShotUntil(
      "second-face",
      [&](const PngPicture& s) {
        face_b = Find(s, kFaceInk, kColumn, notice_b.link.bottom, kWidth, button.top - 4);
        return !face_b.empty();
      },
      &b));
  EXPECT_EQ(face_a.width(), face_b.width());
  EXPECT_EQ(face_a.height(), face_b.height());
  EXPECT_GE(face_a.width(), 14) << "a whole face, not a scrap";
  int different = 0;
  for (int y = 0; y < face_a.height(); ++y)
    for (int x = 0; x < face_a.width(); ++x)
      different += a.At(face_a.left + x, face_a.top + y) != b.At(face_b.left + x, face_b.top + y);
  EXPECT_EQ(different, 0) << "the same picture in both chats";
}

}  // namespace
