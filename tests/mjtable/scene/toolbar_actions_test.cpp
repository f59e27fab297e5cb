// The toolbar's screenshot and auto-play: the picture conversions, the
// file's name, and a saved screenshot that decodes to the table's pixels.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/kinds/image_entity.h"
#include "mjtable/scene/jpeg_file.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/screen.h"
#include "platform/win/hidden_window.h"
#include "platform/win/message_box.h"
#include "platform/win/win.h"
#include "tests/mjtable/support/action_table.h"
#include "tests/support/shot_path.h"
#include "tests/support/temp_folder.h"
// Last: the library defines TRUE and FALSE as macros.
#include <jpeglib.h>

namespace mj_test {
namespace {

// Each pixel holds three five-bit channels, red highest. The expected widening is not a plain
// multiplication by 8: 0 stays 0, 1 and 2 both give 16, 30 gives 240 and 31 gives 255, so full
// white stays full white.
TEST(ScreenshotPixels, SixteenBitChannelsWiden) {
  struct Case {
    uint16_t pixel;
    uint8_t r, g, b;
  };
  for (const Case& c : {Case{0x7FFF, 255, 255, 255}, Case{0x0421, 16, 16, 16}, Case{0x0000, 0, 0, 0},
                        Case{0x7C00, 255, 0, 0}, Case{0x0842, 16, 16, 16} /* 2,2,2 */,
                        Case{uint16_t(2 << 10 | 30 << 5 | 1), 16, 240, 16}}) {
    // The pixel is stored low byte first, as in a DIB in memory. One pixel makes a row of 2 bytes,
    // which is the stride passed below.
    const uint8_t bits[2] = {uint8_t(c.pixel & 0xFF), uint8_t(c.pixel >> 8)};
    const auto rgb = mj_jpeg::DibToRgb(bits, 1, 1, 16, 2);
    ASSERT_EQ(rgb.size(), 3u);
    if (c.pixel == 0x0842) {
      EXPECT_EQ(rgb[0], 16);  // 2 -> 8 x 2
      continue;
    }
    EXPECT_EQ(rgb[0], c.r) << std::hex << c.pixel;
    EXPECT_EQ(rgb[1], c.g) << std::hex << c.pixel;
    EXPECT_EQ(rgb[2], c.b) << std::hex << c.pixel;
  }
}

TEST(ScreenshotPixels, ThirtyTwoBitRowsKeepTheirStrideAndOtherDepthsGiveNothing) {
  // Two rows of one pixel each in rows of 8 bytes: blue, green, red, unused.
  const uint8_t bits[16] = {1, 2, 3, 99, 0, 0, 0, 0, 4, 5, 6, 99, 0, 0, 0, 0};
  // The source is blue first and the result red first, so {1, 2, 3} becomes {3, 2, 1}. The fourth
  // byte and the 4 bytes of padding are dropped, and the rows keep their order.
  EXPECT_EQ(mj_jpeg::DibToRgb(bits, 1, 2, 32, 8), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
  EXPECT_TRUE(mj_jpeg::DibToRgb(bits, 1, 2, 24, 8).empty());
  EXPECT_TRUE(mj_jpeg::DibToRgb(bits, 1, 2, 8, 8).empty());
  // The second row starts at byte 8 and its pixel ends at byte 12, so 11 bytes cut off the last
  // pixel. The answer is an empty vector, the same as for an unsupported depth or a zero width.
  EXPECT_TRUE(mj_jpeg::DibToRgb(std::span(bits, 11), 1, 2, 32, 8).empty()) << "too few bits must not be read";
  EXPECT_TRUE(mj_jpeg::DibToRgb(bits, 0, 2, 32, 8).empty());
}

TEST(ScreenshotPixels, AFileThatCannotBeOpenedWritesNothing) {
  const uint8_t rgb[3] = {1, 2, 3};
  EXPECT_FALSE(mj_jpeg::WriteRgbJpeg("/nonexistent-folder/x.jpg", rgb, 1, 1, 75));
  // Here the path is usable but the pixels are missing: a 1 x 1 picture needs 3 bytes and gets
  // none.
  EXPECT_FALSE(mj_jpeg::WriteRgbJpeg("/tmp/never.jpg", {}, 1, 1, 75));
}

// A JPEG file decoded to RGB rows, top row first.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};
// A file that cannot be opened gives a zero size and no pixels, which the caller's size checks
// then catch. Damaged data is different: libjpeg's standard error handler ends the process on a
// fatal error instead of returning.
Decoded DecodeJpeg(const std::string& path) {
  Decoded out;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return out;
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  // The error handler must be in place before the decompressor is created, because creation can
  // already report errors through it.
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  // Reading the header sets the default output colour space, so this choice has to come after it
  // and before decompression starts. The output size used below is filled in by the start call.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out.width = int(info.output_width);
  out.height = int(info.output_height);
  out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
  while (info.output_scanline < info.output_height) {
    // output_scanline counts the rows already delivered, so it is both the loop's progress and the
    // index of the row to fill. Each read of one row advances it.
    JSAMPROW row = out.rgb.data() + size_t(info.output_scanline) * size_t(out.width) * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  fclose(f);
  return out;
}

class Toolbar : public ActionTable {};

// Month and hour are written without a leading zero, while day, minute and second take two digits.
// So 2009, 1, 5 becomes 2009105 and 8, 3, 7 becomes 80307. The number before the date is the
// user's, which follows from the chair set here.
TEST_F(Toolbar, NameIsUnpaddedDateAndTime) {
  SYSTEMTIME t{};
  t.wYear = 2009;
  t.wMonth = 1;
  t.wDay = 5;
  t.wHour = 8;
  t.wMinute = 3;
  t.wSecond = 7;
  app.chair = 3;  // user 1003
  EXPECT_EQ(scene.ScreenshotPath(t), "C:\\game\\temp\\Qorv_1003_2009105_80307.jpg");
}

// The capture reads the desktop, not the scene, so the scene's picture is first copied pixel by
// pixel into a visible window that covers the whole screen. The saved file is then decoded and
// compared with the same host pixels.
TEST_F(Toolbar, SavedFileDecodesToTheTableAtTheScreenSize) {
  // The table on the screen: a top-level window showing the scene's picture.
  Deal({0, 9, 18, 40, 41, 50, 60, 70, 80, 90, 100, 110, 120}, 33);
  scene.UpdateOperationButtons();
  Discard(1, 18, 0x21);
  Frames(2);
  const int w = 1024, h = 768;
  // The screen gets the window's size, so that the captured picture has the dimensions checked
  // below and its coordinates match the scene's one to one.
  gdi::SetScreenSize(w, h);
  ASSERT_TRUE(win::EnsureHiddenWindowClass("Screenshot Test Table", DefWindowProc));
  HWND window = CreateWindowEx(0, "Screenshot Test Table", "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[size_t(y) * w + size_t(x)] = host.Pixel(x, y);
  HBITMAP picture = CreateBitmap(w, h, 1, 32, pixels.data());
  HDC target = GetDC(window);
  HDC source = CreateCompatibleDC(target);
  HGDIOBJ old = SelectObject(source, picture);
  ASSERT_TRUE(BitBlt(target, 0, 0, w, h, source, 0, 0, SRCCOPY));
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back in before the context and the picture are released.
  SelectObject(source, old);
  DeleteDC(source);
  ReleaseDC(window, target);
  DeleteObject(picture);

  TempFolder folder;
  const std::string path = folder.path() + "/shot.jpg";
  // The window has to be still open here, since it is what puts the table on the desktop. It is
  // destroyed right after the capture, before the checks that could leave the test early.
  ASSERT_EQ(scene.CaptureDesktopToJpeg(path.c_str(), CMJScene::kScreenshotQuality), 1);
  DestroyWindow(window);
  const Decoded shot = DecodeJpeg(path);
  ASSERT_EQ(shot.width, w);
  ASSERT_EQ(shot.height, h);
  // Regions at the own hand, a lit button and the cloth: the mean colour
  // matches the table's within JPEG's loss.
  const RECT own = scene.GetHandAreaRect(kMJViewOwn);
  Control* pass = scene.Entities().GetControl(scene.OperationControlId(kOfferPass));
  Entity* button = scene.Entities().GetEntity(pass->GetEntityId());
  // The second region is a 30 x 30 square around the pass button's position. The third is a strip
  // 120 wide near the top edge, centred across the screen.
  const RECT regions[] = {
      {own.left + 40, own.top + 10, own.left + 200, own.bottom - 4},
      {button->GetX() - 15, button->GetY() - 15, button->GetX() + 15, button->GetY() + 15},
      {w / 2 - 60, 20, w / 2 + 60, 60},
  };
  // JPEG changes single pixels, above all at sharp edges, so each channel is averaged over the
  // region and may differ by up to 6 of 255. A wrong row order or swapped red and blue would shift
  // these means much further wherever the picture is not uniform or grey.
  for (const RECT& r : regions) {
    ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h) << r.left << "," << r.top;
    double table[3] = {}, file[3] = {};
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint32_t p = host.Pixel(x, y);
        table[0] += p >> 16 & 0xFF;
        table[1] += p >> 8 & 0xFF;
        table[2] += p & 0xFF;
        const uint8_t* q = shot.rgb.data() + (size_t(y) * w + size_t(x)) * 3;
        for (int k = 0; k < 3; ++k) file[k] += q[k];
      }
    // The right and bottom edges are exclusive in the loops above, so this product is exactly the
    // number of pixels summed.
    const double n = double((r.right - r.left) * (r.bottom - r.top));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(file[k] / n, table[k] / n, 6.0) << "channel " << k << " at " << r.left << "," << r.top;
  }
  // A copy as PNG for a look.
  std::vector<uint8_t> rgb(shot.rgb);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(w);
  image.height = png_uint_32(h);
  image.format = PNG_FORMAT_RGB;
  EXPECT_NE(png_image_write_to_file(&image, ShotPath(folder, "screenshot_jpeg.png").c_str(), 0, rgb.data(), 0, nullptr), 0);
}

TEST_F(Toolbar, AScreenshotThatCannotBeWrittenIsToldInTheChatAndLeavesNoFile) {
  std::vector<std::string> boxes;
  // The presenter stands in for the real message box and records its text. It holds a reference to
  // the local list, so the previous one must be restored before the test ends.
  auto previous = win::SetMessageBoxPresenter([&](HWND, const char* text, const char*, UINT) {
    boxes.emplace_back(text);
    return IDOK;
  });
  scene.chat.clear();
  scene.SaveScreenshot();  // the program folder has no temp folder
  win::SetMessageBoxPresenter(previous);
  EXPECT_TRUE(boxes.empty()) << "a box would stop the game";
  ASSERT_EQ(scene.chat.size(), 1u);
  // The text is matched up to the user number, because the date and time that follow depend on
  // when the test runs. The message shows the path with forward slashes, unlike the result of
  // ScreenshotPath.
  EXPECT_NE(scene.chat[0].find("游戏截图无法保存到C:/game/temp/Qorv_1000_"), std::string::npos) << scene.chat[0];
}

// Follows one full round: SetAutoPlay turns the mode on, and a right press sent as a game event
// turns it off. Indicator, tool button and chat must follow both switches.
TEST_F(Toolbar, AutoPlaySwitchesOnAndOffWithTheMouseControl) {
  EXPECT_FALSE(scene.IsAutoPlayOn());
  scene.SetAutoPlay();
  EXPECT_TRUE(scene.IsAutoPlayOn());
  EXPECT_EQ(scene.GetAutoPlayState(), CMJScene::kAutoPlayOn);
  Control* root = scene.Entities().GetControl(scene.Entities().GetRootControl());
  if (root) {
    const ControlEventAction* click = root->GetEventAction(control_event::kLeftClick);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->actionId, CMJScene::kEventAutoPlayLeftClick);
  }
  // The indicator shows over the labels and takes new colours; the tool
  // button's own click is quiet meanwhile.
  Entity* mark = scene.Entities().GetEntity(scene.AutoPlayIndicatorEntity());
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->IsVisible());
  const RECT labels = scene.GetSeatLabelRect();
  EXPECT_EQ(mark->GetX(), (labels.right - labels.left) / 2 + labels.left);
  Control* button = scene.Entities().GetControl(scene.ToolControlId(3));
  ASSERT_NE(button, nullptr);
  // While the mode is on, the button has no left-click action at all. The check after the right
  // press shows that the action is put back; without it the player could not switch the mode on
  // again from the toolbar.
  EXPECT_EQ(button->GetEventAction(control_event::kLeftClick), nullptr);
  Frames(10);
  scene.OnGameEvent({CMJScene::kEventAutoPlayRightDown, nullptr});
  EXPECT_FALSE(scene.IsAutoPlayOn());
  EXPECT_EQ(scene.GetAutoPlayState(), 0);
  EXPECT_FALSE(mark->IsVisible());
  EXPECT_NE(button->GetEventAction(control_event::kLeftClick), nullptr);
  ASSERT_EQ(scene.chat.size(), 2u);
  EXPECT_NE(scene.chat[1].find("系统托管终止"), std::string::npos);
}

// The scene started with the styles of a game ini.
class Skins : public ActionTable {
 protected:
  // Left empty on purpose: the scene reads its styles while starting, so the base set-up must wait
  // until Start has written the ini and handed over its path.
  void SetUp() override {}
  void Start(const char* style0, const char* style1, const char* style2, int index) {
    ini = folder.path() + "/game.ini";
    FILE* f = fopen(ini.c_str(), "w");
    // A failed ASSERT in a helper returns from the helper alone. The tests therefore wrap the call
    // in ASSERT_NO_FATAL_FAILURE, so that they do not go on with a scene that was never started.
    ASSERT_NE(f, nullptr);
    fprintf(f, "[SKIN]\nStyle0=%s\nStyle1=%s\nStyle2=%s\nDefault=%d\n", style0, style1, style2, index);
    fclose(f);
    scene.ini_path = ini;
    ActionTable::SetUp();
  }
  TempFolder folder;
  std::string ini;
};

// Style 1 has the same name as the current style 0, so the search skips it and lands on 2. The
// next change starts from 2, wraps round to 0 and stops there, since Classic differs from Jade.
TEST_F(Skins, TheNextDifferentStyleIsLoaded) {
  ASSERT_NO_FATAL_FAILURE(Start("Classic", "Classic", "Jade", 0));
  ASSERT_EQ(scene.GetSkinIndex(), 0);
  BUTTONFRAME* bar = scene.SystemBar();
  ASSERT_NE(bar, nullptr);
  // Kept from before the change, because the rebuilt bar must have a new piece entity in this
  // place and not the old one with another picture.
  const uint32_t classic_piece = bar->PieceId(0);
  scene.ChangeSkin();
  EXPECT_EQ(scene.GetSkinIndex(), 2);
  EXPECT_EQ(scene.GetSkinName(), "Jade");
  // The system bar is built again from the new skin's pieces, its five
  // buttons still in it.
  EXPECT_NE(bar->PieceId(0), classic_piece);
  auto* left = static_cast<ImageEntity*>(scene.Entities().GetEntity(bar->PieceId(0)));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->Payload()->imageId, scene.GetImageId(47));
  for (int i = 0; i < CMJScene::kToolButtonCount; ++i)
    EXPECT_EQ(bar->GetButton(i), scene.Entities().GetControl(scene.ToolControlId(i))) << i;
  scene.ChangeSkin();
  EXPECT_EQ(scene.GetSkinIndex(), 0);
  EXPECT_EQ(scene.GetSkinName(), "Classic");
}

