// Meld groups: three or four laid records counted down from the top of a
// seat's hand block, the claimed tile turned toward the seat that gave it.
#include <algorithm>

#include "mjtable/mj_game_app.h"
#include "mjtable/scene/scene_base.h"

namespace {

// Where the claimed tile lies in a group, by where its giver sits.
enum class Place { kFirst, kMiddle, kLast, kNone };

// Counts views onward from the taker: the next one gives kFirst, the opposite one kMiddle, the
// remaining one kLast. For view 3, source 0 is the next, as (3 + 1) % 4 is 0. An invalid source,
// or the taker itself, gives kNone.
Place PlaceOfSource(int view, int source) {
  if (!IsViewPos(source) || source == view) return Place::kNone;
  if (source == (view + 1) % kSeatViews) return Place::kFirst;
  if (source == (view + 2) % kSeatViews) return Place::kMiddle;
  return Place::kLast;
}

// The group geometry of a view: step between groups, the extent of a tile
// along the row, normal and turned.
struct GroupGeometry {
  int step;
  int normal;
  int turned;
};

// A step is two normal tiles and one turned tile. With extents of 20 and 28 it is 68, so a group
// without a turned tile, 60 long, leaves a gap of 8 before the next.
GroupGeometry GeometryOf(const MJTileMetrics& m, int view) {
  const MJTileTriple* t = m.t;
  switch (view) {
    case kMJViewLeft: return {2 * t[0].a + t[3].b, t[0].a, t[3].b};
    case kMJViewTop: return {t[0].b + 2 * t[1].a, t[1].a, t[0].b};
    case kMJViewRight: return {2 * t[2].a + t[3].b, t[2].a, t[3].b};
    default: return {t[2].b + 2 * t[3].a, t[3].a, t[2].b};
  }
}

}  // namespace

// Returns the highest record index of group g, or -1 when the group does not exist, which is what
// ends the callers' loops. With 17 usable records, groups 0 to 3 start at 16, 12, 8 and 4; group 4
// would start at 0 and is refused.
int CMJSceneBase::MeldGroupTop(int g) {
  const int e = std::min(GetHandCapacity(), kHandRecords) - 1 - kMeldGroupRecords * g;
  // A group needs all four records above the drawn-tile slot.
  return g >= 0 && g < kMaxMeldGroups && e - (kMeldGroupRecords - 1) >= 1 ? e : -1;
}

// Testing the top record is enough, because LayMeldGroup and LayGangGroup both fill it in every
// view.
int CMJSceneBase::FindFreeMeldGroup(int view) {
  if (!IsViewPos(view)) return -1;
  for (int g = 0; MeldGroupTop(g) >= 0; ++g)
    if (!m_hands[view][MeldGroupTop(g)].bVisible) return g;
  return -1;
}

// Places a laid record of a group at the near-edge offset along the row.
static void PlaceAlongRow(CMJSceneBase& scene, MJTileRecord& r, int view, int offset, bool turned) {
  const MJTileMetrics& m = scene.Metrics();
  const MJTileTriple* t = m.t;
  switch (view) {
    case kMJViewLeft:
      r.nX = 0;
      r.nY = offset;
      break;
    case kMJViewTop:
      r.nY = scene.GetLaidRowTop(view);
      // The top and right rows are counted from the far end of the area, so the tile's own extent
      // comes off as well: length 600, offset 68 and extent 20 give 512.
      r.nX = scene.GetHandAreaLength(view) - offset - (turned ? t[0].b : t[1].a);
      break;
    case kMJViewRight:
      r.nX = scene.GetLaidRowLeft(view) + (turned ? t[0].b - t[1].a : 0);
      r.nY = scene.GetHandAreaLength(view) - offset - (turned ? t[1].b + t[1].c : t[2].a + t[2].c);
      break;
    default:
      r.nX = offset;
      // A turned tile is less tall than an upright one and is lowered by the difference, to line
      // up the bottom edges. Heights of 28 and 20 move it down 8 pixels.
      r.nY = scene.GetLaidRowTop(view) + (turned ? t[1].b - t[0].a : 0);
      break;
  }
}

