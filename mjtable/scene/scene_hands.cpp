// Hand records: layout, draws, throws, reveals and the own hand's marks.
// The own hand is stored in reverse screen order: record 1 is the rightmost
// standing tile, record 0 the drawn tile right of all of them.
#include <algorithm>

#include "mjrules/tile_codes.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/scene_base.h"

namespace {
// Keeps every seat's hand as an array of tile records in m_hands, with record 0 for the drawn tile
// and the row from record 1 upward. ResetHands gives the records their places, the fill and refill
// methods put in codes, and taking, inserting and moving tiles shift codes between records while
// the places stay. The rebuild methods lay a hand open at the end. A concealed tile is one that is
// both standing and visible, so both flags are tested together almost everywhere, and loops are
// capped by kHandRecords whatever capacity the game reports.
constexpr UINT kTileDropSound = 29100;
constexpr DWORD kSoundAsyncNoStop = 0x11;
constexpr int32_t kStopCode = 151;  // index 58, above every real tile

// A concealed tile standing in the hand. A record left standing but hidden
// (a short hand after a reset) is no tile to close the row over.
bool IsInHand(const MJTileRecord& r) { return r.bStanding && r.bVisible; }
}  // namespace

// The extra 12 in the own length is the gap between the row and the drawn tile. With 14 tiles of
// width 40 the length is 572: ResetHands puts record 1 at 480 to 520 and the drawn tile at 532 to
// 572, flush with the right end.
int CMJSceneBase::GetHandAreaLength(int view) {
  if (view == kMJViewOwn) return GetHandSize() * m_metrics.nOwnWidth + 12;
  return (GetHandSize() + 2) * m_metrics.t[5].a + 10;
}

int CMJSceneBase::GetHandAreaDepth(int view) {
  if (view == kMJViewOwn) return m_metrics.nOwnHeight + 10;
  return m_metrics.t[4].b + m_metrics.t[4].a;
}

RECT CMJSceneBase::GetHandAreaRect(int view) {
  RECT r;
  if (!IsViewPos(view)) return r;
  const int len = GetHandAreaLength(view);
  const int depth = GetHandAreaDepth(view);
  const bool small = IsSmallScreen();
  const int margin = small ? 16 : 10;
  const int band = small ? 10 : 30;
  const int edge = small ? 10 : GetSystemBarHeight() + 4;
  const int w = m_nScreenWidth, h = m_nScreenHeight;
  switch (view) {
    case kMJViewLeft:
      r.left = edge;
      r.right = depth + edge;
      break;
    case kMJViewRight:
      r.right = w - edge;
      r.left = r.right - depth;
      break;
    case kMJViewTop:
      r.left = w / 2 - len / 2;
      r.right = r.left + len;
      r.top = edge;
      r.bottom = depth + edge;
      return r;
    default:
      r.left = w / 2 - len / 2;
      r.right = r.left + len;
      r.bottom = h - edge;
      r.top = r.bottom - depth;
      return r;
  }
  // The side hands sit above the vertical middle by margin plus band, 40 normally and 26 on a
  // small screen. With a height of 768 and a length of 500, the top is 384 - 250 - 40 = 94.
  r.top = h / 2 - len / 2 - margin - band;
  r.bottom = r.top + len;
  return r;
}

int CMJSceneBase::GetLaidRowTop(int view) {
  const MJTileTriple& t3 = m_metrics.t[3];
  if (view == kMJViewTop) return m_metrics.t[1].c;
  // Centres the laid tile in the own area: a depth of 70 with b and c adding up to 50 leaves 10
  // above it.
  if (view == kMJViewOwn) return (GetHandAreaDepth(kMJViewOwn) - t3.c - t3.b) / 2;
  return 0;
}

int CMJSceneBase::GetLaidRowLeft(int view) {
  return view == kMJViewRight ? GetHandAreaDepth(kMJViewRight) - m_metrics.t[2].b : 0;
}

