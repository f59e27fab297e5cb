// The facade's operations for games on the headless host: creation
// defaults, highlight, hover kept right when entities show, hide and move,
// tracked ids, drawing into planes and image frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/input_controller.h"
#include "engine/kinds/image_entity.h"
#include "engine/core/engine_result.h"
#include "engine/kinds/plane_entity.h"
#include "engine/render/render_surface.h"
#include "../support/event_scene.h"
#include "../support/image_writers.h"
#include "../support/scene_fixture.h"

namespace {

using enginetest::SceneFixture;
using enginetest::SolidImage;

// Distinct ids, so a list of events tells both which entity raised them and in what order.
constexpr uint32_t kEnterA = 500, kLeaveA = 501, kEnterB = 600, kLeaveB = 601, kDone = 700;

// Members are destroyed in reverse order, so the scene goes while the host it is attached to and
// the clock still exist. Keep the scene declared last.
class GameOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host.Attach(scene), 1);
    host.InitScreen(200, 150);
    host.Start();
  }
  // Taking also empties the record, so each check sees just the events since the one before.
  std::vector<uint32_t> Take() { return scene.Take(); }
  // A shown 20 x 20 plane that raises enter and leave events.
  PlaneEntity* Target(int32_t x, int32_t y, uint32_t enter, uint32_t leave) {
    // The position is the centre, so the plane reaches 10 pixels to each side of (x, y).
    PlaneEntity* p = scene.CreatePlaneEntity(1, x, y, 20, 20, RGB(0, 0, 200), 0);
    Control* c = scene.CreateControl();
    c->SetEventAction(control_event::kEnter, enter, 0, nullptr);
    c->SetEventAction(control_event::kLeave, leave, 0, nullptr);
    scene.BindControl(c, p, 0);
    // Needed because entities are created hidden; shown last, once the control with its actions is
    // bound.
    scene.ShowEntity(p, 1);
    return p;
  }
  // The root entity's first info word holds the id of the entity under the pointer.
  uint32_t Hovered() { return uint32_t(scene.GetRootEntityInfo().words[0]); }

  enginetest::FakeClock clock;
  enginetest::HeadlessHost host;
  enginetest::EventScene scene;
};

