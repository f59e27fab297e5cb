// Discards (two flat rows of ten and two rows stacked on them), the thrown
// mark beside each hand and the flower rows.
#include <algorithm>

#include "mjtable/scene/scene_base.h"

namespace {
constexpr int kRowLength = 10;
constexpr int kSecondRow = 10;
constexpr int kFirstStacked = 20;
// Records 20 to 28 form the first stacked row, nine tiles against ten in a flat row, and the
// records from 29 on form the second.
constexpr int kSecondStacked = 29;
constexpr int kThrownLayer = 3000;

// A tile code a record may hold: a real tile or the unknown face.
bool IsTileCode(int32_t code) { return (code >= 0 && code < kMJTileCodeCount) || code == kMJUnknownTile; }
}  // namespace

// Gives each record its fixed place in advance, so that AddDiscard need only fill the next hidden
// record. Positions are relative to the corner of GetDiscardAreaRect, which the drawing adds, and
// nLayer becomes the drawing depth.
void CMJSceneBase::ResetDiscards() {
  const MJTileTriple* t = m_metrics.t;
  for (int v = 0; v < kSeatViews; ++v) {
    MJTileRecord* d = m_discards[v];
    for (int i = 0; i < kDiscardRecords; ++i) {
      d[i] = MJTileRecord{};
      d[i].nView = v;
      d[i].nFace = kFaceUp;
    }
    for (int k = 0; k < kRowLength; ++k) {
      MJTileRecord& a = d[k];
      MJTileRecord& b = d[kSecondRow + k];
      // The left and own rows grow with k; the top and right rows run backwards through 9 - k, and
      // their layers fall with k. The layers of the two rows stay apart: for the top view 100 down
      // to 91, then 90 down to 81.
      switch (v) {
        case kMJViewLeft:
          a = {.nX = t[0].b, .nY = t[0].a * k, .nLayer = 100 + k};
          b = {.nX = 0, .nY = t[0].a * k, .nLayer = 110 + k};
          break;
        case kMJViewTop:
          a = {.nX = t[1].a * (9 - k), .nY = t[1].b, .nLayer = 100 - k};
          b = {.nX = t[1].a * (9 - k), .nY = 0, .nLayer = 90 - k};
          break;
        case kMJViewRight:
          a = {.nX = 0, .nY = t[2].a * (9 - k), .nLayer = 100 - k};
          b = {.nX = t[2].b, .nY = t[2].a * (9 - k), .nLayer = 90 - k};
          break;
        default:
          a = {.nX = t[3].a * k, .nY = 0, .nLayer = 100 + k};
          b = {.nX = t[3].a * k, .nY = t[3].b, .nLayer = 110 + k};
          break;
      }
    }
    // The stacked layers stay clear of the flat rows, whose highest is 119: the right side falls
    // from 200 to 192 over its nine tiles, the left side rises to 208.
    for (int m = 0; m < kSecondStacked - kFirstStacked; ++m) {
      MJTileRecord& r = d[kFirstStacked + m];
      switch (v) {
        case kMJViewLeft: r = {.nX = t[0].b / 2, .nY = t[0].a * m + t[0].a / 2 - 4, .nLayer = 200 + m}; break;
        case kMJViewTop: r = {.nX = t[1].a * (9 - m) - t[1].a / 2, .nY = t[1].b / 2 - 4, .nLayer = 200}; break;
        case kMJViewRight: r = {.nX = t[2].b / 2, .nY = t[2].a * (8 - m) + 4, .nLayer = 200 - m}; break;
        default: r = {.nX = t[3].a * m + t[1].a / 2, .nY = t[3].b / 2 - 4, .nLayer = 200}; break;
      }
    }
    for (int p = 0; p < kDiscardRecords - kSecondStacked; ++p) {
      MJTileRecord& r = d[kSecondStacked + p];
      switch (v) {
        // With t[0].a at 30 the first two tiles of the stacked row below start at 11 and 41 and
        // the first tile here at 26, so it rests midway over them.
        case kMJViewLeft: r = {.nX = t[0].b / 2, .nY = t[0].a * (p + 1) - 4, .nLayer = 300}; break;
        case kMJViewTop: r = {.nX = t[1].a * (8 - p), .nY = 0, .nLayer = 300}; break;
        case kMJViewRight: r = {.nX = t[2].b / 2, .nY = t[2].a * (7 - p) + 4, .nLayer = 300}; break;
        default: r = {.nX = t[3].a * p + t[1].a, .nY = 0, .nLayer = 300}; break;
      }
    }
    // Each assignment above replaces a whole record, so the view and face set at the start are
    // lost and have to be written again.
    for (int i = 0; i < kDiscardRecords; ++i) {
      d[i].nView = v;
      d[i].nFace = kFaceUp;
    }
  }
}

