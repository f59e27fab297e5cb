// The wall: stacks of two around the centre label, one record per
// position, running clockwise on the screen from the left wall's bottom.
// The client never shuffles: the positions already gone come from the
// game info and the messages.
#include <algorithm>

#include "mjrules/table_utils.h"
#include "mjtable/scene/scene_base.h"
#include "mjtable/scene/tile_codes.h"

namespace {
// Sides in front of each view with three players, by own chair.
constexpr int kThreePlayerSides[3][4] = {{0, 2, 1, 3}, {1, 2, 3, 0}, {3, 2, 0, 1}};

// C++ keeps the sign in a remainder, so -1 % 4 is -1; adding 4 and reducing again gives 3.
int Mod4(int value) { return ((value % 4) + 4) % 4; }
}  // namespace

// Shares the stacks of two evenly and hands the remaining pairs out in a fixed order: sides 0, 2,
// 1 for four seats, 0 and 3 for three, where side 2 stays empty. With 112 tiles and three seats, q
// is 18 and r is 4, which gives 19, 18, 0, 19: 56 stacks. An odd tile gets no stack.
void CMJSceneBase::GetWallStacksPerSide(int (&counts)[4]) {
  const int seats = GetSeatCount() == 3 ? 3 : 4;
  const int n = std::clamp(GetTileCount(), 0, kWallRecords);
  const int q = n / (2 * seats);
  const int r = n % (2 * seats);
  counts[0] = counts[1] = counts[3] = q;
  counts[2] = seats == 3 ? 0 : q;
  if (r >= 2) ++counts[0];
  if (seats == 4) {
    if (r >= 4) ++counts[2];
    if (r >= 6) ++counts[1];
  } else if (r >= 4) {
    ++counts[3];
  }
}

// Sides count by chair, views from the own seat, so own chair 3 and view 2 among four players give
// side 1. An own chair below 0 counts as 0.
int CMJSceneBase::GetSideStackCount(int view) {
  int counts[4];
  GetWallStacksPerSide(counts);
  if (!IsViewPos(view)) return 0;
  const int own = std::max(OwnChair(), 0);
  if (GetPlayerCount() == 4) return counts[Mod4(own + view)];
  if (own > 2) return counts[2];
  return counts[kThreePlayerSides[own][view]];
}

// Adds two tiles for each stack on the sides before this one. With 19, 18, 19, 18 stacks, side 2
// starts at 2 * (19 + 18) = 74.
int CMJSceneBase::GetSideFirstIndex(int view) {
  int counts[4];
  GetWallStacksPerSide(counts);
  if (!IsViewPos(view)) return 0;
  const int own = std::max(OwnChair(), 0);
  int side;
  if (GetSeatCount() == 4) {
    side = Mod4(own + view);
  } else {
    if (own > 2) return 0;
    side = kThreePlayerSides[own][view];
  }
  int first = 0;
  for (int s = 0; s < side; ++s) first += 2 * counts[s];
  return first;
}

// LayoutWall places its records relative to this box, so the two must change together. The left
// and right boxes are n steps plus twice the stack offset high; with three seats they end at the
// label's bottom, and the own row is centred under it.
RECT CMJSceneBase::GetWallSideRect(int view) {
  RECT r;
  if (!IsViewPos(view)) return r;
  const RECT c = GetSeatLabelRect();
  const MJTileMetrics& m = m_metrics;
  const int n = GetSideStackCount(view);
  const bool four = GetSeatCount() == 4;
  switch (view) {
    case kMJViewLeft:
      r = four ? RECT{c.left - m.nWallSideWidth, c.top - 2 * m.nWallStackOffset, c.left, c.top + n * m.nWallSideStep}
               : RECT{c.left - m.nWallSideWidth, c.bottom - 2 * m.nWallStackOffset - n * m.nWallSideStep, c.left,
                      c.bottom};
      break;
    case kMJViewTop:
      r = {c.right - n * m.nWallRowStep, c.top - 2 * m.nWallStackOffset - m.nWallRowFaceHeight, c.right, c.top};
      break;
    case kMJViewRight:
      r = four ? RECT{c.right, c.bottom - n * m.nWallSideStep, c.right + m.nWallSideWidth,
                      c.bottom + 2 * m.nWallStackOffset}
               : RECT{c.right, c.bottom - 2 * m.nWallStackOffset - n * m.nWallSideStep,
                      c.right + m.nWallSideWidth, c.bottom};
      break;
    default:
      r.left = four ? c.left : c.left + ((c.right - c.left) / 2 - (n * m.nWallRowStep) / 2);
      r.right = r.left + n * m.nWallRowStep;
      r.top = c.bottom;
      r.bottom = c.bottom + m.nWallRowFaceHeight + 2 * m.nWallStackOffset;
      break;
  }
  return r;
}