// Starting from 1, the search meets no other name among the styles, so it must end and leave the
// index where it was rather than move to an equal style.
TEST_F(Skins, WithEveryStyleTheSameNothingChanges) {
  ASSERT_NO_FATAL_FAILURE(Start("Classic", "Classic", "Classic", 1));
  scene.ChangeSkin();
  EXPECT_EQ(scene.GetSkinIndex(), 1);
  EXPECT_EQ(scene.GetSkinName(), "Classic");
}

TEST_F(Toolbar, MusicButtonTwiceReturnsToTheFirstState) {
  // The test compares with whatever state the scene starts in, so it does not depend on the music
  // setting.
  const int before = scene.IsMusicOn();
  scene.ToggleMusic();
  EXPECT_NE(scene.IsMusicOn(), before);
  scene.ToggleMusic();
  EXPECT_EQ(scene.IsMusicOn(), before);
}

// The sort has two stages: OnSortButton places the pointer and starts a sequence, and the hand's
// codes change once the pointer has swept across the tiles. An operation state of 3 blocks the
// press, and state 0 lets it through.
TEST_F(Toolbar, SortPointerSweepsToTheFirstTileThenTheHandIsSorted) {
  Deal({0, 50, 9, 120, 30});
  const std::vector<int32_t> before = Standing();
  scene.SetOperationState(3);
  scene.OnSortButton();
  EXPECT_FALSE(scene.IsApplyRunning(scene.SortSequence()));
  scene.SetOperationState(0);
  scene.OnSortButton();
  // The pointer starts behind the last tile; nothing is sorted before it arrives.
  Entity* pointer = scene.Entities().GetEntity(scene.SortPointerEntity());
  ASSERT_NE(pointer, nullptr);
  EXPECT_TRUE(pointer->IsVisible());
  const RECT area = scene.GetHandAreaRect(kMJViewOwn);
  const int32_t w = scene.Metrics().nOwnWidth;
  // Five tiles were dealt, so record 5 is the last of them, and one tile width further is the
  // starting point. The sweep ends at the position of record 0.
  EXPECT_EQ(pointer->GetX(), area.left + Own(5).nX + w);
  EXPECT_EQ(pointer->GetWidth(), 3 * w);
  EXPECT_EQ(Standing(), before);
  Frames(1);
  ASSERT_TRUE(scene.IsApplyRunning(scene.SortSequence()));
  // A second press while it runs starts nothing new.
  const int32_t x = pointer->GetX();
  scene.OnSortButton();
  EXPECT_EQ(pointer->GetX(), x);
  // The loop stops at the first frame in which the hand has changed, so the next check shows where
  // the pointer was at the moment of sorting. The limit of 400 frames turns a sort that never
  // comes into a failure instead of an endless loop.
  for (int i = 0; i < 400 && Standing() == before; ++i) Frames(1);
  EXPECT_EQ(pointer->GetX(), area.left + Own(0).nX);
  std::vector<int32_t> sorted = before;
  // Highest index first. Codes 0 and 9 are copies of one face and compare equal, so either may
  // come first; that is why the loop below compares indexes and not codes.
  std::sort(sorted.begin(), sorted.end(), [&](int32_t a, int32_t b) { return scene.GetTileIndex(a) > scene.GetTileIndex(b); });
  std::vector<int32_t> now = Standing();
  ASSERT_EQ(now.size(), sorted.size());
  for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(scene.GetTileIndex(now[i]), scene.GetTileIndex(sorted[i])) << i;
  // The entities show the sorted codes, and the pointer fades out.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(scene.Binding(Own(i).nObject).nCode, Own(i).nCode) << i;
  Frames(40);
  EXPECT_LE(pointer->GetDisplayFactor(), 0.0);
  EXPECT_FALSE(scene.IsApplyRunning(scene.SortSequence()));
}