void CMJSceneBase::ResetThrownMarks() {
  // Whole records are replaced, so a field not named here returns to its default. The face matters
  // beyond the mark itself, since AddDiscard copies it to the discard.
  for (int v = 0; v < kSeatViews; ++v) m_thrown[v] = {.nFace = kFaceUp, .nView = v, .nLayer = kThrownLayer};
}

void CMJSceneBase::ResetFlowers() {
  const MJTileTriple* t = m_metrics.t;
  const int f = std::clamp(GetFlowerCapacity(), 0, kFlowerRecords);
  for (int v = 0; v < kSeatViews; ++v) {
    // Records past the capacity are reset too but get no place. In the top and right rows the
    // first flower lies at the far end: with a capacity of 8, record 0 stands at seven tile steps
    // and record 7 at 0.
    for (int i = 0; i < kFlowerRecords; ++i) m_flowers[v][i] = {.nView = v};
    for (int i = 0; i < f; ++i) {
      MJTileRecord& r = m_flowers[v][i];
      switch (v) {
        case kMJViewLeft:
          r.nY = t[0].a * i;
          r.nLayer = 1000 + i;
          break;
        case kMJViewTop:
          r.nX = (f - 1 - i) * t[1].a;
          r.nLayer = 1000 - i;
          break;
        case kMJViewRight:
          r.nY = (f - 1 - i) * t[2].a;
          r.nLayer = 1000 - i;
          break;
        default:
          r.nX = t[3].a * i;
          r.nLayer = 1000 + i;
          break;
      }
    }
  }
}

RECT CMJSceneBase::GetDiscardAreaRect(int view) {
  RECT r;
  if (!IsViewPos(view)) return r;
  const RECT wall = GetWallSideRect(view);
  const bool small = IsSmallScreen();
  const bool four = GetSeatCount() == 4;
  const int gap = small ? 2 : 10;
  const MJTileTriple* t = m_metrics.t;
  switch (view) {
    case kMJViewLeft:
      r.right = wall.left - gap;
      // The area is two tiles deep for the two flat rows. With wall.left at 300, a gap of 10 and
      // t[0].b at 40 it runs from 210 to 290.
      r.left = r.right - 2 * t[0].b;
      if (four) {
        r.top = wall.top + (small ? 22 : 30);
        r.bottom = r.top + 10 * t[0].a + t[0].c;
      } else {
        r.bottom = wall.bottom - 10;
        r.top = r.bottom - 10 * t[2].a - t[0].c;
      }
      break;
    case kMJViewRight:
      r.left = wall.right + gap;
      r.right = r.left + 2 * t[2].b;
      r.bottom = four ? wall.bottom - (small ? 22 : 30) : wall.bottom - 10;
      r.top = r.bottom - 10 * t[2].a - t[0].c;
      break;
    case kMJViewTop:
      r.right = wall.right - gap;
      r.left = r.right - 10 * t[1].a;
      r.bottom = wall.top - gap;
      r.top = r.bottom - 2 * t[1].b - t[1].c;
      break;
    default:
      // With four seats the row starts a gap in from the wall's left end, otherwise it is centred
      // on the wall: a wall from 200 to 800 and tiles 30 wide give 200 + 300 - 150 = 350.
      r.left = four ? wall.left + gap : wall.left + (wall.right - wall.left) / 2 - 10 * t[3].a / 2;
      r.right = r.left + 10 * t[3].a;
      r.top = wall.bottom + gap;
      r.bottom = r.top + 2 * t[3].b + t[3].c;
      break;
  }
  return r;
}

