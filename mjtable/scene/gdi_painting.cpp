// The GDI table's painters: every area of the table drawn from the skin's
// pictures into the view's back buffer, and the partial repaints that show
// one area after a change.
#include <algorithm>
#include <cstdio>

#include "framework/draw_utils.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/gdi_scene.h"
#include "mjtable/seat_painter.h"

namespace {
bool IsSideView(int view) { return view == kMJViewLeft || view == kMJViewRight; }

// Cell sizes depend on orientation alone: left and right share one size, top and own the other.
int CellWidth(int direction) {
  return IsSideView(direction) ? CMJGdiScene::kSideCellWidth : CMJGdiScene::kFlatCellWidth;
}
int CellHeight(int direction) {
  return IsSideView(direction) ? CMJGdiScene::kSideCellHeight : CMJGdiScene::kFlatCellHeight;
}
// The order the wall's sides are painted in, so that nearer stacks lie over
// farther ones.
constexpr int kWallSideOrder[] = {kMJViewTop, kMJViewRight, kMJViewOwn, kMJViewLeft};
}  // namespace

// Answers {0, 0} for a strip number out of range, a picture that is not loaded or a failed query,
// so callers can test the width instead of handling errors.
SIZE CMJGdiScene::PictureSize(int strip) const {
  BITMAP info{};
  if (strip < 0 || strip >= kStripCount || !m_strips[size_t(strip)].GetSafeHandle() ||
      !m_strips[size_t(strip)].GetBitmap(&info))
    return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

// Copies one cell from a strip of equal cells laid side by side, cell `index` starting at index *
// cell_w. Pixels of colour `key` are left transparent. A strip or index below zero draws nothing,
// which lets callers pass -1 for no picture.
void CMJGdiScene::DrawCell(HDC dc, int strip, int index, int cell_w, int cell_h, int x, int y, COLORREF key) {
  if (strip < 0 || strip >= kStripCount || index < 0) return;
  const CBitmap& bitmap = m_strips[size_t(strip)];
  if (!bitmap.GetSafeHandle()) return;
  // A cell past the picture's end is not drawn.
  const SIZE size = PictureSize(strip);
  // For example, a strip 324 wide with cells of 36 holds indexes 0 to 8: index 8 ends at 324 and
  // is drawn, index 9 would end at 360 and is skipped.
  if ((index + 1) * cell_w > size.cx || cell_h > size.cy) return;
  HDC source = ::CreateCompatibleDC(dc);
  if (!source) return;
  // The previous object is kept so that the strip can be selected out before the context is
  // deleted; GDI lets a bitmap be selected into one context at a time, and the next draw needs it
  // again.
  HGDIOBJ old = ::SelectObject(source, bitmap.GetSafeHandle());
  DrawTransparentBitmap(dc, x, y, cell_w, cell_h, source, index * cell_w, 0, key);
  ::SelectObject(source, old);
  ::DeleteDC(source);
}

// Treats the whole picture as a single cell, for pictures that are not strips; a missing one has
// width 0 and is skipped.
void CMJGdiScene::DrawPicture(HDC dc, int strip, int x, int y) {
  const SIZE size = PictureSize(strip);
  if (size.cx > 0) DrawCell(dc, strip, 0, int(size.cx), int(size.cy), x, y);
}

// Paints back to front, later calls covering earlier ones.
void CMJGdiScene::RepaintTable(HDC dc) {
  DrawWall(dc);
  for (int view = 0; view < kSeatViews; ++view) {
    DrawDiscards(dc, view);
    DrawFlowers(dc, view);
    DrawHands(dc, view);
  }
  // A second pass, so that a thrown mark is not covered by the hand or discards of a view painted
  // after its own.
  for (int view = 0; view < kSeatViews; ++view) DrawThrownMark(dc, view);
  DrawSeatLabels(dc);
  DrawClockFace(dc);
  if (m_bIndicatorLarge) DrawIndicatorLarge(dc);
}

// --- Wall ---

void CMJGdiScene::DrawWallTile(HDC dc, const MJTileRecord& t, const RECT& side) {
  if (!t.bVisible) return;
  // The tile's own view picks the orientation, while `side` supplies the origin to which nX and nY
  // are added.
  const bool upright = IsSideView(t.nView);
  const int w = upright ? kWallSideCellWidth : kWallRowCellWidth;
  const int h = upright ? kWallSideCellHeight : kWallRowCellHeight;
  const int x = int(side.left) + t.nX, y = int(side.top) + t.nY;
  if (t.nFace == kFaceUp)
    DrawCell(dc, upright ? kSmall0 : kSmall1, GetTileImageIndex(t.nCode), w, h, x, y);
  else
    DrawCell(dc, upright ? kSmallBack0 : kSmallBack1, 0, w, h, x, y);
}

void CMJGdiScene::DrawWall(HDC dc) {
  // The clamp keeps p + 1 below kWallRecords, whatever tile count the game reports.
  const int tiles = std::clamp(GetTileCount(), 0, kWallRecords);
  for (int view : kWallSideOrder) {
    const RECT side = GetWallSideRect(view);
    const int first = GetSideFirstIndex(view), stacks = GetSideStackCount(view);
    for (int k = 0; k < stacks; ++k) {
      // The left side from its last stack to its first.
      const int j = view == kMJViewLeft ? stacks - 1 - k : k;
      // A stack takes two consecutive records. With first 34, stack 3 is records 40 and 41; a
      // stack that does not fit wholly inside the wall is skipped.
      const int p = first + 2 * j;
      if (p < 0 || p + 1 >= tiles) continue;
      // The second record goes first, so that the first one lies over it where they overlap.
      DrawWallTile(dc, *GetTileRecord(kAreaWall, 0, p + 1), side);
      DrawWallTile(dc, *GetTileRecord(kAreaWall, 0, p), side);
    }
  }
}

void CMJGdiScene::DrawIndicatorLarge(HDC dc) {
  CMJGameInfo* info = GetGameInfo();
  const RECT r = GetIndicatorLargeRect();
  // A rectangle of zero width means there is no place to show the tile.
  if (!info || r.right == r.left) return;
  DrawCell(dc, kLarge1, GetTileImageIndex(info->GetIndicatorTile()), kOwnTileWidth, kOwnTileHeight, int(r.left),
           int(r.top));
}

// --- Discards, flowers, thrown marks ---

void CMJGdiScene::DrawDiscards(HDC dc, int view) {
  if (!IsViewPos(view)) return;
  const RECT area = GetDiscardAreaRect(view);
  for (int i = 0; i < kDiscardRecords; ++i) {
    const MJTileRecord* d = GetTileRecord(kAreaDiscards, view, i);
    // A hidden record is skipped rather than ending the loop, since RefreshTurnSeat hides a
    // discard while its tile is shown as the thrown mark.
    if (!d || !d->bVisible) continue;
    // The four kMiddle strips must stay consecutive and in view order, because the view number is
    // added to the first.
    DrawCell(dc, kMiddle0 + view, GetTileImageIndex(d->nCode), CellWidth(view), CellHeight(view),
             int(area.left) + d->nX, int(area.top) + d->nY);
  }
}

// Works like DrawDiscards, with the flower records and their area, and shares the same strips.
void CMJGdiScene::DrawFlowers(HDC dc, int view) {
  if (!IsViewPos(view)) return;
  const RECT area = GetFlowerAreaRect(view);
  for (int i = 0; i < kFlowerRecords; ++i) {
    const MJTileRecord* f = GetTileRecord(kAreaFlowers, view, i);
    if (!f || !f->bVisible) continue;
    DrawCell(dc, kMiddle0 + view, GetTileImageIndex(f->nCode), CellWidth(view), CellHeight(view),
             int(area.left) + f->nX, int(area.top) + f->nY);
  }
}

void CMJGdiScene::DrawThrownMark(HDC dc, int view) {
  const MJTileRecord* mark = GetTileRecord(kAreaThrownMark, view, 0);
  if (!mark || !mark->bVisible) return;
  const RECT r = GetThrownMarkRect(view);
  const int x = int(r.left) + mark->nX, y = int(r.top) + mark->nY;
  // A winning mark shows the kHu picture in place of a tile, so nCode is not used for it.
  if (mark->bWinMark)
    DrawCell(dc, kHu, 0, kOwnTileWidth, kOwnTileHeight, x, y);
  else
    DrawCell(dc, kLarge1, GetTileImageIndex(mark->nCode), kOwnTileWidth, kOwnTileHeight, x, y);
}

// --- Hands ---

void CMJGdiScene::DrawTileFace(HDC dc, const MJTileRecord& r, int strip_view, int x, int y) {
  // A view out of range falls back to the own view's strip, which keeps the strip number valid.
  const int v = IsViewPos(strip_view) ? strip_view : kMJViewOwn;
  // An unknown code is drawn as a back even when the record is face up, so it is not turned into
  // an image index.
  if (r.nFace == kFaceDown || r.nCode == kMJUnknownTile) {
    DrawCell(dc, IsSideView(v) ? kBack0 : kBack1, 0, CellWidth(v), CellHeight(v), x, y);
    return;
  }
  DrawCell(dc, kMiddle0 + v, GetTileImageIndex(r.nCode), CellWidth(v), CellHeight(v), x, y);
}

// With four views, direction 1 gives strip 3 and direction 3 gives strip 1; an invalid direction
// gives the own view's strip.
int CMJGdiScene::LaidStripView(const MJTileRecord& r) {
  // The strips show a tile's top toward the view across from the one named.
  return IsViewPos(r.nDirection) ? (r.nDirection + 2) % kSeatViews : kMJViewOwn;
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
    // This loop covers the full record array, not just the hand's capacity, and runs from high to
    // low so that lower indexes lie on top.
    const MJTileRecord* r = GetTileRecord(kAreaHandLaid, kMJViewOwn, i);
    if (!r || !r->bVisible || r->bStanding) continue;
    DrawTileFace(dc, *r, LaidStripView(*r), int(area.left) + r->nX, int(area.top) + r->nY);
  }
  // The tile being dragged is left out of the row and painted last, so it passes over its
  // neighbours.
  const int moving = m_gdiDrag.bMoving ? m_gdiDrag.nIndex : -1;
  for (int i = 0; i < cap; ++i) {
    const MJTileRecord* r = GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (!r || !r->bVisible || !r->bStanding || i == moving) continue;
    DrawOwnTile(dc, *r, int(area.left) + r->nX, int(area.top) + r->nY);
  }
  // Relies on GetTileRecord answering null for -1, the index when nothing is being moved.
  if (const MJTileRecord* r = GetTileRecord(kAreaHandStanding, kMJViewOwn, moving))
    DrawOwnTile(dc, *r, int(area.left) + r->nX, int(area.top) + r->nY);
}