// Fills records e, e-1 and e-2 and leaves e-3 alone; AddTileToMeld uses that one if the group
// later grows to four. The claimed tile takes the place that shows its giver, and the two hand
// tiles fill the other places in order.
void CMJSceneBase::LayMeldGroup(int view, const MJMeldFields& meld, int32_t kind) {
  const int source = CheckedViewOfChair(meld.nSourceChair);
  const Place place = PlaceOfSource(view, source);
  if (place == Place::kNone) {
    LogLine("错误的游戏数据：吃碰的来源座位无效");
    return;
  }
  const int g = FindFreeMeldGroup(view);
  if (g < 0) {
    LogLine("错误的游戏数据：没有空的副露位置");
    return;
  }
  const GroupGeometry geo = GeometryOf(m_metrics, view);
  const int e = MeldGroupTop(g);
  // Each group starts at a fixed multiple of the step, whatever the earlier groups hold: group 2
  // with a step of 68 starts at 136.
  const int base = g * geo.step;
  const int claimed_at = place == Place::kFirst ? 0 : place == Place::kMiddle ? 1 : 2;
  // A tile from the opposite seat lies in the middle unturned; its place alone tells the giver.
  const bool turn = place != Place::kMiddle;
  int offset = base;
  int hand_tile = 0;
  for (int p = 0; p < 3; ++p) {
    MJTileRecord& r = m_hands[view][e - p];
    const bool claimed = p == claimed_at;
    const bool turned = claimed && turn;
    // hand_tile moves on only when a hand tile is used, so a claimed tile in the middle gives hand
    // 0, claimed, hand 1.
    r.nCode = claimed ? meld.nClaimed : meld.nHand[hand_tile++];
    r.bVisible = 1;
    r.bStanding = 0;
    r.nFace = kFaceUp;
    r.nMeldKind = kind;
    // A turned tile takes its giver's view as direction, the others the normal direction of the
    // seat.
    r.nDirection = turned ? source : NormalDirection(view);
    r.bClaimed = claimed && view == kMJViewOwn && kind == kMeldPeng;
    PlaceAlongRow(*this, r, view, offset, turned);
    offset += turned ? geo.turned : geo.normal;
  }
}

// Lays three tiles in a row and the fourth, nClaimed, on the middle one. A concealed group has no
// giver, so it is treated as kMiddle: the source is not checked and no tile is turned.
void CMJSceneBase::LayGangGroup(int view, const MJMeldFields& meld, bool concealed) {
  const int source = CheckedViewOfChair(meld.nSourceChair);
  const Place place = concealed ? Place::kMiddle : PlaceOfSource(view, source);
  if (place == Place::kNone) {
    LogLine("错误的游戏数据：杠的来源座位无效");
    return;
  }
  const int g = FindFreeMeldGroup(view);
  if (g < 0) {
    LogLine("错误的游戏数据：没有空的副露位置");
    return;
  }
  const GroupGeometry geo = GeometryOf(m_metrics, view);
  const int e = MeldGroupTop(g);
  // Views 0 and 3 lie on e, e-1, e-2 with e-3 on top; views 1 and 2 the other way.
  const bool top_last = view == kMJViewLeft || view == kMJViewOwn;
  // With e = 16, the left and own views lay 16, 15, 14 and put 13 on top; the other two lay 15,
  // 14, 13 and put 16 on top.
  const int lying0 = top_last ? e : e - 1;
  const int top_index = top_last ? e - 3 : e;
  // -1 matches no p, so the row then has no turned tile.
  const int turned_at = place == Place::kFirst ? 0 : place == Place::kLast ? 2 : -1;
  const bool own_kind = view == kMJViewOwn;
  CMJGameApp* app = GetApp();
  const bool watching = app && app->IsWatching();
  int offset = g * geo.step;
  for (int p = 0; p < 3; ++p) {
    MJTileRecord& r = m_hands[view][lying0 - p];
    const bool turned = p == turned_at;
    r.nCode = meld.nHand[p];
    r.bVisible = 1;
    r.bStanding = 0;
    r.nFace = concealed ? kFaceDown : kFaceUp;
    if (own_kind) r.nMeldKind = kMeldGang;
    r.nDirection = turned ? source : NormalDirection(view);
    PlaceAlongRow(*this, r, view, offset, turned);
    offset += turned ? geo.turned : geo.normal;
  }
  // Read after the loop, since the top tile copies the position that PlaceAlongRow has just given
  // the middle one.
  const MJTileRecord& middle = m_hands[view][lying0 - 1];
  MJTileRecord& top = m_hands[view][top_index];
  top.nCode = meld.nClaimed;
  top.bVisible = 1;
  top.bStanding = 0;
  top.nDirection = NormalDirection(view);
  if (own_kind) top.nMeldKind = kMeldGang;
  top.nFace = kFaceUp;
  // The player's own concealed group shows its top tile, unless the client is watching. In the
  // other cases the face comes from the game info.
  if (concealed) top.nFace = view == kMJViewOwn && !watching ? kFaceUp : GetGameInfo()->GetInfoField29();
  top.nX = middle.nX;
  top.nY = middle.nY - m_metrics.t[1].c;
}

