/*
 * Answers the basic questions the table scene is built on: what a tile code means under the
 * current rules, which record lies behind a kind, view and index, which view a chair has, and
 * where the centre label and dice go. Rule tests take the wild tiles from GetGameInfo and the
 * flags from GetRuleFlags, then leave the decision to the MJ_ functions. Plain code and list work
 * is passed on to mj_tiles. The rectangles are worked out afresh on each call from the stored
 * screen size, so they follow SetScreenSize without further upkeep.
 */
#include "mjtable/scene/scene_base.h"

#include "mjrules/claim_tests.h"
#include "mjrules/tile_codes.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/tile_codes.h"
#include "platform/core/le_bytes.h"

CMJSceneBase::CMJSceneBase() { SetTableViewType(kTableViewGdi); }

CMJSceneBase::~CMJSceneBase() = default;

// Falls back to the scene's own m_noInfo when there is no app or the app has no info, so the
// result is never null and callers here use it unchecked.
CMJGameInfo* CMJSceneBase::GetGameInfo() {
  CMJGameInfo* info = GetApp() ? GetApp()->GetGameInfo() : nullptr;
  return info ? info : &m_noInfo;
}

int CMJSceneBase::IsJokerTile(int32_t code) {
  CMJGameInfo* info = GetGameInfo();
  return MJ_IsJokerID(code, info->GetWildTile1(), info->GetWildTile2(), GetRuleFlags());
}

int CMJSceneBase::IsSubstituteTile(int32_t code) {
  CMJGameInfo* info = GetGameInfo();
  return MJ_IsSubstituteID(code, info->GetWildTile1(), info->GetWildTile2(), GetRuleFlags());
}

int CMJSceneBase::IsFlowerTile(int32_t code) {
  CMJGameInfo* info = GetGameInfo();
  return MJ_IsFlowerID(code, info->GetWildTile1(), info->GetWildTile2(), GetRuleFlags());
}

int CMJSceneBase::IsSmallScreen() { return GetApp() && GetApp()->IsSmallScreen(); }

int32_t CMJSceneBase::GetTileShape(int32_t code) { return mj_tiles::Shape(code); }
int32_t CMJSceneBase::GetTileValue(int32_t code) { return mj_tiles::Value(code); }

int32_t CMJSceneBase::GetTileIndex(int32_t code) {
  // The substitute stands for the wild tile's face unless the game says so.
  if (IsSubstituteTile(code) && GetGameInfo()->GetInfoField31() == 0)
    return mj_tiles::Index(GetGameInfo()->GetWildTile1());
  return mj_tiles::Index(code);
}

int32_t CMJSceneBase::GetTileImageIndex(int32_t code) { return mj_tiles::ImageCell(code); }
void CMJSceneBase::GetSameFaceCodes(int32_t code, int32_t (&out)[4]) { mj_tiles::SameFaceCodes(code, out); }
void CMJSceneBase::GetOtherCopies(int32_t code, MJTileList& list) { mj_tiles::AppendOtherCopies(code, list); }
void CMJSceneBase::ClearTileList(MJTileList& list) { mj_tiles::ClearList(list); }
int CMJSceneBase::CountTileList(const MJTileList& list) { return mj_tiles::CountList(list); }
void CMJSceneBase::RemoveFromTileList(MJTileList& list, int32_t code) { mj_tiles::RemoveFromList(list, code); }

// The wall is one array for the whole table, so its view argument is ignored and the wall test
// comes before the view test. Standing and laid hand tiles share one block: the same index gives
// the same record for both kinds. A thrown mark is a single record per view, so only index 0 is
// valid.
MJTileRecord* CMJSceneBase::GetTileRecord(int kind, int view, int index) {
  if (index < 0) return nullptr;
  if (kind == kAreaWall) return index < kWallRecords ? &m_wall[index] : nullptr;
  if (!IsViewPos(view)) return nullptr;
  switch (kind) {
    case kAreaHandStanding:
    case kAreaHandLaid: return index < kHandRecords ? &m_hands[view][index] : nullptr;
    case kAreaFlowers: return index < kFlowerRecords ? &m_flowers[view][index] : nullptr;
    case kAreaDiscards: return index < kDiscardRecords ? &m_discards[view][index] : nullptr;
    case kAreaThrownMark: return index == 0 ? &m_thrown[view] : nullptr;
    default: return nullptr;
  }
}