void CMJSceneBase::ResetHands() {
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  const int size = std::min(GetHandSize(), cap);
  const MJTileTriple& t1 = m_metrics.t[1];
  const MJTileTriple& t4 = m_metrics.t[4];
  const MJTileTriple& t6 = m_metrics.t[6];
  const int w = m_metrics.nOwnWidth;
  for (int v = 0; v < kSeatViews; ++v) {
    MJTileRecord* hand = m_hands[v];
    const int len = GetHandAreaLength(v);
    const int depth = GetHandAreaDepth(v);
    for (int i = 0; i < kHandRecords; ++i) hand[i] = MJTileRecord{};
    for (int i = 0; i < cap; ++i) {
      hand[i].nView = v;
      // Layers fall with the record number at the left and own seats (own record 0 has 2800,
      // record 1 has 2799) and rise with it at the other two.
      hand[i].nLayer = v == kMJViewLeft ? 2400 - i : v == kMJViewOwn ? 2800 - i : 2400 + i;
    }
    // Records from the hand size up to the capacity get a view and a layer but are not set
    // standing, so they do not count as concealed tiles until something fills them.
    for (int i = 0; i < size; ++i) {
      MJTileRecord& r = hand[i];
      r.nCode = kMJUnknownTile;
      r.bStanding = 1;
      r.nFace = v == kMJViewOwn ? kFaceUp : kFaceSide;
      switch (v) {
        case kMJViewLeft: r.nY = len - 12 - (i + 1) * t4.a - t4.b; break;
        case kMJViewTop: r.nX = t1.a * i + 10; break;
        case kMJViewRight:
          r.nX = depth - t6.c;
          r.nY = t6.a * i + 12;
          break;
        default:
          r.nX = len - 12 - (i + 1) * w;
          r.nY = 10;
          break;
      }
    }
    // The drawn-tile slot stands apart from the row.
    MJTileRecord& drawn = hand[0];
    // Left, right and own slots move 12 away from record 1, the top one moves 10; the row itself
    // does not change.
    switch (v) {
      case kMJViewLeft: drawn.nY = len - t4.b - t4.a; break;
      case kMJViewTop: drawn.nX = 0; break;
      case kMJViewRight: drawn.nY = 0; break;
      default: drawn.nX += 12; break;
    }
  }
}

int CMJSceneBase::HasDrawnTile(int view) { return IsViewPos(view) && m_hands[view][0].bVisible; }

// Answers the highest record holding a concealed tile, not a true count. The two agree while the
// row is closed up from record 1: 13 row tiles give 13 with or without a drawn tile. A lone drawn
// tile gives 0 and no tile gives -1.
int CMJSceneBase::CountHandRecords(int view) {
  if (!IsViewPos(view)) return -1;
  for (int i = std::min(GetHandCapacity(), kHandRecords) - 1; i >= 0; --i)
    if (m_hands[view][i].bStanding && m_hands[view][i].bVisible) return i;
  return -1;
}

// Lying tiles match as well, since standing is not tested. The search runs downward, so the drawn
// tile in record 0 is found only when no row record has the code.
int CMJSceneBase::FindHandRecord(int view, int32_t code) {
  if (!IsViewPos(view)) return -1;
  for (int i = std::min(GetHandCapacity(), kHandRecords) - 1; i >= 0; --i)
    if (m_hands[view][i].bVisible && m_hands[view][i].nCode == code) return i;
  return -1;
}

// Record 1 stands for the whole hand, and its visibility is not looked at. Hiding the faces must
// therefore reset that record's code too, or the hand would still pass as known.
int CMJSceneBase::KnowsHand(int view) { return IsViewPos(view) && m_hands[view][1].nCode != kMJUnknownTile; }

void CMJSceneBase::LayDrawnTile(int view, int32_t code) {
  if (!IsViewPos(view)) return;
  MJTileRecord& r = m_hands[view][0];
  r.nCode = code;
  r.nFace = kFaceUp;
  r.bVisible = 1;
  // Laid open, the tile no longer counts as concealed, but HasDrawnTile still answers yes because
  // it tests visibility alone.
  r.bStanding = 0;
  r.nDirection = NormalDirection(view);
  switch (view) {
    case kMJViewLeft:
      r.nX = 0;
      r.nY = GetHandAreaLength(view) - m_metrics.t[0].c - m_metrics.t[0].a;
      break;
    case kMJViewTop:
      r.nX = 0;
      r.nY = GetLaidRowTop(view);
      break;
    case kMJViewRight:
      r.nX = GetLaidRowLeft(view);
      r.nY = 0;
      break;
    default:
      r.nX = GetHandAreaLength(view) - 5 * m_metrics.t[3].a;
      r.nY = GetLaidRowTop(view);
      break;
  }
}

