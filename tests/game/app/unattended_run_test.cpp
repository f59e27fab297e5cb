// The switches of a run without a player: a count of hands that is not a
// positive number leaves automatic play off; each hand's line carries every
// seat's points and silver.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/app/unattended_run.h"
#include "platform/core/le_bytes.h"

namespace {

TEST(UnattendedRun, OnlyAPositiveCountOfHandsSwitchesItOn) {
  const struct {
    const char* hands;
    bool active;
  } cases[] = {{"3", true}, {"0", false}, {"-2", false}, {"abc", false}, {"5x", false}, {"", false},
               {"99999999999999999999", false}, {"endless", true}, {"endless ", false}};
  for (const auto& c : cases) {
    setenv(CUnattendedRun::kHandsVariable, c.hands, 1);
    unsetenv(CUnattendedRun::kShotsVariable);
    CUnattendedRun run;
    run.Configure(nullptr);
    EXPECT_EQ(run.IsActive(), c.active) << "\"" << c.hands << "\"";
  }
  unsetenv(CUnattendedRun::kHandsVariable);
  setenv(CUnattendedRun::kShotsVariable, "/tmp/pictures", 1);
  CUnattendedRun pictures_only;
  pictures_only.Configure(nullptr);
  EXPECT_TRUE(pictures_only.IsActive());
  unsetenv(CUnattendedRun::kShotsVariable);
}

TEST(UnattendedRun, AHandsLineCarriesEverySeatsPointsAndSilver) {
  std::vector<uint8_t> result(3224, 0);
  const int32_t points[4] = {-40, 120, -40, -40}, silver[4] = {-8, 24, -8, -8};
  for (int c = 0; c < 4; ++c) {
    StoreLe32(result.data() + 288 + 4 * size_t(c), uint32_t(points[c]));
    StoreLe32(result.data() + 320 + 4 * size_t(c), uint32_t(silver[c]));
  }
  EXPECT_EQ(CUnattendedRun::FormatHand(2, 1, result), "hand 2: 120 points -40 120 -40 -40 silver -8 24 -8 -8");
  EXPECT_EQ(CUnattendedRun::FormatHand(2, -1, result), "hand 2: 0 points -40 120 -40 -40 silver -8 24 -8 -8");
  // A short record reads as nothing won or lost.
  EXPECT_EQ(CUnattendedRun::FormatHand(3, 0, std::vector<uint8_t>(100, 0xFF)),
            "hand 3: 0 points 0 0 0 0 silver 0 0 0 0");
}

}  // namespace