void CMJSceneBase::AddDiscard(int view, int32_t code) {
  if (!IsViewPos(view)) return;
  for (MJTileRecord& r : m_discards[view]) {
    // The first hidden record is the next free place; when none is left the tile is dropped
    // without a message. The face comes from the seat's thrown mark, which must therefore be set
    // before the call.
    if (r.bVisible) continue;
    r.bVisible = 1;
    r.nCode = code;
    r.nFace = m_thrown[view].nFace;
    return;
  }
}

// Reads the lists by chair and writes the records by view. The offsets are in bytes: for discards,
// tile 5 of chair 2 is at 3440 + 288 + 20 = 3748 and that chair's count at 4016 + 8 = 4024.
// Records are shown here but none is hidden, so old ones must be reset beforehand.
void CMJSceneBase::RebuildListsFromInfo(size_t lists_at, size_t counts_at, int capacity, int kind) {
  constexpr size_t kChairListBytes = 144;
  const std::span<const uint8_t> data = GetGameInfo()->GetHandDataEx();
  const int chairs = std::clamp(GetPlayerCount(), 0, kMJChairCount);
  for (int chair = 0; chair < chairs; ++chair) {
    const int view = CheckedViewOfChair(chair);
    if (view < 0) continue;
    int count = InfoWord(data, counts_at + 4 * size_t(chair));
    if (count < 0 || count > capacity) {
      LogLine("错误的游戏数据：弃牌或花牌数目超出范围");
      count = std::clamp(count, 0, capacity);
    }
    for (int i = 0; i < count; ++i) {
      const int32_t code = InfoWord(data, lists_at + kChairListBytes * size_t(chair) + 4 * size_t(i));
      // The no-tile code ends a list quietly, while an invalid code ends it with a message. Either
      // way the tiles already read stay shown.
      if (code == kMJNoTile) break;
      if (!IsTileCode(code)) {
        LogLine("错误的游戏数据：无效的牌号");
        break;
      }
      MJTileRecord* r = GetTileRecord(kind, view, i);
      r->nCode = code;
      r->bVisible = 1;
    }
  }
}

// Four chair lists of 144 bytes from 3440 end at 4016, where the counts begin; the flower offsets
// below are spaced the same way.
void CMJSceneBase::RebuildDiscardsFromInfo() { RebuildListsFromInfo(3440, 4016, kDiscardRecords, kAreaDiscards); }

void CMJSceneBase::RebuildFlowersFromInfo() {
  RebuildListsFromInfo(4032, 4608, std::clamp(GetFlowerCapacity(), 0, kFlowerRecords), kAreaFlowers);
}

void CMJSceneBase::SetAllDiscardsVisible(int visible) {
  for (auto& seat : m_discards)
    for (MJTileRecord& r : seat) r.bVisible = visible;
}

// Searches from the end, so a hidden record between shown ones does not matter. The result is -1
// for an invalid view or a seat without shown discards.
int CMJSceneBase::GetLastDiscardIndex(int view) {
  if (!IsViewPos(view)) return -1;
  for (int i = kDiscardRecords - 1; i >= 0; --i)
    if (m_discards[view][i].bVisible) return i;
  return -1;
}