void CMJGdiScene::DrawOwnTile(HDC dc, const MJTileRecord& r, int x, int y) {
  // The lift is applied while painting and nY stays unchanged, so lowering a tile needs no layout.
  // UpdateHand widens its area by the same kRaise.
  if (r.bSelected) y -= kRaise;
  if (r.nCode == kMJUnknownTile) {
    DrawCell(dc, kBack1, 0, kFlatCellWidth, kFlatCellHeight, x, y);
    return;
  }
  DrawCell(dc, r.bSelected ? kLarge2 : kLarge1, GetTileImageIndex(r.nCode), kOwnTileWidth, kOwnTileHeight, x, y);
  // Painted after the face, because the joker mark is an overlay of the same size.
  if (IsJokerTile(r.nCode)) DrawCell(dc, kJoker, 0, kOwnTileWidth, kOwnTileHeight, x, y);
}

void CMJGdiScene::DrawOtherHand(HDC dc, int view, const RECT& area) {
  for (int i = 0; i < kHandRecords; ++i) {
    const MJTileRecord* r = GetTileRecord(kAreaHandStanding, view, i);
    if (!r || !r->bVisible) continue;
    const int x = int(area.left) + r->nX, y = int(area.top) + r->nY;
    // A standing tile that is not face up needs no code, just the view's one side picture.
    // Standing tiles shown face up use the view's own strip, laid ones the strip for their
    // direction.
    if (r->bStanding && r->nFace != kFaceUp)
      DrawPicture(dc, kSide0 + view, x, y);
    else
      DrawTileFace(dc, *r, r->bStanding ? view : LaidStripView(*r), x, y);
  }
}

