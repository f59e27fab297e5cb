// 贴图, 操作平面 and 操作图片 on a headless scene's planes and images.
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/plane_entity.h"

namespace scripttest {
namespace {

// Pixels hold red in bits 16 to 23, while script colours hold it in the lowest byte. The script's
// 颜色(255, 0, 0) is 255 and shows up as 0xFFFF0000.
constexpr uint32_t kRedPixel = 0xFFFF0000;
constexpr uint32_t kGreenPixel = 0xFF00FF00;

class PlanesAndImages : public BuiltinFixture {
 protected:
  // Adds the shared test image once the base fixture is set up. Image() and the scripts look it up
  // by name, so it has to be registered before either is used.
  void SetUp() override {
    BuiltinFixture::SetUp();
    // A 4 x 4 red image of three frames of 100 ms, known to scripts as 红块.
    ImageRecord image = enginetest::SolidImage(4, 4, kRedPixel, kImageDurations, 3);
    image.durations = {100, 100, 100};
    ResourceManager::GetInstance().AddImage("红块", std::move(image));
  }
  // A 20 x 10 green plane.
  PlaneEntity* Plane() { return scene.CreatePlaneEntity(4, 50, 50, 20, 10, RGB(0, 255, 0), 0); }
  ImageEntity* Image() {
    return scene.CreateImageEntityEx(4, 50, 50, GameBase::GetImageFrameByName("红块", 0), 0, 0xFF00FF);
  }
  // Rows are stored one after another, so on a plane 20 wide (7, 3) is element 3 * 20 + 7 = 67.
  // There is no range check: x and y must lie inside the plane's present size.
  static uint32_t Pixel(PlaneEntity* plane, int x, int y) {
    return plane->GetPixels()[size_t(y) * size_t(plane->Payload()->Width()) + size_t(x)];
  }
  // Runs one body as its own script with `id` bound to the entity.
  uint32_t RunOn(const Entity* e, const std::string& body) {
    // Drops the messages of earlier runs, so that a test can compare the whole popup list after
    // each call.
    scene.popups.clear();
    // The counter gives every body its own script name, because a name compiled again keeps its
    // first script.
    const std::string name = "图" + std::to_string(++serial_);
    // On this path last_ still names the script before, so Failure would build its text for the
    // wrong one.
    if (Compile("脚本开始 " + name + "(id);\n" + body + "\n脚本结束;") != 1) return 0;
    uint32_t result = Start(name, std::to_string(e->GetId()));
    host.Tick();
    last_ = name;
    return result;
  }
  // Builds the message for the script RunOn started last, so it is to be called after the run it
  // describes.
  std::string Failure(std::string_view function, std::string_view tail) const {
    return CallFailure(last_, function, tail);
  }