namespace {
// Copies the list's codes in order into the records from `first`, within
// the capacity; answers how many went in.
int FillCodes(MJTileRecord* hand, int first, int cap, const MJTileList& list) {
  int at = first;
  for (int32_t code : list) {
    // Empty entries use up no record, so the codes end up packed: a tile, an empty entry and a
    // tile from record 1 fill records 1 and 2 and answer 2. Visibility is left to the caller.
    if (code == kMJNoTile) continue;
    if (at >= cap) break;
    hand[at++].nCode = code;
  }
  return at - first;
}
}  // namespace

int CMJSceneBase::FillHandCodes(int view, const MJTileList& list) {
  if (!IsViewPos(view)) return 0;
  return FillCodes(m_hands[view], 1, std::min(GetHandCapacity(), kHandRecords), list);
}

int CMJSceneBase::FillHandCodesFrom0(int view, const MJTileList& list) {
  if (!IsViewPos(view)) return 0;
  return FillCodes(m_hands[view], 0, std::min(GetHandCapacity(), kHandRecords), list);
}

void CMJSceneBase::SetHandCodes(int view, const MJTileList& list) {
  if (!IsViewPos(view)) return;
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  int at = HasDrawnTile(view) ? 0 : 1;
  for (int32_t code : list) {
    if (at >= cap) break;
    // An empty entry hides the current record without moving on, so the next code reuses that
    // record and shows it again. Empty entries at the end of the list hide just the first record
    // after the last tile.
    if (code == kMJNoTile) {
      m_hands[view][at].bVisible = 0;
      continue;
    }
    m_hands[view][at].nCode = code;
    m_hands[view][at].bVisible = 1;
    ++at;
  }
}

void CMJSceneBase::RebuildHand(int view, const MJTileList& list) {
  if (IsViewPos(view)) RebuildHandBody(view, list, false);
}

void CMJSceneBase::RebuildHandFrom0(int view, const MJTileList& list) {
  if (IsViewPos(view)) RebuildHandBody(view, list, true);
}

// With from0 the list includes the tile for the drawn slot, so 14 codes fill records 0 to 13;
// without it 13 codes fill records 1 to 13 and record 0 is left for LayDrawnTile. The last row
// record is 13 in both cases.
void CMJSceneBase::RebuildHandBody(int view, const MJTileList& list, bool from0) {
  const int first = from0 ? 0 : 1;
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  MJTileRecord* hand = m_hands[view];
  const int n = FillCodes(hand, first, cap, list);
  // A list without tiles leaves the hand as it stands instead of clearing it.
  if (n == 0) return;
  SortHand(hand, first, first + n - 1);
  for (int i = first; i < cap; ++i) hand[i].nFace = kFaceUp;
  const int last = from0 ? n - 1 : n;
  const int len = GetHandAreaLength(view);
  const MJTileTriple* t = m_metrics.t;
  for (int i = 1; i <= last; ++i) {
    MJTileRecord& r = hand[i];
    r.bVisible = 1;
    r.bStanding = 0;
    r.nDirection = NormalDirection(view);
    switch (view) {
      case kMJViewLeft:
        r.nX = 0;
        r.nY = len - 8 - 2 * t[0].c - (i + 1) * t[0].a;
        break;
      case kMJViewTop:
        r.nX = t[1].a * i + 10;
        r.nY = GetLaidRowTop(view);
        break;
      case kMJViewRight:
        r.nX = GetHandAreaDepth(view) - t[2].b;
        r.nY = t[2].a * i + t[2].c + 8;
        break;
      default:
        // The row ends 12 short of the laid drawn tile: record 1 starts at len - 12 - 6a and ends
        // one pitch later at len - 12 - 5a, while LayDrawnTile starts at len - 5a.
        r.nX = len - 12 - (i + 5) * t[3].a;
        r.nY = GetLaidRowTop(view);
        break;
    }
  }
  // A shorter list than the hand held: the concealed tiles standing past it
  // are gone, or their unknown faces would stay beside the revealed ones.
  // Melds lie, so they stay.
  for (int i = last + 1; i < cap; ++i) {
    MJTileRecord& r = hand[i];
    if (!r.bStanding) continue;
    r.bVisible = 0;
    r.bStanding = 0;
  }
  // The row loop began at 1, so record 0 gets its place here. It holds whichever tile the sort
  // left there, not necessarily the one drawn last.
  if (from0) LayDrawnTile(view, hand[0].nCode);
}