void CMJSceneBase::AddPengMeld(int view, const MJMeldFields& meld) {
  if (!IsViewPos(view)) return;
  // The tiles leave the hand first. Hand and melds share one block of records, and LayMeldGroup
  // looks for a group whose top record is hidden.
  TakeMeldTiles(view, meld);
  LayMeldGroup(view, meld, kMeldPeng);
}

void CMJSceneBase::AddChiMeld(int view, const MJMeldFields& meld) {
  if (!IsViewPos(view)) return;
  TakeMeldTiles(view, meld);
  LayMeldGroup(view, meld, kMeldChi);
}

void CMJSceneBase::AddGangMeld(int view, const MJMeldFields& meld) {
  if (!IsViewPos(view)) return;
  TakeGangTiles(view, meld);
  LayGangGroup(view, meld, false);
}

void CMJSceneBase::AddConcealedGang(int view, const MJMeldFields& meld) {
  if (!IsViewPos(view)) return;
  TakeConcealedGangTiles(view, meld);
  LayGangGroup(view, meld, true);
}

// Turns a laid group of the same tile into a group of four. If none matches, no tile is laid.
void CMJSceneBase::AddTileToMeld(int view, const MJMeldFields& meld) {
  if (!IsViewPos(view)) return;
  TakeAddedGangTile(view, meld);
  const int32_t index = GetTileIndex(meld.nClaimed);
  for (int g = 0; MeldGroupTop(g) >= 0; ++g) {
    // Points at the group's lowest record: for a top of 16, group[0] is record 13 and group[3] is
    // record 16. MeldGroupTop has made sure that the lowest index is at least 1.
    MJTileRecord* group = &m_hands[view][MeldGroupTop(g) - 3];
    if (!group[3].bVisible || GetTileIndex(group[3].nCode) != index) continue;
    for (int i = 0; i < kMeldGroupRecords; ++i) group[i].nMeldKind = kMeldGang;
    const MJTileRecord& under = group[2];  // record e-1
    MJTileRecord& added = group[0];        // record e-3
    added.nCode = meld.nClaimed;
    added.bVisible = 1;
    added.nFace = kFaceUp;
    added.bStanding = 0;
    added.nDirection = NormalDirection(view);
    added.nX = view == kMJViewLeft ? 0 : under.nX;
    added.nY = under.nY - m_metrics.t[1].c;
    // LayGangGroup keeps the upper tile of these two views in record e, but here it lands in e-3,
    // so it needs a layer above the tile it rests on.
    if (view == kMJViewTop || view == kMJViewRight) added.nLayer = under.nLayer + 1;
    return;
  }
}

// Shrinks a hand whose tiles are not known, by count alone: for n = 13 it hides 13, 12 and 11.
// Three fits both uses: a claim of three gives up two tiles and moves one to the drawn slot, and a
// gang gives up three and draws a replacement.
void CMJSceneBase::HideLastStanding(int view) {
  const int n = CountHandRecords(view);
  for (int i = n; i > n - 3; --i) {
    if (i < 0) {
      LogLine("错误的游戏数据：手牌不足以组成副露");
      break;
    }
    m_hands[view][i].bVisible = 0;
    m_hands[view][i].bStanding = 0;
  }
  // Done after the loop, which can reach record 0 in a short hand and hide it.
  m_hands[view][0].bVisible = 1;
  m_hands[view][0].bStanding = 1;
}

// Just the two hand tiles are taken, as the claimed one comes from another seat. One remaining
// tile then moves to the drawn slot, record 0.
void CMJSceneBase::TakeMeldTiles(int view, const MJMeldFields& meld) {
  if (!IsViewPos(view)) return;
  if (!KnowsHand(view)) return HideLastStanding(view);
  TakeTileFromHand(view, meld.nHand[0]);
  TakeTileFromHand(view, meld.nHand[1]);
  ShiftHandIntoDrawnSlot(view);
}

namespace {
void ShowReplacement(MJTileRecord& drawn, int32_t code, int direction) {
  drawn.bVisible = 1;
  drawn.bStanding = 1;
  drawn.nFace = kFaceUp;
  drawn.nCode = code;
  drawn.nDirection = direction;
}
}  // namespace

void CMJSceneBase::TakeGangTiles(int view, const MJMeldFields& meld) {
  if (!IsViewPos(view)) return;
  if (!KnowsHand(view)) return HideLastStanding(view);
  for (int32_t code : meld.nHand) TakeTileFromHand(view, code);
  ShowReplacement(m_hands[view][0], meld.nReplacement, NormalDirection(view));
}