TEST_F(GameOperationsTest, EntitiesStartHiddenAtZOrderOneAndImagesTakeTheirFrameSize) {
  // Three frames of 12 x 8 in one image. The entity must take one frame's height, 8, and not the
  // 24 of the whole strip.
  const uint32_t image = ResourceManager::GetInstance().AddImage("ops_frames", SolidImage(12, 8, 0xFF00FF00, 0, 3));
  ImageEntity* e = scene.CreateImageEntity(2, 50, 40, image, 0, 0, 0, 0, 0, kNoColourKey);
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->IsVisible());
  EXPECT_EQ(e->GetZOrder(), 1);
  EXPECT_EQ(e->GetDisplayFactor(), 1.0);
  EXPECT_EQ(e->GetLayer(), 2);
  EXPECT_EQ(e->GetWidth(), 12);
  EXPECT_EQ(e->GetHeight(), 8);
  host.Frame(clock);
  // A frame is run while the entity is still hidden, so a later green pixel can only come from
  // showing it.
  EXPECT_NE(host.Pixel(50, 40), 0xFF00FF00u);
  scene.ShowEntity(e, 1);
  host.Frame(clock);
  EXPECT_EQ(host.Pixel(50, 40) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(GameOperationsTest, FramesOfAnImageWrapAndAMissingImageGivesZeros) {
  const uint32_t image = ResourceManager::GetInstance().AddImage("ops_strip", SolidImage(10, 6, 0xFF000000, 0, 4));
  // Frames lie one below the other, so frame 5 wraps to frame 1, which starts at row 1 x 6 = 6.
  const ImageFrame f = GameBase::GetImageFrameByName("ops_strip", 5);
  EXPECT_EQ(f.imageId, image);
  EXPECT_EQ(f.sourceY, 6);  // 5 mod 4 frames
  EXPECT_EQ(f.width, 10);
  EXPECT_EQ(f.height, 6);
  const ImageFrame none = GameBase::GetImageFrameByName("no_such_image", 1);
  EXPECT_EQ(none.imageId, 0u);
  EXPECT_EQ(none.width, 0);
}

TEST_F(GameOperationsTest, HighlightRaisesAndLowersTheFactorAndSetsTheClickActions) {
  PlaneEntity* p = scene.CreatePlaneEntity(1, 50, 50, 20, 20, 0, 0);
  Control* c = scene.ApplyControl(p->GetId(), 0);
  scene.HighlightControl(c, 1);
  // Highlighting adds 0.2 to the starting factor of 1.0.
  EXPECT_DOUBLE_EQ(p->GetDisplayFactor(), 1.2);
  // Asserted first because the next line reads through the pointer.
  ASSERT_NE(c->GetEventAction(control_event::kLeftClick), nullptr);
  EXPECT_EQ(c->GetEventAction(control_event::kLeftClick)->actionId, 43u);
  EXPECT_EQ(c->GetEventAction(control_event::kLeftDown)->actionId, 39u);
  scene.HighlightControl(c, 0);
  // Lowering does not restore 1.0: the factor goes from 1.2 to 0.8, and the click action is
  // removed. A second call takes off another 0.2, giving 0.6, so repeated calls add up.
  EXPECT_DOUBLE_EQ(p->GetDisplayFactor(), 0.8);
  EXPECT_EQ(c->GetEventAction(control_event::kLeftClick), nullptr);
  scene.HighlightControl(c, 0);
  EXPECT_DOUBLE_EQ(p->GetDisplayFactor(), 0.8 - 0.2);
}

TEST_F(GameOperationsTest, MovingTheHoveredEntityAwayHandsTheHoverToWhatLiesThere) {
  PlaneEntity* a = Target(50, 50, kEnterA, kLeaveA);
  PlaneEntity* b = Target(120, 50, kEnterB, kLeaveB);
  // The pointer stays at (50, 50) until the next mouse move, so the changes in between come from
  // the entities alone.
  scene.OnMouseMove(0, 50, 50);
  EXPECT_EQ(Take(), (std::vector<uint32_t>{kEnterA}));
  // Another entity moved under the resting pointer changes nothing yet...
  EXPECT_EQ(scene.MoveEntity(b, 52, 52), 0);
  // b now covers 42 to 62 and so lies under the pointer, yet a keeps the hover.
  EXPECT_EQ(Take(), (std::vector<uint32_t>{}));
  EXPECT_EQ(Hovered(), a->GetId());
  // ...but moving the hovered one away hands the hover to b at once.
  EXPECT_EQ(scene.MoveEntity(a, 150, 120), 0);
  EXPECT_EQ(Hovered(), b->GetId());
  // The leave comes before the enter, and both are raised by the move itself, without a mouse
  // message or a frame.
  EXPECT_EQ(Take(), (std::vector<uint32_t>{kLeaveA, kEnterB}));
  // Hiding the hovered entity leaves it; showing a under the pointer does not steal it.
  scene.ShowEntity(b, 0);
  EXPECT_EQ(Take(), (std::vector<uint32_t>{kLeaveB}));
  // Back to (150 - 100, 120 - 70) = (50, 50). With nothing hovered, a move does not look for a new
  // target.
  EXPECT_EQ(scene.MoveEntityBy(a, -100, -70), 0);  // under the still pointer: not entered yet
  EXPECT_EQ(Take(), (std::vector<uint32_t>{}));
  // A mouse message does the hit test that the move left out.
  scene.OnMouseMove(0, 51, 50);
  EXPECT_EQ(Take(), (std::vector<uint32_t>{kEnterA}));
  EXPECT_EQ(scene.IsPointerOverEntity(a), 1);
  EXPECT_EQ(scene.IsPointerOverEntity(b), 1);  // hidden, but the point lies inside it
}

TEST_F(GameOperationsTest, PointerOnTheLeftOrTopEdgeIsOutside) {
  PlaneEntity* a = Target(50, 50, kEnterA, kLeaveA);  // edges 40..60
  // Both sides are strict: 41 and 59 are inside, while 40 and 60 are not.
  const struct {
    int32_t x, y;
    int inside;
  } cases[] = {{40, 50, 0}, {41, 50, 1}, {50, 40, 0}, {59, 59, 1}, {60, 50, 0}};
  for (const auto& c : cases) {
    scene.OnMouseMove(0, c.x, c.y);
    EXPECT_EQ(scene.IsPointerOverEntity(a), c.inside) << c.x << "," << c.y;
  }
}

TEST_F(GameOperationsTest, ClearedTrackedEntitiesGoOneFrameLaterWithoutTheirCompletionEvents) {
  PlaneEntity* p = scene.CreatePlaneEntity(1, 20, 20, 10, 10, 0, 0);
  // Kept now, because p must not be used once the entity is gone.
  const uint32_t id = p->GetId();
  // A move that would post kDone on arrival, so its absence below shows it was cancelled.
  scene.AddMoveToApply(p, 0, 180, 20, 1, 0, kDone, nullptr, 0);
  scene.AddTrackedId(id);
  scene.AddTrackedId(987654);  // long gone: only its applies are cancelled
  scene.ClearTrackedIds();
  EXPECT_TRUE(scene.TrackedIds().empty());
  // The list is emptied at once, but the entity lives until the next frame, so code still holding
  // it in this one finds it.
  EXPECT_NE(scene.GetEntity(id), nullptr);
  host.Frame(clock);
  EXPECT_EQ(scene.GetEntity(id), nullptr);
  // More frames give a surviving move the chance to post its event.
  for (int i = 0; i < 5; ++i) host.Frame(clock);
  EXPECT_EQ(Take(), (std::vector<uint32_t>{}));
}

TEST_F(GameOperationsTest, MissingTargetsAreRefusedWithoutHarm) {
  // 0 is also what a successful move returns, so callers can't tell the two apart by it.
  EXPECT_EQ(scene.MoveEntity(nullptr, 1, 1), 0);
  EXPECT_EQ(scene.MoveEntityBy(nullptr, 1, 1), 0);
  EXPECT_EQ(scene.MoveControl(nullptr, 1, 1), 0);
  scene.ShowEntity(nullptr, 1);
  scene.ShowControl(nullptr, 1);
  scene.ShowControl(scene.CreateControl(), 1);  // bound to nothing
  scene.BT_SetBackColor(nullptr, 0);
  scene.HighlightControl(nullptr, 1);
  // No entity has this id. The drawing calls report that with 0, where success gives kGameOpDone.
  EXPECT_EQ(scene.WriteTextOnPlane(424242, 0, 0, "x", nullptr), 0u);
  EXPECT_EQ(scene.DrawImageOnPlane(424242, 0, 0, 0, 0, ImageFrame{}, 0, 1, kNoColourKey), 0u);
  scene.SetMouseControlState(30, 5, 0);
  EXPECT_EQ(scene.Entities().GetControl(scene.Entities().GetRootControl())->GetEventAction(29), nullptr);
  GameBase::ReleaseResources(nullptr, 0, 3);
}

TEST_F(GameOperationsTest, ImagesAndTextAreDrawnIntoPlanes) {
  const uint32_t red = ResourceManager::GetInstance().AddImage("ops_red", SolidImage(4, 4, 0xFFFF0000));
  PlaneEntity* p = scene.CreatePlaneEntity(1, 50, 50, 40, 30, RGB(0, 0, 0), 0);
  const ImageFrame frame = GameBase::GetImageFrameById(red, 0);
  EXPECT_EQ(scene.DrawImageOnPlaneEx(p->GetId(), 10, 5, 4, 4, frame, 0, 1.0, kNoColourKey), kGameOpDone);
  // The pixels run row by row with the plane's width, 40, as the stride: (11, 6) is index 251. The
  // mask drops the alpha byte.
  auto at = [&](int x, int y) { return p->GetPixels()[size_t(y) * 40 + size_t(x)] & 0xFFFFFF; };
  EXPECT_EQ(at(11, 6), 0xFF0000u);
  EXPECT_EQ(at(20, 6), 0u);
  // Wholly outside the plane: nothing drawn.
  EXPECT_EQ(scene.DrawImageOnPlane(p->GetId(), 100, 100, 4, 4, frame, 0, 1.0, kNoColourKey), 0u);
  GameBase::SetFontColor(RGB(255, 255, 255));
  EXPECT_EQ(scene.WriteTextOnPlane(p->GetId(), 18, 2, "中", nullptr), kGameOpDone);
  // Counts lit pixels instead of comparing a glyph, so the test does not hang on one font's
  // shapes. It starts at x 18, right of the red image, whose pixels would otherwise count.
  int lit = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 18; x < 40; ++x) lit += at(x, y) != 0;
  EXPECT_GT(lit, 10);
}