void CMJSceneBase::TakeTileFromHand(int view, int32_t code) {
  if (!IsViewPos(view)) return;
  const int found = FindHandRecord(view, code);
  if (found < 0) return;
  MJTileRecord* hand = m_hands[view];
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  hand[found].bSelected = 0;
  // Running downward takes a copy from the row before an equal drawn tile. The drawn tile then
  // stays in record 0 for InsertDrawnTile to move into the gap.
  for (int j = std::min(GetHandSize(), cap) - 1; j >= 0; --j) {
    if (!IsInHand(hand[j]) || hand[j].nCode != code) continue;
    // When the drawn tile itself goes, the row needs no closing, and a following InsertDrawnTile
    // finds the slot hidden and does nothing.
    if (j == 0) {
      hand[0].bVisible = 0;
      hand[0].bStanding = 0;
      return;
    }
    // The standing tiles after it close up; the last one goes.
    int k = j;
    // Taking record 3 from a row of 5 copies 4 into 3 and 5 into 4, then hides 5. The walk ends at
    // the first record that is not concealed, so lying melds are not drawn into the row.
    for (; k + 1 < cap && IsInHand(hand[k + 1]); ++k) {
      hand[k].nCode = hand[k + 1].nCode;
      hand[k].bLocked = hand[k + 1].bLocked;
    }
    hand[k].bVisible = 0;
    hand[k].bStanding = 0;
    return;
  }
}

void CMJSceneBase::InsertDrawnTile(int view) {
  if (!IsViewPos(view) || !m_hands[view][0].bVisible) return;
  MJTileRecord* hand = m_hands[view];
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  const int32_t c = hand[0].nCode;
  // Read before record 0 is hidden, so a drawn tile with no row beside it gives 0 and goes to
  // record 1.
  const int n = CountHandRecords(view);
  // The row needs one free record past its end. Without one the tile stays visible in the drawn
  // slot and nothing is changed.
  if (n + 1 >= cap) {
    LogLine("错误的游戏数据：手牌已满，摸到的牌无处可放");
    return;
  }
  hand[0].bVisible = 0;
  hand[0].bStanding = 0;
  hand[n + 1].bVisible = 1;
  hand[n + 1].bStanding = 1;
  // With this setting at 0 a joker skips the ordering and goes to the far end of the row, marked
  // as new.
  if (IsJokerTile(c) && GetGameInfo()->GetInfoField30() == 0) {
    hand[n + 1].nCode = c;
    hand[n + 1].bNewTile = 1;
  } else {
    const int32_t t = GetTileIndex(c);
    hand[0].nCode = kStopCode;
    // The row keeps tile indexes falling as record numbers rise. For indexes 9, 7, 4, 2 in records
    // 1 to 4 and a new 5, the walk passes 2 and 4, stops at 7 in record 2, and the tile goes into
    // record 3. Jokers are passed over, and an equal tile stays nearer record 1.
    int j = n;
    for (; j > 0; --j)
      if (!IsJokerTile(hand[j].nCode) && GetTileIndex(hand[j].nCode) >= t) break;
    // Copies from the high end down so that no code is overwritten before it has been moved.
    for (int k = n; k > j; --k) hand[k + 1].nCode = hand[k].nCode;
    hand[j + 1].nCode = c;
  }
  hand[0].nCode = kMJUnknownTile;
}