RECT CMJSceneBase::GetThrownMarkRect(int view) {
  RECT r;
  if (!IsViewPos(view)) return r;
  const RECT a = GetHandAreaRect(view);
  const int len = GetHandAreaLength(view);
  const int w = m_metrics.nOwnWidth, h = m_metrics.nOwnHeight;
  const int d = GetGameInfo()->GetLabelHeight();
  switch (view) {
    // The mark is centred along the hand and set off from it by the label height. A hand starting
    // at 100 with length 400 and a mark 60 high give a top of 270.
    case kMJViewLeft:
      r.left = a.right + d;
      r.top = a.top + (len - h) / 2;
      break;
    case kMJViewTop:
      r.left = a.left + (len - w) / 2;
      r.top = a.bottom + d;
      break;
    case kMJViewRight:
      r.left = a.left - d - w;
      r.top = a.top + (len - h) / 2;
      break;
    default:
      r.left = a.left + (len - w) / 2;
      r.top = a.top - d - h;
      break;
  }
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

void CMJSceneBase::SetThrownMarksVisible(int visible) {
  for (MJTileRecord& r : m_thrown) r.bVisible = visible;
}

int CMJSceneBase::IsThrownMarkVisible(int view) { return IsViewPos(view) && m_thrown[view].bVisible; }

RECT CMJSceneBase::GetFlowerAreaRect(int view) {
  RECT r;
  if (!IsViewPos(view)) return r;
  const RECT a = GetHandAreaRect(view);
  const int f = std::clamp(GetFlowerCapacity(), 0, kFlowerRecords);
  const MJTileTriple* t = m_metrics.t;
  const bool small = IsSmallScreen();
  switch (view) {
    case kMJViewLeft:
      r.left = a.right;
      r.right = r.left + t[0].b;
      // On a small screen the row lines up with a neighbouring discard area instead of the hand,
      // so a change to GetDiscardAreaRect moves the flowers too.
      r.top = !small ? a.top : GetSeatCount() == 4 ? GetDiscardAreaRect(kMJViewTop).top : a.top + t[0].a;
      r.bottom = r.top + f * t[0].a + t[0].c;
      break;
    case kMJViewRight:
      r.right = a.left;
      r.left = r.right - t[2].b;
      r.bottom = small ? GetDiscardAreaRect(kMJViewOwn).bottom : a.bottom;
      r.top = r.bottom - f * t[2].a - t[2].c;
      break;
    case kMJViewTop:
      r.right = small ? GetDiscardAreaRect(kMJViewRight).right : a.right;
      r.left = r.right - f * t[1].a;
      r.top = a.bottom;
      r.bottom = r.top + t[1].c + t[1].b;
      break;
    default:
      r.left = small ? GetDiscardAreaRect(kMJViewLeft).left : a.left;
      r.right = r.left + f * t[3].a;
      r.bottom = a.top;
      r.top = r.bottom - t[3].c - t[3].b;
      break;
  }
  return r;
}

// Cuts the full area down at the end still empty, which relies on flowers being shown from record
// 0 without holes. With 3 of 8 shown and tiles 30 wide, the top row's left edge moves 5 * 30 = 150
// to the right.
RECT CMJSceneBase::GetUsedFlowerAreaRect(int view) {
  RECT r = GetFlowerAreaRect(view);
  if (!IsViewPos(view)) return r;
  const int c = CountShownFlowers(view);
  const int f = std::clamp(GetFlowerCapacity(), 0, kFlowerRecords);
  const MJTileTriple* t = m_metrics.t;
  switch (view) {
    case kMJViewLeft: r.bottom = r.top + t[0].a * c + t[0].c; break;
    case kMJViewTop: r.left = r.left + (f - c) * t[1].a; break;
    case kMJViewRight: r.top = r.top + (f - c) * t[2].a; break;
    default: r.right = r.left + t[3].a * c; break;
  }
  return r;
}

int CMJSceneBase::CountShownFlowers(int view) {
  if (!IsViewPos(view)) return 0;
  const int f = std::clamp(GetFlowerCapacity(), 0, kFlowerRecords);
  int n = 0;
  for (int i = 0; i < f; ++i) n += m_flowers[view][i].bVisible != 0;
  return n;
}