// Wipes every record first, so what SetWallVisible and ComputeWallStart have set is lost and must
// be set again afterwards. Each stack then takes two neighbouring records, the upper tile at the
// even position.
void CMJSceneBase::LayoutWall() {
  for (MJTileRecord& r : m_wall) r = MJTileRecord{};
  const MJTileMetrics& m = m_metrics;
  const int tiles = std::clamp(GetTileCount(), 0, kWallRecords);
  for (int v = 0; v < kSeatViews; ++v) {
    const RECT side = GetWallSideRect(v);
    const int w = side.right - side.left, h = side.bottom - side.top;
    const int n = GetSideStackCount(v);
    const int f = GetSideFirstIndex(v);
    for (int j = 0; j < n; ++j) {
      const int p = f + 2 * j;
      if (p < 0 || p + 1 >= tiles) break;
      MJTileRecord& upper = m_wall[p];
      MJTileRecord& lower = m_wall[p + 1];
      upper.nView = lower.nView = v;
      switch (v) {
        case kMJViewLeft:
          // The first stack stands at the bottom: with 17 steps of 10 and an offset of 4, h is
          // 178, so j = 0 gives 160 and j = 16 gives 0.
          upper.nY = h - (j + 1) * m.nWallSideStep - 2 * m.nWallStackOffset;
          lower.nY = upper.nY + m.nWallStackOffset - 1;
          // Layers fall as p climbs the screen, so a stack covers the one behind it, and an upper
          // tile lies 200 above its lower one. The right wall runs downwards and counts up for the
          // same effect.
          upper.nLayer = 1400 - p;
          lower.nLayer = 1200 - p;
          break;
        case kMJViewTop:
          upper.nX = lower.nX = j * m.nWallRowStep;
          lower.nY = m.nWallStackOffset;
          upper.nLayer = 1200;
          lower.nLayer = 1000;
          break;
        case kMJViewRight:
          upper.nY = j * m.nWallSideStep;
          lower.nY = j * m.nWallSideStep + m.nWallStackOffset;
          upper.nLayer = p + 1400;
          lower.nLayer = p + 1200;
          break;
        default:
          upper.nX = lower.nX = w - (j + 1) * m.nWallRowStep;
          lower.nY = m.nWallStackOffset;
          upper.nLayer = 1600;
          lower.nLayer = 1400;
          break;
      }
    }
  }
}

void CMJSceneBase::SetWallVisible(int visible) {
  const int tiles = std::clamp(GetTileCount(), 0, kWallRecords);
  for (int p = 0; p < tiles; ++p) m_wall[p].bVisible = visible;
}

// A wrong position is logged and ignored rather than written outside the wall.
void CMJSceneBase::HideWallPosition(int position) {
  if (position < 0 || position >= std::clamp(GetTileCount(), 0, kWallRecords)) {
    LogLine("错误的游戏数据：牌墙位置超出范围");
    return;
  }
  m_wall[position].bVisible = 0;
}

int32_t CMJSceneBase::NextBackDrawPosition(int start, int indicator, int tiles, int32_t* drawn) {
  int32_t skipped = 0;
  return StepRingIndex(start, indicator, tiles, drawn, &skipped);
}