void CMJSceneBase::ShiftHandIntoDrawnSlot(int view) {
  if (!IsViewPos(view)) return;
  MJTileRecord* hand = m_hands[view];
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  // With no drawn tile the row moves one record down, so that the drawn slot is filled: tiles in
  // records 1 to 10 end in 0 to 9 and record 10 is hidden. An occupied slot is left alone.
  if (!hand[0].bVisible) {
    hand[0].bVisible = 1;
    hand[0].bStanding = 1;
    hand[0].nFace = hand[1].nFace;
    hand[0].nDirection = hand[1].nDirection;
    int k = 0;
    for (; k + 1 < cap && IsInHand(hand[k + 1]); ++k) {
      hand[k].nCode = hand[k + 1].nCode;
      hand[k].bLocked = hand[k + 1].bLocked;
    }
    // If no row tile moved, k is still 0, and hiding it would undo the slot just shown.
    if (k > 0) {
      hand[k].bVisible = 0;
      hand[k].bStanding = 0;
    }
  }
  if (view == kMJViewOwn) CheckFlowerInHand();
}

void CMJSceneBase::RefillHandsFromInfo(int) {
  CMJGameInfo* info = GetGameInfo();
  for (auto& hand : m_hands) {
    hand[0].bVisible = 0;
    hand[0].bStanding = 0;
  }
  // The turn's drawn slot must be opened before the own hand is filled, because HasDrawnTile below
  // decides whether that fill starts at record 0 or 1. For other seats only this slot is set here.
  if (info->IsOwnTurnOpen()) {
    const int view = CheckedViewOfChair(info->GetCurrentChair());
    if (view >= 0) {
      m_hands[view][0].bVisible = 1;
      m_hands[view][0].bStanding = 1;
    }
  }
  CMJGameApp* app = GetApp();
  if (!app) return;
  const bool watching = app->IsWatching() != 0;
  MJTileList own;
  ClearTileList(own);
  if (!watching) info->GetTileList(own);
  const int first = HasDrawnTile(kMJViewOwn) ? 0 : 1;
  // For a hand size of 14, room is 14 with the drawn slot open and 13 without it. A count beyond
  // that is logged and cut, which keeps the loop inside the records.
  const int room = std::min(GetHandSize(), kHandRecords) - first;
  int n = info->GetChairValue(app->GetMyChair());
  if (n < 0 || n > room) {
    LogLine("错误的游戏数据：手牌张数超出范围");
    n = std::clamp(n, 0, room);
  }
  MJTileRecord* hand = m_hands[kMJViewOwn];
  int next = 0;
  for (int i = 0; i < n; ++i) {
    MJTileRecord& r = hand[first + i];
    r.bVisible = 1;
    r.bStanding = 1;
    if (watching) {
      r.nCode = kMJUnknownTile;
      continue;
    }
    while (next < kTileListSize && own[next] == kMJNoTile) ++next;
    // If the list has fewer codes than the reported count, the remaining tiles still appear, as
    // unknown ones.
    r.nCode = next < kTileListSize ? own[next++] : kMJUnknownTile;
  }
}

int CMJSceneBase::GetSelectedOwnTiles(MJTileList& list) {
  ClearTileList(list);
  int n = 0;
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  for (int i = 0; i < cap && n < kTileListSize; ++i) {
    const MJTileRecord& r = m_hands[kMJViewOwn][i];
    if (r.bStanding && r.bVisible && r.bSelected) list[n++] = r.nCode;
  }
  return n;
}

void CMJSceneBase::ResetHandSelection() {
  for (int i = 0; i < std::min(GetHandSize(), kHandRecords); ++i) {
    m_hands[kMJViewOwn][i].bSelected = 0;
    m_hands[kMJViewOwn][i].bLocked = 0;
  }
}