// --- Clock, labels, dice ---

void CMJGdiScene::DrawClockFace(HDC dc) {
  const MJClockState& clock = Clock();
  if (!clock.bVisible) return;
  const RECT r = GetClockRect();
  const int x = int(r.left), y = int(r.top);
  // The dial comes first, then the hand and digits over it; their offsets are relative to the
  // clock's corner.
  DrawCell(dc, kClock, 0, kClockSize, kClockSize, x, y, kClockKey);
  DrawCell(dc, kClockHand, clock.nHandPos, kClockHandCell, kClockHandCell, x + clock.nHandX, y + clock.nHandY,
           kClockKey);
  if (!clock.bShowDigits) return;
  // Two digit cells are available, so 120 shows as 99 and a negative value as 00; 7 shows as 07.
  const int seconds = std::clamp(int(clock.nSeconds), 0, 99);
  DrawCell(dc, kClockDigit, seconds / 10, kDigitWidth, kDigitHeight, x + clock.nDigitX, y + clock.nDigitY,
           kClockKey);
  DrawCell(dc, kClockDigit, seconds % 10, kDigitWidth, kDigitHeight, x + clock.nDigitX + kDigitWidth,
           y + clock.nDigitY, kClockKey);
}

void CMJGdiScene::DrawSeatLabels(HDC dc) {
  CMJGameInfo* info = GetGameInfo();
  CMJGameApp* app = GetApp();
  // The labels stay blank between hands and while the dice roll.
  if (!info || !app || !info->IsHandRunning() || m_bDiceRolling) return;
  const RECT r = GetLabelAreaRect();
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kLabelColour);
  // The device context belongs to the caller, so its font is put back at the end.
  HGDIOBJ old = ::SelectObject(dc, m_labelFont);
  CString dealer;
  dealer.Format("庄:%s", app->GetPlayerNameByChair(info->GetDealerChair()).GetString());
  const int y = int(r.top) + int(r.bottom - r.top) / 3;
  ::TextOut(dc, int(r.left), y, dealer.GetString(), dealer.GetLength());
  CString stake;
  // The score unit decides both the amount and its suffix: silver when it is nonzero, points
  // otherwise.
  if (info->GetScoreUnit())
    stake.Format("%s:%d 两", info->GetPlayerText().GetString(), info->GetSilverStake());
  else
    stake.Format("%s:%d 分", info->GetPlayerText().GetString(), info->GetPointStake());
  ::TextOut(dc, int(r.left), y + kLabelLineStep, stake.GetString(), stake.GetLength());
  ::SelectObject(dc, old);
}