// Turns up the indicator, then hides the back draws and last the tiles drawn from the front. It
// makes no tile visible, so the wall must be laid out and shown before. A bad indicator is logged
// and passed over; a bad break or draw position ends the work there.
void CMJSceneBase::ComputeWallStart() {
  CMJGameInfo* info = GetGameInfo();
  const int tiles = std::clamp(GetTileCount(), 0, kWallRecords);
  const auto in_wall = [tiles](int p) { return p >= 0 && p < tiles; };
  const int indicator = info->GetIndicatorPosition();
  const int32_t indicator_code = info->GetIndicatorTile();
  if (indicator_code != kMJNoTile) {
    // A tile set smaller than the codes has no tile behind the higher ones.
    if (in_wall(indicator) && indicator_code >= 0 && indicator_code < tiles &&
        mj_tiles::Shape(indicator_code) >= 0) {
      m_wall[indicator].nFace = kFaceUp;
      m_wall[indicator].nCode = indicator_code;
    } else {
      LogLine("错误的游戏数据：财神指示牌无效");
    }
  }
  const int start = info->GetBreakPosition();
  if (!in_wall(start)) {
    LogLine("错误的游戏数据：开牌位置超出范围");
    return;
  }
  // Back draws, upper tile first, stepping over the indicator. The count
  // bounds the loop even when a skip jumps past it.
  int32_t drawn_back = info->GetBackDrawCount();
  if (drawn_back < 0 || drawn_back > tiles) {
    LogLine("错误的游戏数据：补牌数目超出范围");
    drawn_back = std::clamp(drawn_back, 0, tiles);
  }
  int32_t n = 0;
  while (n < drawn_back) {
    const int32_t p = NextBackDrawPosition(start, indicator, tiles, &n);
    if (p < 0) break;
    HideWallPosition(p);
  }
  const int next = info->GetNextDrawPosition();
  if (!in_wall(next)) {
    LogLine("错误的游戏数据：摸牌位置超出范围");
    return;
  }
  // Goes round the ring from the break up to the next draw, which stays: with 144 tiles, start 140
  // and next 4, it hides 140 to 143 and 0 to 3. Equal positions hide nothing.
  for (int i = 0; i < tiles; ++i) {
    const int p = (start + i) % tiles;
    if (p == next) break;
    m_wall[p].bVisible = 0;
  }
}

RECT CMJSceneBase::GetWallTileRect(int position) {
  RECT r;
  if (position < 0 || position >= std::clamp(GetTileCount(), 0, kWallRecords)) return r;
  const MJTileRecord& t = m_wall[position];
  const RECT side = GetWallSideRect(t.nView);
  const MJTileMetrics& m = m_metrics;
  const bool upright = t.nView == kMJViewLeft || t.nView == kMJViewRight;
  r.left = side.left + t.nX;
  r.top = side.top + t.nY;
  r.right = r.left + (upright ? m.nWallSideWidth : m.nWallRowStep);
  r.bottom = r.top + (upright ? m.nWallSideStep : m.nWallRowFaceHeight + m.nWallStackOffset);
  return r;
}

// Empty unless the indicator is still visible and lies face up, as ComputeWallStart turns it.
RECT CMJSceneBase::GetIndicatorTileRect() {
  const int p = GetGameInfo()->GetIndicatorPosition();
  if (p < 0 || p >= std::clamp(GetTileCount(), 0, kWallRecords)) return RECT{};
  if (!m_wall[p].bVisible || m_wall[p].nFace != kFaceUp) return RECT{};
  return GetWallTileRect(p);
}

// Centres a tile of the own hand's size on the indicator: 40 wide over 20 at 100 starts at 100 -
// 10 = 90. An empty rect is passed on, so no large tile appears without an indicator.
RECT CMJSceneBase::GetIndicatorLargeRect() {
  const RECT t = GetIndicatorTileRect();
  if (t.right == t.left || t.bottom == t.top) return RECT{};
  const int w = m_metrics.nOwnWidth, h = m_metrics.nOwnHeight;
  RECT r;
  r.left = t.left - (w - (t.right - t.left)) / 2;
  r.top = t.top - (h - (t.bottom - t.top)) / 2;
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}