TEST_F(GameOperationsTest, LoadedImageGetsItsColourKeyAsTransparency) {
  // A writable array, since mkdtemp puts the real name in place of the X's.
  char folder[] = "/tmp/mj_ops_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/keyed.png";
  // Two pixels: magenta-ish key colour and opaque blue; a third fully transparent one.
  const imagefixture::Bytes png = imagefixture::PngRgba(3, 1, {10, 20, 30, 255, 0, 0, 255, 255, 0, 0, 255, 0});
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);
  const uint32_t id = GameBase::LoadImageResource(path.c_str(), 0, "ops_keyed", RGB(10, 20, 30));
  ASSERT_NE(id, 0u);
  const ImageRecord* image = ResourceManager::GetInstance().GetImage(id);
  ASSERT_NE(image, nullptr);
  // Four bytes a pixel with alpha last, so 3, 7 and 11 are the alphas of the three pixels.
  EXPECT_EQ(image->pixels[3], 0);    // the key colour
  EXPECT_EQ(image->pixels[7], 255);  // other colours stay opaque
  EXPECT_EQ(image->pixels[11], 255);  // transparent but not the key: made opaque
  // The same path and name find the loaded image again under its id.
  EXPECT_EQ(GameBase::FindImageResource(path.c_str(), "ops_keyed", 0), id);
  // The file goes first, as rmdir removes only an empty folder.
  std::remove(path.c_str());
  rmdir(folder);
}

