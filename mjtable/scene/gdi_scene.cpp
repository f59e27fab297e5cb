#include "mjtable/scene/gdi_scene.h"

#include <algorithm>
#include <iterator>

#include "framework/draw_utils.h"
#include "framework/skin_library.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/tile_codes.h"

namespace {
constexpr const char* kStripNames[CMJGdiScene::kStripCount] = {
    "MJ_MIDDLE0", "MJ_MIDDLE1", "MJ_MIDDLE2", "MJ_MIDDLE3", "MJ_LARGE1", "MJ_LARGE2", "MJ_BACK0",
    "MJ_BACK1",   "MJ_SIDE0",   "MJ_SIDE1",   "MJ_SIDE2",   "MJ_JOKER",  "MJ_HU"};

bool IsSideView(int view) { return view == kMJViewLeft || view == kMJViewRight; }

int CellWidth(int direction) {
  return IsSideView(direction) ? CMJGdiScene::kSideCellWidth : CMJGdiScene::kFlatCellWidth;
}
int CellHeight(int direction) {
  return IsSideView(direction) ? CMJGdiScene::kSideCellHeight : CMJGdiScene::kFlatCellHeight;
}
}  // namespace

const char* CMJGdiScene::StripName(int strip) {
  return strip >= 0 && strip < kStripCount ? kStripNames[strip] : "";
}

CMJGdiScene::CMJGdiScene() {
  Metrics().nOwnWidth = kOwnTileWidth;
  Metrics().nOwnHeight = kOwnTileHeight;
  LOGFONT label{};
  label.lfHeight = -16;
  label.lfWeight = 700;
  label.lfCharSet = GB2312_CHARSET;
  constexpr char kFace[] = "楷体_GB2312";
  static_assert(sizeof kFace <= LF_FACESIZE);
  std::copy(std::begin(kFace), std::end(kFace), label.lfFaceName);
  m_labelFont.CreateFontIndirect(&label);
}

void CMJGdiScene::SetViewSize(int width, int height) {
  SetScreenSize(width, height);
  Metrics().nOwnWidth = kOwnTileWidth;
  Metrics().nOwnHeight = kOwnTileHeight;
}

HBITMAP CMJGdiScene::LoadSkinBitmap(const char* name) { return CSkinLibrary::Instance().GetBitmapRes(name); }

void CMJGdiScene::ApplySkin() {
  for (int strip = 0; strip < kStripCount; ++strip) {
    m_strips[size_t(strip)].DeleteObject();
    if (HBITMAP bitmap = LoadSkinBitmap(kStripNames[strip])) m_strips[size_t(strip)].Attach(bitmap);
  }
}

void CMJGdiScene::RestoreFromInfo() {
  RefillHandsFromInfo(0);
  RebuildMeldsFromInfo();
  RebuildDiscardsFromInfo();
}

int CMJGdiScene::IsWatching() { return GetApp() && GetApp()->IsWatching(); }

// --- Geometry ---

int CMJGdiScene::GetHandAreaLength(int view) {
  return view == kMJViewOwn ? kOwnTileWidth * GetHandSize() + 12 : 26 * GetHandSize() + 62;
}

int CMJGdiScene::GetHandAreaDepth(int view) { return view == kMJViewOwn ? 70 : 49; }

RECT CMJGdiScene::GetHandAreaRect(int view) {
  RECT r{};
  if (!IsViewPos(view)) return r;
  const int w = ScreenWidth(), h = ScreenHeight();
  const int len = GetHandAreaLength(view), depth = GetHandAreaDepth(view);
  const int s = IsSmallScreen() ? 16 : 0;
  switch (view) {
    case kMJViewLeft:
    case kMJViewRight:
      r.left = view == kMJViewLeft ? 10 : w - 10 - depth;
      r.right = r.left + depth;
      r.top = h / 2 - len / 2 - s - GetLabelLift();
      r.bottom = r.top + len;
      break;
    case kMJViewTop:
      r.left = w / 2 - len / 2;
      r.right = r.left + len;
      r.top = 4;
      r.bottom = depth + 4;
      break;
    default:
      r.left = w / 2 - len / 2;
      r.right = r.left + len;
      r.bottom = h - 4;
      r.top = r.bottom - depth;
      break;
  }
  return r;
}

// --- Painting ---