 private:
  int serial_ = 0;
  std::string last_;
};

TEST_F(PlanesAndImages, DrawOnPlanePutsTheFrameAtItsTopLeftCorner) {
  PlaneEntity* whole = Plane();
  ASSERT_EQ(RunOn(whole, "贴图(id, \"红块\");"), kScriptEnded);
  // Without a size the frame covers the plane.
  EXPECT_EQ(Pixel(whole, 0, 0), kRedPixel);
  // (19, 9) is the last pixel of the 20 x 10 plane. With (0, 0) it shows that the 4 x 4 frame was
  // stretched over the whole plane.
  EXPECT_EQ(Pixel(whole, 19, 9), kRedPixel);

  PlaneEntity* part = Plane();
  // Frame 1 goes to (6, 2) at 4 x 4 and covers x 6 to 9 and y 2 to 5. (7, 3) lies inside, while x
  // = 2 and x = 12 in the same row lie on either side and stay green.
  ASSERT_EQ(RunOn(part, "贴图(id, \"红块\", 1, 6, 2, 4, 4);"), kScriptEnded);
  EXPECT_EQ(Pixel(part, 7, 3), kRedPixel);
  EXPECT_EQ(Pixel(part, 2, 3), kGreenPixel);
  EXPECT_EQ(Pixel(part, 12, 3), kGreenPixel);
}

TEST_F(PlanesAndImages, OperatePlaneCarriesOutItsWords) {
  PlaneEntity* plane = Plane();
  // The words build on each other: the new size comes first, then the red fill and the green
  // border, and the frame is drawn over both.
  ASSERT_EQ(RunOn(plane, "操作平面(id, 宽高, 30, 16, 底色, 颜色(255, 0, 0), 边界色, 颜色(0, 255, 0), 背景色, 255, "
                         "贴图, 10, 4, \"红块\", 0);"),
            kScriptEnded)
      << (Popups().empty() ? "" : Popups()[0]);
  EXPECT_EQ(plane->Payload()->Width(), 30);
  EXPECT_EQ(plane->Payload()->Height(), 16);
  // (5, 5) is left of the frame and shows the fill, while (0, 5) is on the left border.
  EXPECT_EQ(Pixel(plane, 5, 5), kRedPixel);
  EXPECT_EQ(Pixel(plane, 0, 5), kGreenPixel);
  // The frame, drawn at (10, 4) at the plane's own size, leaves the top rows.
  EXPECT_EQ(Pixel(plane, 29, 0), kGreenPixel);
  // The corner was border until the frame, drawn later, covered it.
  EXPECT_EQ(Pixel(plane, 29, 15), kRedPixel);
  EXPECT_EQ(plane->Payload()->blend, 255u);
}

TEST_F(PlanesAndImages, PlaneFunctionsRefuseOtherEntitiesMissingArgumentsAndUnknownWords) {
  ImageEntity* image = Image();
  EXPECT_EQ(RunOn(image, "贴图(id, \"红块\");"), kScriptError);
  EXPECT_EQ(Popups(), std::vector<std::string>{Failure("贴图", "失败!")});
  EXPECT_EQ(RunOn(image, "操作平面(id, 宽高, 1, 1);"), kScriptError);
  EXPECT_EQ(Popups(), std::vector<std::string>{Failure("操作平面", "失败!")});
  PlaneEntity* plane = Plane();
  // 底色 has its value and is carried out, then 文字 finds too few values after it and fails.
  EXPECT_EQ(RunOn(plane, "操作平面(id, 底色, 255, 文字, 1, 2);"), kScriptError);
  EXPECT_EQ(Popups(), std::vector<std::string>{Failure("操作平面", "参数不足!")});
  // The words before the failing one keep their effect.
  EXPECT_EQ(plane->Payload()->backColour, 255u);
  EXPECT_EQ(RunOn(plane, "操作平面(id, 画圈, 1);"), kScriptError);
  EXPECT_EQ(Popups(), std::vector<std::string>{Failure("操作平面", "失败,参数不合法!")});
}

TEST_F(PlanesAndImages, OperateImageSelectsLoadsAndColoursFrames) {
  ImageEntity* image = Image();
  ASSERT_EQ(RunOn(image, "操作图片(id, 跳帧, 2);"), kScriptEnded);
  EXPECT_EQ(image->GetFrameIndex(), 2);
  ASSERT_EQ(RunOn(image, "操作图片(id, 切帧);"), kScriptEnded);
  EXPECT_EQ(image->GetFrameIndex(), 0);  // 3 wraps to frame 0
  ASSERT_EQ(RunOn(image, "操作图片(id, 背景色, 4660);"), kScriptEnded);
  EXPECT_EQ(image->GetDrawValue(), 4660u);
  // Loading a frame also puts the draw value back to 0xFF00FF, replacing the 4660 set just before.
  ASSERT_EQ(RunOn(image, "操作图片(id, 载入, \"红块\", 1);"), kScriptEnded);
  EXPECT_EQ(image->GetDrawValue(), 0xFF00FFu);
  EXPECT_FALSE(image->IsDirty());
  EXPECT_EQ(RunOn(image, "操作图片(id, 载入);"), kScriptError);
  EXPECT_EQ(Popups(), std::vector<std::string>{Failure("操作图片", "参数不足!")});
}

TEST_F(PlanesAndImages, PlayStartsAFrameAnimationOnTheImage) {
  // Each form of 播放 gets a new image, so an animation left by an earlier form cannot satisfy the
  // check.
  for (const char* words : {"播放", "播放, 帧数, 5", "播放, 时间, 100", "播放, 轮数, 1", "播放, 跳, 2"}) {
    ImageEntity* image = Image();
    ASSERT_EQ(RunOn(image, std::string("操作图片(id, ") + words + ");"), kScriptEnded) << words;
    Frames(1);
    EXPECT_TRUE(M().HasApplyForTarget(image->GetId())) << words;
  }
}

TEST_F(PlanesAndImages, AnUnknownImageWordEndsAsAnUnsupportedFunction) {
  ImageEntity* image = Image();
  // Here an unknown word ends in another message than the one 操作平面 gives for its unknown words.
  // Just the telling part of the text is compared.
  EXPECT_EQ(RunOn(image, "操作图片(id, 其它);"), kScriptError);
  ASSERT_FALSE(Popups().empty());
  EXPECT_NE(Popups()[0].find("调用了一个不支持的函数<rgb=0,255,0>操作图片"), std::string::npos) << Popups()[0];
  // A plane is no image.
  EXPECT_EQ(RunOn(Plane(), "操作图片(id, 跳帧);"), kScriptError);
  EXPECT_EQ(Popups(), std::vector<std::string>{Failure("操作图片", "失败!")});
}

}  // namespace
}  // namespace scripttest