void CMJSceneBase::SetScreenSize(int32_t width, int32_t height) {
  m_nScreenWidth = width;
  m_nScreenHeight = height;
  // The flag comes from the app through IsSmallScreen, not from the width and height just stored.
  m_metrics.SetSmallScreen(IsSmallScreen());
}

int CMJSceneBase::NormalDirection(int view) const { return (view + 2) % kSeatViews; }

int32_t CMJSceneBase::InfoWord(std::span<const uint8_t> record, size_t at) const {
  // Past what is stored reads as an empty entry.
  if (at > record.size() || record.size() - at < 4) return kMJNoTile;
  return int32_t(LoadLe32(record, at));
}

// Checks the chair before mapping it and the view after, so a result other than kMJNoSeat can
// index the per-view arrays.
int CMJSceneBase::CheckedViewOfChair(int chair) {
  if (chair < 0 || chair >= kMJChairCount) return kMJNoSeat;
  const int view = ChairToViewPos(chair);
  return IsViewPos(view) ? view : kMJNoSeat;
}

// With the base sizes on a 1024 by 768 screen and the large-screen lift of 30, left is 512 - 106 =
// 406 and top is 384 - 60 - 30 = 294, giving 406, 294, 618, 414.
RECT CMJSceneBase::GetSeatLabelRect() {
  RECT r;
  r.left = m_nScreenWidth / 2 - GetSeatLabelWidth() / 2;
  r.top = m_nScreenHeight / 2 - GetSeatLabelHeight() / 2 - GetLabelLift();
  r.right = r.left + GetSeatLabelWidth();
  r.bottom = r.top + GetSeatLabelHeight();
  return r;
}

// Two dice side by side, centred on the label, so they move with its lift. For a label at 406, 294
// of 212 by 120, this gives 406, 305, 618, 404; the 49 is half the die height, rounded down.
RECT CMJSceneBase::GetDiceRect() {
  constexpr int kDieWidth = 106, kDieHeight = 99;
  const RECT c = GetSeatLabelRect();
  RECT r;
  r.left = c.left + GetSeatLabelWidth() / 2 - kDieWidth;
  r.top = c.top + GetSeatLabelHeight() / 2 - 49;
  r.right = r.left + 2 * kDieWidth;
  r.bottom = r.top + kDieHeight;
  return r;
}

namespace {
// Answers 1 when the library's claim result has the bit.
int ClaimTest(int32_t result, int32_t bit) { return (result & bit) != 0; }
}  // namespace

// Only bit 1 of the library's result counts here; the kong and chow tests below look at bits 2 and
// 4 in the same way. A result of 6 therefore answers 0.
int CMJSceneBase::CanPengOnDiscard(const MJTileList& hand, int32_t tile, MJTileList& out) {
  CMJGameInfo* info = GetGameInfo();
  return ClaimTest(MJ_CanPengCards(hand, kTileListSize, tile, info->GetWildTile1(), info->GetWildTile2(),
                                   GetRuleFlags(), out),
                   1);
}

int CMJSceneBase::CanGangOnDiscard(const MJTileList& hand, int32_t tile, MJTileList& out) {
  CMJGameInfo* info = GetGameInfo();
  return ClaimTest(MJ_CanMnGangCards(hand, kTileListSize, tile, info->GetWildTile1(), info->GetWildTile2(),
                                     GetRuleFlags(), out),
                   2);
}

int CMJSceneBase::CanChiOnDiscard(const MJTileList& hand, int32_t tile, MJTileList& out) {
  CMJGameInfo* info = GetGameInfo();
  return ClaimTest(MJ_CanChiCards(hand, kTileListSize, tile, info->GetWildTile1(), info->GetWildTile2(),
                                  GetRuleFlags(), out),
                   4);
}