SIZE CMJGdiScene::PictureSize(int strip) const {
  BITMAP info{};
  if (!m_strips[size_t(strip)].GetSafeHandle() || !m_strips[size_t(strip)].GetBitmap(&info)) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

void CMJGdiScene::DrawCell(HDC dc, int strip, int index, int cell_w, int cell_h, int x, int y) {
  const CBitmap& bitmap = m_strips[size_t(strip)];
  if (!bitmap.GetSafeHandle() || index < 0) return;
  // A cell past the strip's end is not drawn.
  if ((index + 1) * cell_w > PictureSize(strip).cx) return;
  HDC source = ::CreateCompatibleDC(dc);
  if (!source) return;
  HGDIOBJ old = ::SelectObject(source, bitmap.GetSafeHandle());
  DrawTransparentBitmap(dc, x, y, cell_w, cell_h, source, index * cell_w, 0, kTileKey);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

void CMJGdiScene::DrawPicture(HDC dc, int strip, int x, int y) {
  const SIZE size = PictureSize(strip);
  if (size.cx > 0) DrawCell(dc, strip, 0, int(size.cx), int(size.cy), x, y);
}

void CMJGdiScene::RepaintTable(HDC dc) {
  DrawWall(dc);
  for (int view = 0; view < kSeatViews; ++view) {
    DrawDiscards(dc, view);
    DrawHands(dc, view);
    DrawThrownMark(dc, view);
  }
  DrawSeatLabels(dc);
  if (m_bIndicatorLarge) DrawIndicatorLarge(dc);
}

RECT CMJGdiScene::GetLabelAreaRect() {
  const RECT c = GetClockRect();
  const RECT l = GetSeatLabelRect();
  return RECT{c.right + (c.left - l.left), l.top, l.right, l.bottom};
}

void CMJGdiScene::DrawSeatLabels(HDC dc) {
  CMJGameInfo* info = GetGameInfo();
  CMJGameApp* app = GetApp();
  if (!info || !app || !info->IsHandRunning()) return;
  const RECT r = GetLabelAreaRect();
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kLabelColour);
  HGDIOBJ old = ::SelectObject(dc, m_labelFont);
  CString dealer;
  dealer.Format("庄:%s", app->GetPlayerNameByChair(info->GetDealerChair()).GetString());
  const int y = int(r.top) + int(r.bottom - r.top) / 3;
  ::TextOut(dc, int(r.left), y, dealer.GetString(), dealer.GetLength());
  CString stake;
  if (info->GetScoreUnit())
    stake.Format("%s:%d 两", info->GetPlayerText().GetString(), info->GetSilverStake());
  else
    stake.Format("%s:%d 分", info->GetPlayerText().GetString(), info->GetPointStake());
  ::TextOut(dc, int(r.left), y + kLabelLineStep, stake.GetString(), stake.GetLength());
  ::SelectObject(dc, old);
}

void CMJGdiScene::UpdateSeatLabels() {
  if (m_pSurface) m_pSurface->RepaintArea(GetLabelAreaRect());
}

void CMJGdiScene::DrawWall(HDC dc) {
  const int count = std::clamp(GetTileCount(), 0, kWallRecords);
  for (int p = 0; p < count; ++p) {
    const MJTileRecord* t = GetTileRecord(kAreaWall, 0, p);
    if (!t || !t->bVisible) continue;
    const RECT r = GetWallTileRect(p);
    const int w = int(r.right - r.left), h = int(r.bottom - r.top);
    if (w <= 0 || h <= 0) continue;
    // Wall stacks are the backs drawn small; a face-up tile shows its face.
    const bool side = IsSideView(t->nView);
    const int strip = t->nFace == kFaceUp ? (side ? kMiddle0 : kMiddle1) : (side ? kBack0 : kBack1);
    const CBitmap& bitmap = m_strips[size_t(strip)];
    if (!bitmap.GetSafeHandle()) continue;
    const int cell_w = t->nFace == kFaceUp ? CellWidth(t->nView) : int(PictureSize(strip).cx);
    const int cell_h = t->nFace == kFaceUp ? CellHeight(t->nView) : int(PictureSize(strip).cy);
    const int cell = t->nFace == kFaceUp ? GetTileImageIndex(t->nCode) : 0;
    if ((cell + 1) * cell_w > PictureSize(strip).cx) continue;
    HDC source = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(source, bitmap.GetSafeHandle());
    ::StretchBlt(dc, int(r.left), int(r.top), w, h, source, cell * cell_w, 0, cell_w, cell_h, SRCCOPY);
    ::SelectObject(source, old);
    ::DeleteDC(source);
  }
}

void CMJGdiScene::DrawDiscards(HDC dc, int view) {
  if (!IsViewPos(view)) return;
  const RECT area = GetDiscardAreaRect(view);
  for (int i = 0; i < kDiscardRecords; ++i) {
    const MJTileRecord* d = GetTileRecord(kAreaDiscards, view, i);
    if (!d || !d->bVisible) continue;
    DrawCell(dc, kMiddle0 + view, GetTileImageIndex(d->nCode), CellWidth(view), CellHeight(view),
             int(area.left) + d->nX, int(area.top) + d->nY);
  }
}

void CMJGdiScene::DrawThrownMark(HDC dc, int view) {
  const MJTileRecord* mark = GetTileRecord(kAreaThrownMark, view, 0);
  if (!mark || !mark->bVisible) return;
  const RECT r = GetThrownMarkRect(view);
  const int x = int(r.left) + mark->nX, y = int(r.top) + mark->nY;
  if (mark->bWinMark)
    DrawPicture(dc, kHu, x, y);
  else
    DrawCell(dc, kLarge1, GetTileImageIndex(mark->nCode), kOwnTileWidth, kOwnTileHeight, x, y);
}

void CMJGdiScene::DrawTileFace(HDC dc, const MJTileRecord& r, int direction, int x, int y) {
  const int d = IsViewPos(direction) ? direction : kMJViewOwn;
  if (r.nFace == kFaceDown || r.nCode == kMJUnknownTile) {
    DrawCell(dc, IsSideView(d) ? kBack0 : kBack1, 0, CellWidth(d), CellHeight(d), x, y);
    return;
  }
  DrawCell(dc, kMiddle0 + d, GetTileImageIndex(r.nCode), CellWidth(d), CellHeight(d), x, y);
}

void CMJGdiScene::DrawHands(HDC dc, int view) {
  if (!IsViewPos(view)) return;
  const RECT area = GetHandAreaRect(view);
  if (view == kMJViewOwn)
    DrawOwnHand(dc, area);
  else
    DrawOtherHand(dc, view, area);
}

void CMJGdiScene::DrawOwnHand(HDC dc, const RECT& area) {
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  // Laid tiles first (melds), then the standing row.
  for (int i = kHandRecords - 1; i >= 0; --i) {
    const MJTileRecord* r = GetTileRecord(kAreaHandLaid, kMJViewOwn, i);
    if (!r || !r->bVisible || r->bStanding) continue;
    DrawTileFace(dc, *r, r->nDirection, int(area.left) + r->nX, int(area.top) + r->nY);
  }
  const int moving = m_gdiDrag.bMoving ? m_gdiDrag.nIndex : -1;
  for (int i = 0; i < cap; ++i) {
    const MJTileRecord* r = GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (!r || !r->bVisible || !r->bStanding || i == moving) continue;
    DrawOwnTile(dc, *r, int(area.left) + r->nX, int(area.top) + r->nY);
  }
  if (const MJTileRecord* r = GetTileRecord(kAreaHandStanding, kMJViewOwn, moving))
    DrawOwnTile(dc, *r, int(area.left) + r->nX, int(area.top) + r->nY);
}

void CMJGdiScene::DrawOwnTile(HDC dc, const MJTileRecord& r, int x, int y) {
  if (r.bSelected) y -= kRaise;
  if (r.nCode == kMJUnknownTile) {
    DrawCell(dc, kBack1, 0, kFlatCellWidth, kFlatCellHeight, x, y);
    return;
  }
  DrawCell(dc, r.bSelected ? kLarge2 : kLarge1, GetTileImageIndex(r.nCode), kOwnTileWidth, kOwnTileHeight, x, y);
  if (IsJokerTile(r.nCode)) DrawPicture(dc, kJoker, x, y);
}

void CMJGdiScene::DrawOtherHand(HDC dc, int view, const RECT& area) {
  for (int i = 0; i < kHandRecords; ++i) {
    const MJTileRecord* r = GetTileRecord(kAreaHandStanding, view, i);
    if (!r || !r->bVisible) continue;
    const int x = int(area.left) + r->nX, y = int(area.top) + r->nY;
    if (r->bStanding && r->nFace != kFaceUp)
      DrawPicture(dc, kSide0 + view, x, y);
    else
      DrawTileFace(dc, *r, r->bStanding ? view : r->nDirection, x, y);
  }
}

void CMJGdiScene::DrawIndicatorLarge(HDC dc) {
  CMJGameInfo* info = GetGameInfo();
  const RECT r = GetIndicatorLargeRect();
  if (!info || r.right == r.left) return;
  const int p = info->GetIndicatorPosition();
  const MJTileRecord* t = GetTileRecord(kAreaWall, 0, p);
  if (!t) return;
  DrawCell(dc, kLarge1, GetTileImageIndex(t->nCode), kOwnTileWidth, kOwnTileHeight, int(r.left), int(r.top));
}

void CMJGdiScene::UpdateHand(int view) {
  if (!m_pSurface || !IsViewPos(view)) return;
  RECT r = GetHandAreaRect(view);
  if (view == kMJViewOwn) r.top -= kRaise;  // a raised tile reaches above the area
  m_pSurface->RepaintArea(r);
}

void CMJGdiScene::UpdateDiscards(int view) {
  if (m_pSurface && IsViewPos(view)) m_pSurface->RepaintArea(GetDiscardAreaRect(view));
}

void CMJGdiScene::UpdateThrownMark(int view) {
  if (m_pSurface && IsViewPos(view)) m_pSurface->RepaintArea(GetThrownMarkRect(view));
}

void CMJGdiScene::RefreshTurnSeat() {
  CMJGameInfo* info = GetGameInfo();
  const int view = info ? CheckedViewOfChair(info->GetCurrentChair()) : kMJNoSeat;
  if (!IsViewPos(view)) return;
  const int last = GetLastDiscardIndex(view);
  MJTileRecord* discard = GetTileRecord(kAreaDiscards, view, last);
  MJTileRecord* mark = GetTileRecord(kAreaThrownMark, view, 0);
  if (!discard || !mark) return;
  mark->bVisible = 1;
  mark->nCode = discard->nCode;
  discard->bVisible = 0;
  UpdateDiscards(view);
  UpdateThrownMark(view);
}

// --- Own-hand mouse input ---

int CMJGdiScene::HitOwnTile(int x, int y) {
  const RECT area = GetHandAreaRect(kMJViewOwn);
  if (y < area.top - kRaise || y >= area.top + GetHandAreaDepth(kMJViewOwn)) return -1;
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  for (int i = 0; i < cap; ++i) {
    const MJTileRecord* r = GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (!r || !r->bVisible || !r->bStanding) continue;
    const int left = int(area.left) + r->nX;
    if (x >= left && x < left + kOwnTileWidth) return i;
  }
  return -1;
}

int CMJGdiScene::GetRaisedTile(int view) {
  for (int i = 0; i < kHandRecords; ++i) {
    const MJTileRecord* r = GetTileRecord(kAreaHandStanding, view, i);
    if (r && r->bVisible && r->bSelected) return i;
  }
  return -1;
}

void CMJGdiScene::RaiseTile(int view, int index) {
  for (int i = 0; i < kHandRecords; ++i)
    if (MJTileRecord* r = GetTileRecord(kAreaHandStanding, view, i)) r->bSelected = i == index;
}

void CMJGdiScene::LowerRaisedTile() {
  if (GetRaisedTile(kMJViewOwn) < 0) return;
  RaiseTile(kMJViewOwn, -1);
  UpdateHand(kMJViewOwn);
  PlayAppSound(kSoundTileClick, kHoverSoundFlags);
}

int CMJGdiScene::OnHandMouseMove(uint32_t flags, int x, int y) {
  if (IsWatching() || GetOperationState() != 0) return kCursorArrow;
  m_gdiDrag.bDragging = 0;
  const RECT r = GetHandAreaRect(kMJViewOwn);
  const bool inside = x >= r.left && x < r.right && y >= r.top - kRaise && y < r.bottom;
  const bool right_held = (flags & kRightButtonHeld) != 0;
  if (inside && right_held) {
    if (MJTileRecord* t = GetTileRecord(kAreaHandStanding, kMJViewOwn, m_gdiDrag.nIndex)) {
      t->nX = x - m_gdiDrag.nOffset - int(r.left);
      m_gdiDrag.bMoving = 1;
      UpdateHand(kMJViewOwn);
      m_gdiDrag.bDragging = 1;
      if (m_pSurface) m_pSurface->CaptureMouse();
    }
    return kCursorArrow;
  }
  if (inside) {
    const int i = HitOwnTile(x, y);
    if (i < 0) {
      LowerRaisedTile();
      return kCursorArrow;
    }
    if (i == GetRaisedTile(kMJViewOwn)) return kCursorHand;
    if (m_gdiDrag.bJustDropped) {
      m_gdiDrag.bJustDropped = 0;
      return kCursorHand;
    }
    RaiseTile(kMJViewOwn, i);
    UpdateHand(kMJViewOwn);
    PlayAppSound(kSoundTileClick, kHoverSoundFlags);
    return kCursorHand;
  }
  if (right_held) {
    const int last = CountHandRecords(kMJViewOwn);
    if (m_gdiDrag.nIndex < 0 || last < 0) return kCursorArrow;
    const MJTileRecord* tail = GetTileRecord(kAreaHandStanding, kMJViewOwn, last);
    if (x <= r.left + tail->nX) {
      DropAt(last + 1);
    } else if (x < r.right) {
      DropAt(SlotAt(x - m_gdiDrag.nOffset - int(r.left) - 1));
    } else {
      DropAt(0);
    }
    return kCursorArrow;
  }
  LowerRaisedTile();
  return kCursorArrow;
}

int CMJGdiScene::OnHandRightButtonDown(uint32_t, int x, int y) {
  if (IsWatching() || GetOperationState() != 0) return kCursorArrow;
  m_gdiDrag.nIndex = -1;
  const int i = HitOwnTile(x, y);
  if (i < 0 || i != GetRaisedTile(kMJViewOwn)) return kCursorArrow;
  const RECT r = GetHandAreaRect(kMJViewOwn);
  const MJTileRecord* t = GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
  m_gdiDrag.nIndex = i;
  m_gdiDrag.nCode = t->nCode;
  m_gdiDrag.bNewTile = t->bNewTile;
  m_gdiDrag.nOffset = x - int(r.left) - t->nX;
  m_gdiDrag.nStartX = t->nX;
  m_gdiDrag.nStartY = t->nY;
  return kCursorMove;
}

int CMJGdiScene::SlotAt(int at) {
  for (int j = 0; j < std::min(GetHandCapacity(), kHandRecords); ++j) {
    const MJTileRecord* t = GetTileRecord(kAreaHandStanding, kMJViewOwn, j);
    if (!t->bVisible || !t->bStanding) continue;
    // The dragged tile counts at the place it was taken from.
    const int left = j == m_gdiDrag.nIndex ? m_gdiDrag.nStartX : t->nX;
    if (at >= left && at < left + kOwnTileWidth) return j;
  }
  return -1;
}

int CMJGdiScene::OnHandRightButtonUp(uint32_t, int x, int y) {
  if (m_gdiDrag.bDragging) {
    const RECT r = GetHandAreaRect(kMJViewOwn);
    const bool on_row = y >= r.top - kRaise && y < r.bottom;
    DropAt(on_row ? SlotAt(x - m_gdiDrag.nOffset - int(r.left) - 1) : -1);
    m_gdiDrag.bDragging = 0;
    m_gdiDrag.bJustDropped = 1;
  }
  if (m_pSurface) m_pSurface->ReleaseMouse();
  return kCursorArrow;
}

void CMJGdiScene::DropAt(int index) {
  const int grabbed = m_gdiDrag.nIndex;
  MJTileRecord* g = GetTileRecord(kAreaHandStanding, kMJViewOwn, grabbed);
  if (!g) return;
  const int last = CountHandRecords(kMJViewOwn);
  if (index == -1 && last >= 0) {
    const MJTileRecord* tail = GetTileRecord(kAreaHandStanding, kMJViewOwn, last);
    const int right = g->nX + kOwnTileWidth;
    if (right >= 0 && right <= tail->nX + kOwnTileWidth) index = last + 1;
  }
  const MJTileRecord* first = GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
  if (index == 0 && !(first->bStanding && first->bVisible)) index = 1;
  g->bSelected = 0;
  m_gdiDrag.bMoving = 0;
  g->nX = m_gdiDrag.nStartX;
  g->nY = m_gdiDrag.nStartY;
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  if (index > cap) index = cap;
  if (index != -1 && index != grabbed) {
    auto* hand = GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
    // Dropped before the tile at `index`: moving right it takes the place
    // just before it.
    MoveHandTile(hand, grabbed, grabbed < index ? index - 1 : index, m_gdiDrag.nCode, m_gdiDrag.bNewTile);
  }
  UpdateHand(kMJViewOwn);
  PlayAppSound(kSoundTileClick, kHoverSoundFlags);
  m_gdiDrag.bDragging = 0;
  m_gdiDrag.nIndex = -1;
}

void CMJGdiScene::CancelHandCapture() {
  const POINT p = m_pSurface ? m_pSurface->GetCursorInView() : POINT{-1, -1};
  OnHandRightButtonUp(0, int(p.x), int(p.y));
}

void CMJGdiScene::OnHandLeftButtonDown(uint32_t, int x, int y) {
  CMJGameInfo* info = GetGameInfo();
  if (info && info->HasIndicatorTile()) {
    const RECT t = GetIndicatorTileRect();
    if (x >= t.left && x < t.right && y >= t.top && y < t.bottom) {
      if (m_pSurface) m_pSurface->StartViewTimer(kIndicatorTimer, kIndicatorTimerMs);
      m_bIndicatorLarge = 1;
      if (m_pSurface) m_pSurface->RepaintArea(GetIndicatorLargeRect());
      return;
    }
  }
  if (IsWatching()) return;
  if (m_gdiDrag.bDragging) {
    CancelHandCapture();
    return;
  }
  const int i = HitOwnTile(x, y);
  if (i < 0 || ZQ_GetPointTo() != kOwnClockPosition) return;
  MJTileRecord* hand = GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
  const int state = GetOperationState();
  if (state == 3 || state == 2) {
    hand[i].bSelected = !hand[i].bSelected;
    UpdateHand(kMJViewOwn);
    MJTileList chosen;
    ClearTileList(chosen);
    int raised = 0;
    for (int k = 0; k < std::min(GetHandCapacity(), kHandRecords); ++k)
      if (hand[k].bVisible && hand[k].bSelected && raised < kTileListSize) chosen[raised++] = hand[k].nCode;
    if (state == 3 && raised == 2) {
      if (!m_chiOffer.bOtherMayWin) {
        ExecuteChi(chosen);
        return;
      }
      const int claim = info ? info->GetClaimSeconds() : 0;
      const int elapsed = claim + m_chiOffer.nChoiceSeconds - GetClockSeconds();
      if (elapsed > claim) {
        ExecuteChi(chosen);
        return;
      }
      const int left = claim - elapsed;
      SetClockSeconds(std::max(left, 0));
      if (left <= 0) OnClockTimeout();
    } else if (state == 2 && raised == 1) {
      // The first other copy in the hand tells a concealed kong from a tile
      // added to a pong.
      MJTileList copies;
      ClearTileList(copies);
      GetOtherCopies(chosen[0], copies);
      for (int32_t c : copies) {
        const int rec = c == kMJNoTile ? -1 : FindHandRecord(kMJViewOwn, c);
        if (rec < 0) continue;
        if (hand[rec].nMeldKind == kMeldNone)
          ExecuteConcealedGang(chosen[0]);
        else
          ExecuteAddedGang(chosen[0]);
        return;
      }
    }
    return;
  }
  if (state == 0 && HasDrawnTile(kMJViewOwn) && hand[i].bSelected) {
    if (IsFlowerTile(hand[i].nCode))
      ExecuteFlower(i);
    else
      ExecuteThrow(i);
  }
}

void CMJGdiScene::OnTimer(uint32_t id) {
  if (id == kTickTimer) {
    OnClockTick();
    return;
  }
  if (id == kIndicatorTimer && m_bIndicatorLarge) {
    m_bIndicatorLarge = 0;
    if (m_pSurface) m_pSurface->RepaintArea(GetIndicatorLargeRect());
  }
}