int CMJSceneBase::HasLockedOwnTile() {
  for (int i = 0; i < std::min(GetHandCapacity(), kHandRecords); ++i) {
    const MJTileRecord& r = m_hands[kMJViewOwn][i];
    if (r.bStanding && r.bVisible && r.bLocked) return 1;
  }
  return 0;
}

void CMJSceneBase::LockForChiChoice(const MJTileList& candidates) {
  for (int i = 0; i < std::min(GetHandCapacity(), kHandRecords); ++i) {
    MJTileRecord& r = m_hands[kMJViewOwn][i];
    if (!r.bStanding || !r.bVisible) continue;
    // Tiles whose code is not among the candidates are locked, and DropHandTile refuses to move a
    // locked tile.
    r.bLocked = std::find(std::begin(candidates), std::end(candidates), r.nCode) == std::end(candidates);
  }
}

void CMJSceneBase::LockForKongChoice() {
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  MJTileRecord* hand = m_hands[kMJViewOwn];
  int32_t counts[MJ_COUNTER_COUNT] = {};
  // An unknown tile gets -1 directly, so its code never goes through MJ_CalcIndex.
  auto index_of = [](int32_t code) { return code == kMJUnknownTile ? -1 : MJ_CalcIndex(code, 0); };
  for (int i = 0; i < cap; ++i) {
    const MJTileRecord& r = hand[i];
    // Lying tiles count too unless they belong to a gang or chi meld. Three lying tiles of another
    // meld kind and one standing match make 4, which unlocks the standing one; three standing
    // alone stay locked.
    if (!r.bVisible || r.nMeldKind == kMeldGang || r.nMeldKind == kMeldChi) continue;
    const int32_t index = index_of(r.nCode);
    if (MJ_IsCounterIndex(index)) ++counts[index];
  }
  for (int i = 0; i < cap; ++i) {
    MJTileRecord& r = hand[i];
    if (!r.bStanding || !r.bVisible) continue;
    r.bLocked = MJ_CounterAt(counts, index_of(r.nCode)) != 4;
  }
}

int CMJSceneBase::CheckFlowerInHand() {
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  MJTileRecord* hand = m_hands[kMJViewOwn];
  int flowers = 0;
  for (int i = 0; i < cap; ++i) {
    MJTileRecord& r = hand[i];
    if (!r.bStanding || !r.bVisible) continue;
    // Locks are cleared even when no flower turns up, so an earlier choice does not linger. In
    // that case the selection and the operation buttons are left as they were.
    r.bLocked = 0;
    flowers += IsFlowerTile(r.nCode) != 0;
  }
  if (flowers == 0) return 0;
  // Only a flower may be chosen until the flowers are shown.
  for (int i = 0; i < cap; ++i) {
    MJTileRecord& r = hand[i];
    r.bSelected = 0;
    if (r.bStanding && r.bVisible) r.bLocked = !IsFlowerTile(r.nCode);
  }
  ClearOperationButtons(0);
  return flowers;
}

int CMJSceneBase::DropSlotAtPoint(int32_t x, int32_t y) {
  const int depth = GetHandAreaDepth(kMJViewOwn);
  // The point is relative to the hand area, and its whole depth counts, not just the tile's
  // height. A point in the gap beside the drawn tile hits no record and answers -1.
  if (y < 0 || y >= depth) return -1;
  for (int i = 0; i < std::min(GetHandCapacity(), kHandRecords); ++i) {
    const MJTileRecord& r = m_hands[kMJViewOwn][i];
    if (r.bVisible && r.bStanding && x >= r.nX && x < r.nX + m_metrics.nOwnWidth) return i;
  }
  return -1;
}

// Takes one tile out and moves those between one record towards its old place. From 2 to 5,
// records 3, 4 and 5 go to 2, 3 and 4 and the tile lands in 5; from 5 to 2 it runs the other way.
// Code and new mark come as arguments because the first copy overwrites the source record.
void CMJSceneBase::MoveHandTile(MJTileRecord* hand, int from, int to, int32_t code, int32_t new_tile) {
  const int step = from < to ? 1 : -1;
  for (int k = from; k != to; k += step) {
    hand[k].nCode = hand[k + step].nCode;
    hand[k].bLocked = hand[k + step].bLocked;
    hand[k].bNewTile = hand[k + step].bNewTile;
  }
  hand[to].nCode = code;
  hand[to].bNewTile = new_tile;
  hand[to].bLocked = 0;
}

