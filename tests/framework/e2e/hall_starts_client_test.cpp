// End to end: the stand-in hall starts the framework's test client against
// the stand-in game server; the client connects, passes the version check,
// takes the hall's table information, enters the game and shows its panes;
// closing it reports the leave and tells the hall.
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "peers/gameserver/server/game_server.h"
#include "platform/core/le_bytes.h"
#include "support/piped_program.h"
#include "support/shot_path.h"
#include "support/temp_folder.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool Load(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    width = int(image.width), height = int(image.height);
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  }
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  // Pixels of the rectangle with the colour (0xRRGGBB).
  int Count(int left, int top, int right, int bottom, uint32_t colour) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += At(x, y) == colour;
    return n;
  }
  // How many colours a rectangle holds (a drawn pane holds more than its fill).
  size_t Colours(int left, int top, int right, int bottom) const {
    std::vector<uint32_t> seen;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (std::find(seen.begin(), seen.end(), At(x, y)) == seen.end()) seen.push_back(At(x, y));
    return seen.size();
  }
};

class HallStartsClient : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Start(0)); }
  void TearDown() override { server.Stop(); }

  std::vector<std::string> HallArgs() {
    return {"--once",  "--client", MJ_TEST_CLIENT, "--port",  std::to_string(server.port()),
            "--game",  "36",       "--user",       "1001",    "--table", "5", "--chair", "2",
            "--title", "qorv"};
  }

  TempFolder folder;
  gameserver::GameServer server;
};

TEST_F(HallStartsClient, EntersTheTableShowsThePanesAndLeavesCleanly) {
  const std::string shot = ShotPath(folder, "framework_client.png");
  testsupport::PipedProgram hall(MJ_HALL_PROGRAM, HallArgs(), {"MJ_E2E_SHOT=" + shot});
  ASSERT_TRUE(hall.Started());
  ASSERT_TRUE(hall.WaitForLine("game window")) << hall.Seen();
  ASSERT_TRUE(hall.WaitForLine("sent table information (4 players, 0 watchers)")) << hall.Seen();
  ASSERT_TRUE(hall.WaitForLine("client: entered the table, picture saved 1024x")) << hall.Seen();

  // The server saw the greeting, the version check and the enter request of seat 2 at table 5.
  EXPECT_TRUE(server.WaitForRequest(201001, 3000));
  gameserver::Request enter;
  ASSERT_TRUE(server.WaitForRequest(200110, 3000, &enter));
  ASSERT_GE(enter.body.size(), 24u);
  EXPECT_EQ(LoadLe32(enter.body.data()), 1001u);
  EXPECT_EQ(LoadLe32(enter.body.data() + 8), 36u);
  EXPECT_EQ(LoadLe32(enter.body.data() + 16), 5u);
  EXPECT_EQ(LoadLe32(enter.body.data() + 20), 2u);

  Picture picture;
  ASSERT_TRUE(picture.Load(shot)) << shot;
  // The layout of the client's frame: the table on the left, a column of
  // 260 pixels on the right: advert (160), player list (200), chat.
  const int column = picture.width - 260;
  // The player list: its header and a row per player.
  EXPECT_GE(picture.Colours(column, 160, picture.width, 360), 3u) << "player list";
  EXPECT_LT(picture.Count(column, 160, picture.width, 180, 0xffffff), 260 * 10) << "header";
  EXPECT_LT(picture.Count(column, 190, picture.width, 320, 0xffffff), 260 * 130) << "players' rows";
  // The chat: the welcome lines at its top, text on white.
  EXPECT_LT(picture.Count(column, 360, picture.width, 400, 0xffffff), 260 * 40) << "welcome text";
  EXPECT_GT(picture.Count(column, 360, picture.width, 400, 0xffffff), 260 * 20) << "chat background";
  // The table pane on the left is its own: nothing of the column's white
  // (the panes' one-pixel borders lie outside their areas).
  EXPECT_EQ(picture.Count(0, 0, column - 2, picture.height, 0xffffff), 0);

  ASSERT_TRUE(hall.Say("close"));
  ASSERT_TRUE(hall.WaitForLine("status kind 2: window ")) << hall.Seen();
  EXPECT_NE(hall.Seen().find("user 1001 table 5 chair 2 watching 0 lost 0 game 36"), std::string::npos)
      << hall.Seen();
  EXPECT_TRUE(server.WaitForRequest(201120, 3000));
  ASSERT_TRUE(hall.WaitForLine("client exited with code 0")) << hall.Seen();
}

TEST_F(HallStartsClient, NoServerEndsTheClientAndTellsTheHall) {
  std::vector<std::string> args = HallArgs();
  args[4] = "1";  // nothing listens on port 1
  testsupport::PipedProgram hall(MJ_HALL_PROGRAM, args);
  ASSERT_TRUE(hall.Started());
  ASSERT_TRUE(hall.WaitForLine("status kind 2: window 0")) << hall.Seen();
  ASSERT_TRUE(hall.WaitForLine("client exited with code 3:")) << hall.Seen();
}

}  // namespace