TEST_F(GameOperationsTest, PoolBuffersGrowKeepingTheirContents) {
  uint32_t* header = GameBase::NewIntBuffer(1);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header[0], 0u);
  EXPECT_EQ(header[3], 1u);
  // Passed by reference: the call writes the new capacity back. Here 2 becomes 4, and the later
  // call with a growth of 10 makes it 14.
  uint32_t count = 2;
  auto* records = static_cast<ImageFrame*>(CopyToPoolBuffer(nullptr, sizeof(ImageFrame), count, 0));
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(count, 4u);
  // The last record of the first buffer, so its survival shows that the copy reaches the end.
  records[3].imageId = 77;
  // The result replaces the old pointer, since growing may move the block.
  records = static_cast<ImageFrame*>(CopyToPoolBuffer(records, sizeof(ImageFrame), count, 10));
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(count, 14u);
  EXPECT_EQ(records[3].imageId, 77u);
  // Records added by growth start zeroed.
  EXPECT_EQ(records[13].imageId, 0u);
  // 2^30 records of 4 bytes or more need at least 2^32 bytes, too many for a 32-bit size.
  uint32_t huge = 0x40000000;
  EXPECT_EQ(CopyToPoolBuffer(records, sizeof(ImageFrame), huge, 0), nullptr);  // refused, nothing changed
  EXPECT_EQ(huge, 0x40000000u);
  // After a refusal the old buffer still belongs to the caller, so the result must not overwrite
  // the only pointer to it.
  EXPECT_EQ(records[3].imageId, 77u);
  ResourceManager::GetInstance().FreeResource(records);
  ResourceManager::GetInstance().FreeResource(header);
}

}  // namespace

// A scene's full redraw: the background is drawn again and every pixel of
// the frame with it, not only where entities changed.
TEST_F(GameOperationsTest, InvalidateAllDrawsTheWholeFrameOnAFreshBackground) {
  // 20 x 15 has the window's proportions and is stretched over all 200 x 150, so (190, 140) shows
  // it as well.
  const uint32_t cloth = ResourceManager::GetInstance().AddImage("ops_cloth", SolidImage(20, 15, 0xFF008000));
  ASSERT_EQ(scene.Surface()->SetBackgroundImage(cloth, 0, 0, 20, 15, kBackgroundCached), kEngineSuccess);
  host.Frame(clock);
  ASSERT_EQ(host.Pixel(190, 140) & 0xFFFFFF, 0x008000u);
  // The picture behind the background changes (another skin's cloth).
  ImageRecord* image = ResourceManager::GetInstance().GetImage(cloth);
  // Bytes are blue, green, red, alpha, so offset 2 is red: 0x008000 becomes 0x808000.
  for (size_t i = 0; i + 3 < image->pixels.size(); i += 4) image->pixels[i + 2] = 0x80;  // red joins green
  host.Frame(clock);
  EXPECT_EQ(host.Pixel(190, 140) & 0xFFFFFF, 0x008000u) << "nothing asked for a redraw";
  // Has to renew the cached background too; redrawing from the old copy would bring back plain
  // green.
  scene.InvalidateAll();
  host.Frame(clock);
  // Two opposite corners and the middle, where no entity lies that could have caused a redraw.
  for (POINT p : {POINT{0, 0}, POINT{100, 75}, POINT{199, 149}})
    EXPECT_EQ(host.Pixel(p.x, p.y) & 0xFFFFFF, 0x808000u) << p.x << "," << p.y;
}