// The four tiles come from the player's own hand, and the drawn tile need not be one of them. So
// InsertDrawnTile has to run before ShowReplacement, which overwrites record 0.
void CMJSceneBase::TakeConcealedGangTiles(int view, const MJMeldFields& meld) {
  if (!IsViewPos(view)) return;
  if (!KnowsHand(view)) return HideLastStanding(view);
  for (int32_t code : meld.nHand) TakeTileFromHand(view, code);
  TakeTileFromHand(view, meld.nClaimed);
  InsertDrawnTile(view);
  ShowReplacement(m_hands[view][0], meld.nReplacement, NormalDirection(view));
}

// The old drawn tile is put into the hand before its code is replaced. For an unknown hand the
// codes stay as they are and the slot is simply shown.
void CMJSceneBase::TakeAddedGangTile(int view, const MJMeldFields& meld) {
  if (!IsViewPos(view)) return;
  MJTileRecord& drawn = m_hands[view][0];
  if (KnowsHand(view)) {
    TakeTileFromHand(view, meld.nClaimed);
    InsertDrawnTile(view);
    drawn.nCode = meld.nReplacement;
  }
  drawn.bVisible = 1;
  drawn.bStanding = 1;
}

// Shows full hands first, then replays each stored meld through the same Add methods as in play,
// so that these take the tiles out of the hand again.
void CMJSceneBase::RebuildMeldsFromInfo() {
  // Byte layout of the meld lists in the hand data.
  constexpr size_t kListBytes = 688;
  // Six entries of 28 bytes make a chair's 168, and four chairs make 672, where one count word per
  // chair follows, 688 bytes in all. Entry 3 of chair 1 in list 2 is at 1376 + 168 + 84 = 1628.
  constexpr size_t kChairEntries = 168;
  constexpr size_t kEntryBytes = 28;
  constexpr size_t kCountsAt = 672;
  constexpr int kMaxEntries = 6;
  enum { kPengs = 0, kChis = 1, kGangs = 2, kConcealed = 3, kAdded = 4 };
  // kAdded has to come after kPengs, because AddTileToMeld searches for a group already laid.
  constexpr int kOrder[] = {kPengs, kChis, kGangs, kAdded, kConcealed};

  CMJGameApp* app = GetApp();
  const bool watching = app && app->IsWatching();
  const int size = std::min(GetHandSize(), kHandRecords);
  for (int v = 0; v < kSeatViews; ++v) {
    // Starts at 1: the drawn slot is left to the Take methods.
    for (int i = 1; i < size; ++i) {
      m_hands[v][i].bVisible = 1;
      m_hands[v][i].bStanding = 1;
    }
  }
  if (watching)
    for (int i = 0; i < size; ++i) m_hands[kMJViewOwn][i].nCode = kMJUnknownTile;

  const std::span<const uint8_t> data = GetGameInfo()->GetHandDataEx();
  const int chairs = std::clamp(GetPlayerCount(), 0, kMJChairCount);
  for (int chair = 0; chair < chairs; ++chair) {
    const int view = CheckedViewOfChair(chair);
    if (view < 0) continue;
    for (int list : kOrder) {
      const size_t list_at = kListBytes * size_t(list);
      int count = InfoWord(data, list_at + kCountsAt + 4 * size_t(chair));
      if (count < 0 || count > kMaxEntries) {
        LogLine("错误的游戏数据：副露数目超出范围");
        // A seventh entry would be read from the next chair's block, so a bad count is cut to the
        // range after it is logged.
        count = std::clamp(count, 0, kMaxEntries);
      }
      for (int k = 0; k < count; ++k) {
        const size_t at = list_at + kChairEntries * size_t(chair) + kEntryBytes * size_t(k);
        int32_t codes[4];
        for (int i = 0; i < 4; ++i) codes[i] = InfoWord(data, at + 4 * size_t(i));
        MJMeldFields meld;
        meld.nMeldChair = chair;
        meld.nSourceChair = InfoWord(data, at + 16);
        // Three-tile melds keep the claimed tile in the third word, four-tile ones in the fourth.
        // The source chair follows at byte 16 in both.
        if (list == kPengs || list == kChis) {
          meld.nClaimed = codes[2];
          meld.nHand[0] = codes[0];
          meld.nHand[1] = codes[1];
        } else {
          meld.nClaimed = codes[3];
          for (int i = 0; i < 3; ++i) meld.nHand[i] = codes[i];
        }
        switch (list) {
          case kPengs: AddPengMeld(view, meld); break;
          case kChis: AddChiMeld(view, meld); break;
          case kGangs: AddGangMeld(view, meld); break;
          case kAdded: AddTileToMeld(view, meld); break;
          default: AddConcealedGang(view, meld); break;
        }
      }
    }
  }
}
