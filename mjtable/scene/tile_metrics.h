// The sizes every table layout is written in: the metric triples of the
// laid, face-down and side-on tile strips, the own (large) tile size and
// the wall's steps. The skin loading sets them; the defaults are the
// values of our skins.
#pragma once

#include <cstdint>

// a: step from one tile to the next along a row; c: a tile's edge thickness.
struct MJTileTriple {
  int32_t a = 0;
  int32_t b = 0;
  int32_t c = 0;
};

struct MJTileMetrics {
  // T0-T3: face-up strips pointing to views 2, 3, 0, 1; T4-T6: side-on
  // standing tiles of views 0, 1, 2.
  MJTileTriple t[7] = {{21, 33, 11}, {26, 25, 11}, {21, 33, 11}, {26, 25, 11},
                       {26, 23, 19}, {26, 25, 12}, {26, 23, 19}};
  int32_t nOwnWidth = 54;
  int32_t nOwnHeight = 77;

  int32_t nWallSideStep = 13;
  int32_t nWallSideWidth = 22;
  int32_t nWallRowStep = 17;
  int32_t nWallRowFaceHeight = 16;
  int32_t nWallStackOffset = 10;

  static constexpr int32_t kLargeWidth = 54, kLargeHeight = 77;
  static constexpr int32_t kSmallWidth = 42, kSmallHeight = 60;

  void SetSmallScreen(bool small) {
    nOwnWidth = small ? kSmallWidth : kLargeWidth;
    nOwnHeight = small ? kSmallHeight : kLargeHeight;
  }
};