void CMJSceneBase::DropHandTile(int target) {
  MJTileRecord* hand = m_hands[kMJViewOwn];
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  const int s = m_drag.nIndex;
  // The hand may have changed since the drag began. Comparing the code as well as the flags
  // catches a record that now holds a different tile.
  const bool stale = s < 0 || s >= cap || !hand[s].bVisible || hand[s].bLocked || !hand[s].bStanding ||
                     hand[s].nCode != m_drag.nCode;
  if (stale) {
    SnapBackOwnTiles();
    return;
  }
  // A target of -1 means the far end of the row. A drop on record 0 without a standing drawn tile
  // there goes to record 1, the near end.
  int t = target == -1 ? CountHandRecords(kMJViewOwn) : target;
  if (t == 0 && !(hand[0].bStanding && HasDrawnTile(kMJViewOwn))) t = 1;
  // Only a standing tile of the hand is a place to drop on.
  if (t < 0 || t >= cap || t == s || !hand[t].bStanding || !hand[t].bVisible) {
    SnapBackOwnTiles();
    return;
  }
  MoveHandTile(hand, s, t, m_drag.nCode, m_drag.bNewTile);
  UpdateHand(kMJViewOwn);
  PlayAppSound(kTileDropSound, kSoundAsyncNoStop);
  m_drag.bDragging = 0;
  m_drag.nIndex = -1;
}

// Appends the concealed tiles after the count entries already in the list and answers the new
// total, leaving out one copy of the code. With count 3, code 5 and a hand of 5, 5, 7, it writes 5
// and 7 at 3 and 4 and answers 5. A negative count passes over that many tiles before writing
// starts.
int CMJSceneBase::CollectOwnTilesExcept(MJTileList& list, int count, int32_t code) {
  bool skipped = false;
  for (int i = 0; i < std::min(GetHandCapacity(), kHandRecords) && count < kTileListSize; ++i) {
    const MJTileRecord& r = m_hands[kMJViewOwn][i];
    if (!r.bStanding || !r.bVisible) continue;
    if (!skipped && r.nCode == code) {
      skipped = true;
      continue;
    }
    if (count >= 0) list[count] = r.nCode;
    ++count;
  }
  return count;
}

int CMJSceneBase::CountOwnHandIndexes(int32_t (&counters)[64]) {
  int n = 0;
  for (int i = 0; i < std::min(GetHandCapacity(), kHandRecords); ++i) {
    const MJTileRecord& r = m_hands[kMJViewOwn][i];
    if (!r.bStanding || !r.bVisible || r.nCode == kMJUnknownTile) continue;
    const int32_t index = MJ_CalcIndex(r.nCode, 0);
    if (!MJ_IsCounterIndex(index)) continue;
    // Adds to what the caller's counters already hold, so they must be zeroed first for a count of
    // the hand alone. The answer covers just the tiles added here.
    ++counters[index];
    ++n;
  }
  return n;
}

// Turns the faces up but leaves the tiles standing with their codes, so they still count as
// concealed, unlike after RebuildHand.
void CMJSceneBase::RevealHand(int view) {
  if (!IsViewPos(view)) return;
  for (int i = 0; i < std::min(GetHandCapacity(), kHandRecords); ++i) {
    MJTileRecord& r = m_hands[view][i];
    if (!r.bStanding || !r.bVisible) continue;
    r.nFace = kFaceUp;
    r.nDirection = NormalDirection(view);
  }
}

void CMJSceneBase::SortHandRange(int view, int first, int last) {
  if (!IsViewPos(view)) return;
  // The limits are clamped before use, so the -1 that CountHandRecords gives for an empty hand
  // makes last smaller than first and nothing is sorted.
  first = std::max(first, 0);
  last = std::min(last, std::min(GetHandCapacity(), kHandRecords) - 1);
  if (first <= last) SortHand(m_hands[view], first, last);
}