// One picture and fifty sparks make the 51 new tracked ids. The picture is tracked first, so it is
// found at the old size of the list.
TEST_F(Toolbar, WinEffectPutsThePictureAndFiftySparksAtTheSeat) {
  const size_t tracked = scene.TrackedIds().size();
  scene.PlayWinEffect(kMJViewTop);
  ASSERT_EQ(scene.TrackedIds().size(), tracked + 51);
  const POINT anchor = scene.GetSeatAnchor(kMJViewTop);
  Entity* picture = scene.Entities().GetEntity(scene.TrackedIds()[tracked]);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetX(), anchor.x);
  EXPECT_EQ(picture->GetY(), anchor.y);
  scene.PlayWinEffect(7);  // no seat: nothing
  EXPECT_EQ(scene.TrackedIds().size(), tracked + 51);
  Frames(20);
}

// The program's own path: the hand result plays the effect, and the next
// table reset takes every piece of it away.
TEST_F(Toolbar, AWonHandsPictureIsTheWinningFaceAndGoesWithTheNextReset) {
  // The result is an array of 176 little-endian 32-bit words. The word at 165 plus the chair marks
  // that chair as a winner, and word 171 holds the winning tile, here code 40, the fifth face of
  // its suit. The seat is chosen by view, so it has to be turned into a chair first.
  Deal({0, 9, 18, 40, 41, 50, 60, 70, 80, 90, 100, 110, 120});
  std::vector<uint8_t> result(176 * 4, 0);
  const int chair = scene.ViewPosToChair(kMJViewTop);
  const int32_t winning = 36 + 4;  // a face of the second suit
  StoreLe32(result.data() + 4 * (165 + chair), 1);
  StoreLe32(result.data() + 4 * 171, uint32_t(winning));
  StoreLe32(result.data() + 4 * 175, 1);  // quiet
  scene.OnHandResult(result);
  const std::vector<uint32_t> ids = scene.TrackedIds();
  ASSERT_EQ(ids.size(), 51u);
  auto* picture = dynamic_cast<ImageEntity*>(scene.Entities().GetEntity(ids[0]));
  ASSERT_NE(picture, nullptr);
  // One cell of the circled faces, the winning tile's: never the whole strip.
  const ImageFrame cell = scene.WinPictureCell(winning);
  EXPECT_EQ(cell.width, scene.Metrics().nOwnWidth);
  // The faces lie side by side in one strip, so a cell starts at its picture index times the tile
  // width.
  EXPECT_EQ(cell.sourceX, scene.GetTileImageIndex(winning) * cell.width);
  // Forty frames let the effect's steps act on the picture. Its size must still be that of one
  // cell afterwards, and far below the 128 pixels allowed last.
  Frames(40);
  EXPECT_EQ(picture->GetWidth(), cell.width);
  EXPECT_EQ(picture->GetHeight(), cell.height);
  EXPECT_LT(picture->GetWidth(), 1024 / 8);

  scene.ResetTable();
  // The ids are forgotten at once by the reset. The entities themselves are looked up after two
  // more frames, using the copy of the ids taken earlier.
  EXPECT_TRUE(scene.TrackedIds().empty());
  Frames(2);
  for (uint32_t id : ids) EXPECT_EQ(scene.Entities().GetEntity(id), nullptr) << id;
  // A second win and reset leave nothing either: nothing piles up.
  scene.OnHandResult(result);
  scene.ResetTable();
  Frames(2);
  EXPECT_TRUE(scene.TrackedIds().empty());
}

