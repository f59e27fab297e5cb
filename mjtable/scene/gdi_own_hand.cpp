// The own hand under the mouse on the GDI table: hovering raises the tile
// under the pointer, the right button drags a raised tile to another place
// in the row, and the left button throws, picks the tiles of a chow or a
// kong, or shows the wild-tile indicator large.
#include <algorithm>

#include "mjtable/scene/gdi_scene.h"

// Returns the index of the standing own tile under a view point, or -1. The band starts kRaise
// above the area so that the part of a raised tile that sticks out still counts. Laid and hidden
// records are skipped, and where two tiles overlap the lower index wins.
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

// Answers the first raised record. While tiles are being picked for a chow several can be raised
// at once, and the later ones are not reported here.
int CMJGdiScene::GetRaisedTile(int view) {
  for (int i = 0; i < kHandRecords; ++i) {
    const MJTileRecord* r = GetTileRecord(kAreaHandStanding, view, i);
    if (r && r->bVisible && r->bSelected) return i;
  }
  return -1;
}

// Raises one tile and lowers the others in the same pass; index -1 matches no record and so lowers
// the whole row. Nothing is repainted, so callers follow it with UpdateHand.
void CMJGdiScene::RaiseTile(int view, int index) {
  for (int i = 0; i < kHandRecords; ++i)
    if (MJTileRecord* r = GetTileRecord(kAreaHandStanding, view, i)) r->bSelected = i == index;
}

void CMJGdiScene::LowerRaisedTile() {
  // Without this return, mouse moves away from the tiles would keep repainting the hand and
  // playing the click.
  if (GetRaisedTile(kMJViewOwn) < 0) return;
  RaiseTile(kMJViewOwn, -1);
  UpdateHand(kMJViewOwn);
  PlayAppSound(kSoundTileClick, kHoverSoundFlags);
}

int CMJGdiScene::OnHandMouseMove(uint32_t flags, int x, int y) {
  // Hover is off while an operation is being chosen, because RaiseTile would lower the tiles
  // already picked by clicking.
  if (IsWatching() || GetOperationState() != 0) return kCursorArrow;
  // Set again below if this move continues a drag, so the flag describes the latest move. bMoving,
  // by contrast, lasts until DropAt.
  m_gdiDrag.bDragging = 0;
  const RECT r = GetHandAreaRect(kMJViewOwn);
  const bool inside = x >= r.left && x < r.right && y >= r.top - kRaise && y < r.bottom;
  const bool right_held = (flags & kRightButtonHeld) != 0;
  if (inside && right_held) {
    if (MJTileRecord* t = GetTileRecord(kAreaHandStanding, kMJViewOwn, m_gdiDrag.nIndex)) {
      // Inverse of the offset taken at button down, so the tile keeps its place under the pointer.
      // With r.left 100 and nX 40, a grab at x 150 gives offset 10; moving to x 180 gives nX 70.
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
    // The first hover after a drop is swallowed, so the tile that ends up under the pointer does
    // not rise at once.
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
    // DropAt resets nIndex to -1, so further moves outside with the button still held stop here.
    if (m_gdiDrag.nIndex < 0 || last < 0) return kCursorArrow;
    const MJTileRecord* tail = GetTileRecord(kAreaHandStanding, kMJViewOwn, last);
    // The highest index is the left end of the row and index 0 the right end: leaving on the left
    // drops past the last tile, leaving on the right drops at 0.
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

// A tile can be grabbed if hovering has already raised it. nIndex is cleared first, so a press
// that misses leaves no earlier grab behind.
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
  // DropAt restores this position, since dragging overwrites nX in the record itself.
  m_gdiDrag.nStartX = t->nX;
  m_gdiDrag.nStartY = t->nY;
  return kCursorMove;
}

// Finds the tile at a position measured from the left edge of the hand area, not from the view as
// in HitOwnTile; -1 when there is none.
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
    // Tests the pixel just left of the dragged tile's left edge. Off the row -1 is passed, which
    // usually puts the tile back where it came from.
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
    // Uses the dragged nX, so it must run before the start position is restored below. A tile let
    // go at or left of the last one goes to the end of the row.
    const int right = g->nX + kOwnTileWidth;
    if (right >= 0 && right <= tail->nX + kOwnTileWidth) index = last + 1;
  }
  const MJTileRecord* first = GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
  // With no visible standing tile in record 0, the drop goes to place 1 instead.
  if (index == 0 && !(first->bStanding && first->bVisible)) index = 1;
  g->bSelected = 0;
  m_gdiDrag.bMoving = 0;
  g->nX = m_gdiDrag.nStartX;
  g->nY = m_gdiDrag.nStartY;
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  // An index equal to cap is allowed: a tile coming from a lower index then lands at cap - 1, the
  // last valid place.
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

// Ends a drag as if the right button had been released at the present cursor position.
void CMJGdiScene::CancelHandCapture() {
  const POINT p = m_pSurface ? m_pSurface->GetCursorInView() : POINT{-1, -1};
  OnHandRightButtonUp(0, int(p.x), int(p.y));
}

void CMJGdiScene::OnHandLeftButtonDown(uint32_t, int x, int y) {
  CMJGameInfo* info = GetGameInfo();
  // Tested before the watching check, so a watcher can enlarge the indicator too.
  if (info && info->HasIndicatorTile()) {
    const RECT t = GetIndicatorTileRect();
    if (x >= t.left && x < t.right && y >= t.top && y < t.bottom) {
      ShowIndicatorLarge(kIndicatorClickMs);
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
  // State 3 picks two tiles for a chow, state 2 one tile for a kong; a click toggles a tile, so a
  // wrong pick can be undone.
  if (state == 3 || state == 2) {
    hand[i].bSelected = !hand[i].bSelected;
    UpdateHand(kMJViewOwn);
    MJTileList chosen;
    ClearTileList(chosen);
    int raised = 0;
    for (int k = 0; k < std::min(GetHandCapacity(), kHandRecords); ++k)
      if (hand[k].bVisible && hand[k].bSelected && raised < kTileListSize) chosen[raised++] = hand[k].nCode;
    if (state == 3 && raised == 2) {
      if (!Offer(kOfferChi).bOtherMayWin) {
        ExecuteChi(chosen);
        return;
      }
      const int claim = info ? info->GetClaimSeconds() : 0;
      // With claim 10, choice 15 and the clock at 12, elapsed is 13, past the claim time, and the
      // chow goes out now. At 20, elapsed is 5: the clock is set to the remaining 5 and nothing is
      // sent here. At 15 nothing remains and the timeout runs at once.
      const int elapsed = claim + Offer(kOfferChi).nChoiceSeconds - GetClockSeconds();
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
      // Empty entries and copies not in the hand are passed over; if no copy is found, no kong is
      // sent.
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
  // A throw needs a drawn tile and a click on a tile that is already raised; a flower tile takes
  // its own request instead.
  if (state == 0 && HasDrawnTile(kMJViewOwn) && hand[i].bSelected) {
    if (IsFlowerTile(hand[i].nCode))
      ExecuteFlower(i);
    else
      ExecuteThrow(i);
  }
}

void CMJGdiScene::SnapBackOwnTiles() {
  // The clock ran out in the middle of a drag: the tile drops where it is.
  if (m_gdiDrag.bDragging) CancelHandCapture();
}