void CMJGdiScene::DrawDice(int die1, int die2, int frame) {
  if (!m_pSurface) return;
  const RECT r = GetDiceRect();
  // Six strips per column, one for each face: a 4 on the second die is kDice1 + 6 + 3. A value
  // outside 1 to 6 gives -1, and DrawCell then paints nothing.
  auto strip = [](int die, int column) { return die >= 1 && die <= 6 ? kDice1 + 6 * column + die - 1 : -1; };
  m_pSurface->PaintOver(r, [&](HDC dc) {
    DrawCell(dc, strip(die1, 0), frame, kDieWidth, kDieHeight, int(r.left), int(r.top));
    DrawCell(dc, strip(die2, 1), frame, kDieWidth, kDieHeight, int(r.left) + kDieWidth, int(r.top));
  });
}

// --- Partial repaints ---

void CMJGdiScene::UpdateHand(int view) {
  if (!m_pSurface || !IsViewPos(view)) return;
  RECT r = GetHandAreaRect(view);
  if (view == kMJViewOwn) r.top -= kRaise;  // a raised tile reaches above the area
  m_pSurface->RepaintArea(r);
}

void CMJGdiScene::UpdateDiscards(int view) {
  if (m_pSurface && IsViewPos(view)) m_pSurface->RepaintArea(GetDiscardAreaRect(view));
}

void CMJGdiScene::UpdateFlowers(int view) {
  if (m_pSurface && IsViewPos(view)) m_pSurface->RepaintArea(GetFlowerAreaRect(view));
}

void CMJGdiScene::UpdateThrownMark(int view) {
  if (m_pSurface && IsViewPos(view)) m_pSurface->RepaintArea(GetThrownMarkRect(view));
}

// The wall is repainted as separate side rectangles, which leaves the middle of the table alone.
void CMJGdiScene::UpdateWall() {
  if (!m_pSurface) return;
  for (int view = 0; view < kSeatViews; ++view) m_pSurface->RepaintArea(GetWallSideRect(view));
}

void CMJGdiScene::UpdateSeatLabels() {
  if (m_pSurface) m_pSurface->RepaintArea(GetLabelAreaRect());
}

// The name box is laid out by the seat painter, so its rectangle is asked for there.
void CMJGdiScene::UpdatePlayerTexts(int view) {
  CMJGameApp* app = GetApp();
  CMJSeatPainter* painter = app ? app->GetPlayerTable() : nullptr;
  if (!m_pSurface || !painter || !IsViewPos(view)) return;
  RECT box{};
  painter->GetSeatNameRect(view, box);
  m_pSurface->RepaintArea(box);
}

// Paints nothing itself: it requests a repaint of the clock's rectangle, and DrawClockFace does
// the drawing.
void CMJGdiScene::DrawClock() {
  if (m_pSurface) m_pSurface->RepaintArea(GetClockRect());
}

void CMJGdiScene::RedrawPart(int area) {
  if (area != kRedrawAll) {
    CMJScene::RedrawPart(area);
    return;
  }
  // One repaint of the whole view does what the areas' would.
  if (m_pSurface) m_pSurface->RepaintArea(RECT{0, 0, ScreenWidth(), ScreenHeight()});
}

// Shows the current player's last discard as the thrown mark again. Without a valid view, a
// discard record or a mark record it changes nothing.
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
  mark->nFace = kFaceUp;
  // Hidden so that the same tile does not appear twice; both areas are then repainted.
  discard->bVisible = 0;
  UpdateDiscards(view);
  UpdateThrownMark(view);
}
