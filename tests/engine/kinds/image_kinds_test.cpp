/*
 * Checks how image entities choose a frame, how frame animations turn elapsed time into a source
 * column, and how a mirror shows another entity. The fixture opens a scene before each test;
 * entities come from CreateEntity and are cast to the class that matches the type constant, so the
 * two must agree. The frame and animation tests read return values and payload offsets without
 * rendering, while the mirror test renders frames and reads pixels back.
 */
#include <gtest/gtest.h>

#include "engine/kinds/frame_anim_entity.h"
#include "engine/kinds/mirror_entity.h"
#include "../support/scene_fixture.h"

namespace {

using enginetest::SceneFixture;
using enginetest::SolidImage;

class ImageKindsTest : public SceneFixture {
 protected:
  void SetUp() override { Open(); }
  ImageEntity* Unplaced(uint32_t imageId) {
    auto* e = static_cast<ImageEntity*>(M().CreateEntity(entity_type::kImage, 0, 50, 50, 10, 10, 0, 1, 1, 1.0));
    e->SetImage(imageId, 0, 0, 10, 10, kNoColourKey);
    return e;
  }
};

TEST_F(ImageKindsTest, FramesAreSelectedModuloTheirCount) {
  ImageRecord three = SolidImage(10, 10, 0xFFFF0000, kImageDurations, 3);
  three.durations = {10, 20, 30};
  ImageEntity* e = Unplaced(AddImage(std::move(three)));
  // 7 mod 3 selects frame 1, whose duration 20 is returned. Frames lie below each other, so
  // sourceY becomes 1 x 10.
  EXPECT_EQ(e->SelectFrame(7), 20u);
  EXPECT_EQ(e->GetFrameIndex(), 1);
  EXPECT_EQ(e->Payload()->sourceY, 10);
  // 65537 & 0xFFFF is 1, hence frame 1 again; without the mask 65537 mod 3 would give frame 2 and
  // 30.
  EXPECT_EQ(e->SelectFrame(65537), 20u);  // only the low 16 bits count
  EXPECT_EQ(e->TotalDuration(), 60u);
  // The end frame is excluded: 10 + 20.
  EXPECT_EQ(e->DurationBetween(0, 2), 30u);
  EXPECT_EQ(e->SelectFrameAtTime(65), 10u);  // 65 mod 60 = 5: frame 0, which lasts 10
  EXPECT_EQ(e->GetFrameIndex(), 0);
}

TEST_F(ImageKindsTest, ImagesWithoutDurationsOrFramesAreHandled) {
  ImageEntity* plain = Unplaced(AddImage(SolidImage(10, 10, 0xFFFF0000, 0, 2)));
  EXPECT_EQ(plain->FrameDuration(1), 100u);
  EXPECT_EQ(plain->SelectFrame(1), 0u);
  // Back to frame 0, so that the index 1 below can only come from the time lookup.
  plain->SelectFrame(0);
  EXPECT_EQ(plain->SelectFrameAtTime(150), 0u);  // frame 1 (100 ms each), no durations to report
  EXPECT_EQ(plain->GetFrameIndex(), 1);

  ImageEntity* empty = Unplaced(AddImage(SolidImage(10, 10, 0xFFFF0000, 0, 0)));
  EXPECT_EQ(empty->SelectFrame(3), 0u);
  EXPECT_EQ(empty->NextFrame(), 0u);
  EXPECT_EQ(Unplaced(0)->GetFrameCount(), 0u);
}

TEST_F(ImageKindsTest, FrameAnimationsPlayAtTheirSpeedAndHoldWhenPaused) {
  auto* anim = static_cast<FrameAnimEntity*>(M().CreateEntity(entity_type::kFrameAnim, 0, 50, 50, 10, 10, 0, 1, 1, 1.0));
  FrameSequence strip;
  FrameSequence::Build(&strip, 4, 77, 10, 10, 100);
  anim->Setup(&strip, 2.0, anim_flag::kPlaying);
  EXPECT_EQ(anim->Step(1000), 1);  // starts at 1000
  EXPECT_EQ(anim->Payload()->sourceX, 0);
  // 50 ms x 2.0 is exactly 100, and a boundary already belongs to the next frame.
  EXPECT_EQ(anim->Step(1050), 1);  // 100 ms of animation at double speed
  EXPECT_EQ(anim->Payload()->sourceX, 10);
  EXPECT_EQ(anim->Step(1160), 1);  // 320 ms: the last frame
  EXPECT_EQ(anim->Payload()->sourceX, 30);
  // 200 ms x 2.0 reaches the full length of 4 x 100 ms.
  EXPECT_EQ(anim->Step(1200), 0);  // the end of the strip
  EXPECT_FALSE(anim->IsPlaying());

  anim->Play(&strip, 1.0, 0);  // paused from the start
  EXPECT_EQ(anim->Step(2000), 2);
  EXPECT_EQ(anim->Step(5000), 2);
  anim->Resume();
  // Paused time is not counted: 150 ms after the step at 5000 is frame 1, whereas counting from
  // 2000 would be past the end.
  EXPECT_EQ(anim->Step(5150), 1);
  EXPECT_EQ(anim->Payload()->sourceX, 10);
}

TEST_F(ImageKindsTest, ZeroLengthSequencesEndInsteadOfLooping) {
  auto* anim = static_cast<FrameAnimEntity*>(M().CreateEntity(entity_type::kFrameAnim, 0, 50, 50, 10, 10, 0, 1, 1, 1.0));
  FrameSequence empty;
  FrameSequence::Build(&empty, 3, 77, 10, 10, 0);
  anim->Setup(&empty, 1.0, anim_flag::kPlaying | anim_flag::kReplayLast);
  EXPECT_EQ(anim->Step(1000), 0);
}

TEST_F(ImageKindsTest, MirrorsDrawTheirOriginalAndRefuseMirrors) {
  const uint32_t red = AddImage(SolidImage(10, 10, 0xFFFF0000));
  ImageEntity* original = Place(red, 1, 30, 30, 10, 10);
  auto* mirror = static_cast<MirrorEntity*>(M().CreateEntity(entity_type::kMirror, 0, 120, 90, 10, 10, 0, 1, 1, 1.0));
  mirror->Setup(original, 1);
  mirror->AttachToRenderer(&S(), 1);
  mirror->Commit();
  auto* second = static_cast<MirrorEntity*>(M().CreateEntity(entity_type::kMirror, 0, 0, 0, 10, 10, 0, 1, 1, 1.0));
  second->Setup(mirror, 1);
  EXPECT_EQ(second->GetRenderDesc(), nullptr);
  host.Frame(clock);
  EXPECT_EQ(host.Pixel(120, 90), 0xFFFF0000u);
  // Once the original is gone the mirror draws nothing, and touches nothing freed.
  M().DeleteEntity(original->GetId());
  // Forces the mirror's area to be redrawn, so a stale pixel cannot decide the check.
  S().InvalidateAll();
  host.Frame(clock);
  EXPECT_EQ(host.Pixel(120, 90), 0xFF000000u);
}

}  // namespace
