// The table's animations take the same engine time whether the frame
// timer ticks every millisecond or as the platform gives it: at the system
// timer's resolution, and once a frame while the engine is idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "engine/host/engine_host_view.h"
#include "tests/mjtable/support/art_scene.h"

namespace mj_test {
namespace {

enum class Ticks { kEveryMillisecond, kAsTheViewPacesThem };

class AnimationPace : public ArtSceneTest {
 protected:
  void SetUp() override {
    Open({1024, 768});
    info.SetWord(11, 0);
    info.SetWord(32, 40);
    info.SetWord(38, 93);
    for (size_t i = 0; i < 4; ++i) info.SetWord(23 + i, int32_t(i < 2 ? 3 + i : 0));
  }
  void Tick(Ticks ticks) {
    const UINT ms = ticks == Ticks::kEveryMillisecond
                        ? 1
                        : std::max<UINT>(USER_TIMER_MINIMUM, CQVGameTableView::FrameTimerMsFor(scene));
    clock.Advance(ms);
    scene.Tick();
  }
  // Idles three seconds (what ran before has ended), starts the animation
  // and ticks until `done`; answers the engine time it took, or -1 after
  // ten seconds.
  int64_t Time(Ticks ticks, const std::function<void()>& start, const std::function<bool()>& done) {
    for (uint32_t idle = enginetest::FakeClock::now; enginetest::FakeClock::now - idle < 3000;) Tick(ticks);
    scene.steps.clear();
    const uint32_t begin = enginetest::FakeClock::now;
    start();
    while (!done()) {
      if (enginetest::FakeClock::now - begin > 10000) return -1;
      Tick(ticks);
    }
    return int64_t(enginetest::FakeClock::now - begin);
  }
  bool Seen(const char* what) {
    return std::any_of(scene.steps.begin(), scene.steps.end(),
                       [&](const ArtScene::Step& s) { return s.what.rfind(what, 0) == 0; });
  }
  // The time under both kinds of ticks: within 5 % of each other.
  void ExpectSamePace(const char* what, const std::function<void()>& start, const std::function<bool()>& done) {
    const int64_t every = Time(Ticks::kEveryMillisecond, start, done);
    const int64_t paced = Time(Ticks::kAsTheViewPacesThem, start, done);
    ASSERT_GT(every, 0) << what;
    ASSERT_GT(paced, 0) << what;
    EXPECT_LE(std::abs(paced - every) * 20, every) << what << ": " << every << " ms ticked every millisecond, "
                                                   << paced << " ms as paced";
  }
};

TEST_F(AnimationPace, TheDiceTheDealAndTheWinEffectKeepTheirTime) {
  ExpectSamePace("the dice", [&] { scene.RollDiceAnimation(); }, [&] { return Seen("seat"); });
  ExpectSamePace("the deal", [&] { scene.AnimateDeal(); }, [&] { return Seen("dealt"); });
  // The win picture grows a step a frame to its full height.
  uint32_t picture = 0;
  const int32_t full = scene.GetImageFrameById(scene.GetImageId(kImageWin), 0).height;
  ASSERT_GT(full, 10);
  ExpectSamePace(
      "the win effect",
      [&] {
        uint32_t last = 0;
        for (uint32_t id = 1; id < 100000; ++id)
          if (scene.Entities().GetEntity(id)) last = id;
        scene.PlayWinEffect(kMJViewTop);
        picture = last + 1;
      },
      [&] {
        const Entity* e = scene.Entities().GetEntity(picture);
        return e && e->GetHeight() >= full;
      });
  for (const std::string& line : scene.log) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace mj_test