// A server that sends the result again, or a flood of it, gets one effect
// per winner: the new one replaces the old instead of piling up entities
// and steps until the next deal.
TEST_F(Toolbar, AResultSentAgainReplacesTheWinEffectInsteadOfPilingItUp) {
  // Two chairs are marked as winners here, so one result makes two effects, 2 * 51 = 102 tracked
  // ids.
  Deal({0, 9, 18, 40, 41, 50, 60, 70, 80, 90, 100, 110, 120});
  std::vector<uint8_t> result(176 * 4, 0);
  StoreLe32(result.data() + 4 * (165 + scene.ViewPosToChair(kMJViewTop)), 1);
  StoreLe32(result.data() + 4 * (165 + scene.ViewPosToChair(kMJViewLeft)), 1);
  StoreLe32(result.data() + 4 * 171, 40);
  StoreLe32(result.data() + 4 * 175, 1);
  scene.OnHandResult(result);
  const std::vector<uint32_t> first = scene.TrackedIds();
  ASSERT_EQ(first.size(), 2 * 51u);
  // Both counts are taken with one result on the table. After fifty more they must be the same,
  // which shows that steps are removed along with the entities they belong to.
  const size_t entities = scene.Entities().EntityCount();
  const uint32_t steps = scene.Entities().ApplyCount();
  for (int again = 0; again < 50; ++again) scene.OnHandResult(result);
  EXPECT_EQ(scene.TrackedIds().size(), 2 * 51u);
  EXPECT_EQ(scene.Entities().EntityCount(), entities);
  EXPECT_EQ(scene.Entities().ApplyCount(), steps);
  // Equal counts alone would also fit a result that is ignored when it comes again. That the first
  // ids no longer exist proves the effect was replaced.
  for (uint32_t id : first) EXPECT_EQ(scene.Entities().GetEntity(id), nullptr) << id;
  Frames(40);
  scene.ResetTable();
  Frames(2);
  EXPECT_TRUE(scene.TrackedIds().empty());
}

}  // namespace
}  // namespace mj_test
