#include <gtest/gtest.h>

#include "mjrules/hand_fixture.h"

using namespace mjtest;

namespace {

// A recoding that swaps the first two suits, to see that every function
// goes through the installed table.
int32_t SwappedShape(int32_t id, DWORD) {
  const int32_t shape = MJ_GetShape(id);
  return shape == 0 ? 1 : shape == 1 ? 0 : shape;
}
int32_t NeverHonour(int32_t, int32_t, int32_t, DWORD) { return 0; }
int32_t Substitute31(int32_t, int32_t, DWORD) { return 31; }

struct RestoreDefaults {
  ~RestoreDefaults() { MJ_InstallTileCallbacks(MJ_DefaultTileCallbacks()); }
};

}  // namespace

TEST(TileCallbacks, StartWithTheDefaults) {
  const MJTileCallbackTable d = MJ_DefaultTileCallbacks();
  EXPECT_EQ(MJTileCallbacks.pfnGetShape, d.pfnGetShape);
  EXPECT_EQ(MJTileCallbacks.pfnIsJokerIndex, &MJ_IsJoker);
  EXPECT_EQ(MJTileCallbacks.pfnGetSubstituteIndex, &MJ_DefaultSubstituteIndex);
}

TEST(TileCallbacks, AnInstallationServesEveryLaterCall) {
  RestoreDefaults restore;
  MJ_InstallTileCallbacks(&SwappedShape, &GameValue, &MJ_IsFlowerIndex, &NeverHonour,
                          &MJ_IsJoker, &Substitute31);
  EXPECT_EQ(MJ_CalcIndex(0, 0), 11);
  EXPECT_EQ(MJ_CalcIndex(36, 0), 1);
  EXPECT_EQ(MJ_FindIDByIndex(11, 0), 0);
  EXPECT_EQ(MJ_IsSubstituteID(108, -1, -1, 0), 31);
  // The honour test is asked through callback 1 too: here the dragons read
  // as a plain run, which the default honour test refuses without bit 0x20.
  Counts c = Hand("567z");
  EXPECT_EQ(MJ_CanChiIndex(c.data(), 35, -1, -1, 0), 1);
  MJ_InstallTileCallbacks(MJ_DefaultTileCallbacks());
  EXPECT_EQ(MJ_CanChiIndex(c.data(), 35, -1, -1, 0), 0);
}

TEST(TileCallbacks, NullEntriesFallBackToTheDefaults) {
  RestoreDefaults restore;
  MJ_InstallTileCallbacks(MJTileCallbackTable{nullptr, nullptr, nullptr, nullptr, &SwappedShape,
                                              nullptr});
  EXPECT_EQ(MJ_CalcIndex(0, 0), 11);
  EXPECT_EQ(MJ_IsFlowerID(136, -1, -1, 0), 1);
  EXPECT_EQ(MJ_IsSubstituteID(114, -1, -1, 0), 37);
}

TEST(TileCallbacks, GameCallbacksBehaveAsTheDefaults) {
  GameCallbacks game;
  for (int32_t id = -2; id < 160; ++id) {
    EXPECT_EQ(MJ_CalcIndex(id, kGameFlags), MJ_GetShape(id) * 10 + MJ_GetValue(id));
  }
  for (int32_t id = 0; id < 136; ++id) EXPECT_EQ(MJ_IsFlowerID(id, -1, -1, kGameFlags), 0);
}
