// The own tiles under the mouse: their controls' actions by turn state,
// the hover lift, the choice clicks and dragging a tile to a new place.
#include "engine/core/control.h"
#include "engine/core/input_state.h"
#include "engine/kinds/image_entity.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/mj_scene.h"
#include "mjtable/scene/tile_codes.h"

namespace {
constexpr UINT kTileSound = 29100;
constexpr DWORD kAsyncNoStop = 0x11;
constexpr int kHandCursor = 32649;
constexpr int kArrowCursor = 32512;
constexpr double kHoverFactor = 0.8;
constexpr int32_t kDragDepth = 2900;
// The pointer position is compared with twice the view number, so the own view 3 is position 6.
constexpr int kOwnPosition = 2 * kMJViewOwn;

bool Watching(CMJGameApp* app) { return app && app->IsWatching(); }
}  // namespace

// Gives the y of a tile's centre, not of its top edge. An area top of 500 and a height of 80 give
// 540 raised and 550 at rest.
int CMJScene::GetRaisedTileY() { return GetHandAreaRect(kMJViewOwn).top + Metrics().nOwnHeight / 2; }

int CMJScene::GetRestingTileY() { return GetRaisedTileY() + 10; }

// Gives the control of binding n its events. The click action depends on whose turn it is, the
// operation state and the drawn tile, so it goes stale when these change and the control must be
// bound again. An nControl of 0 means that no control is attached.
void CMJScene::BindTileControl(int n) {
  if (n <= 0 || n >= kBindingCount) {
    LogLine("麻将牌控件设置错误，一个为空的麻将结构!");
    return;
  }
  const MJEntityBinding& b = m_bindings[n];
  Control* c = b.nControl > 0 ? Entities().GetControl(m_controls[b.nControl]) : nullptr;
  if (!c) {
    LogLine("麻将牌控件设置错误，麻将控件未绑定!");
    return;
  }
  using namespace control_event;
  // A watcher gets just the hover events; returning here leaves the click and drag events
  // unassigned.
  if (Watching(GetApp())) {
    Control::SetEventActionPlain(c, kEnter, kEventWatchEnter);
    Control::SetEventActionPlain(c, kLeave, kEventWatchLeave);
    return;
  }
  Control::SetEventActionPlain(c, kEnter, kEventTileEnter);
  Control::SetEventActionPlain(c, kLeave, kEventTileLeave);
  // The drag events are bound in every state, since BeginTileDrag, DragTile and EndTileDrag check
  // the state themselves.
  Control::SetEventActionPlain(c, kRightDown, kEventDragBegin);
  Control::SetEventActionPlain(c, kRightUp, kEventDragEnd);
  Control::SetEventActionPlain(c, kRightDrag, kEventDragMove);
  const int p = ZQ_GetPointTo();
  const int s = GetOperationState();
  if (p != kOwnPosition) Control::SetEventActionPlain(c, kLeftClick, 0);
  else if (s == 3) Control::SetEventActionPlain(c, kLeftClick, kEventChiChoiceClick);
  else if (s == 1) Control::SetEventActionPlain(c, kLeftClick, kEventPengStateClick);
  else if (s == 2) Control::SetEventActionPlain(c, kLeftClick, kEventGangChoiceClick);
  else if (s == 0 && HasDrawnTile(kMJViewOwn)) Control::SetEventActionPlain(c, kLeftClick, kEventThrowClick);
  // Nothing to throw yet: a click means nothing, not what it meant before.
  else Control::SetEventActionPlain(c, kLeftClick, 0);
}

// m_controlBinding maps a control to its binding index, with 0 for a control not in use.
void CMJScene::RebindTileControls() {
  if (Watching(GetApp())) return;
  for (int c = 1; c <= kTileControlCount; ++c)
    if (m_controlBinding[c]) BindTileControl(m_controlBinding[c]);
}

void CMJScene::SetOperationState(int state) {
  // Compared before the base class stores the new state. The rebinding has to wait until after
  // that, because BindTileControl reads the state back.
  const bool changed = state != GetOperationState();
  CMJSceneBase::SetOperationState(state);
  if (changed) RebindTileControls();
}

// Puts the standing own tiles back where their records say, whatever a hover or drag did to the
// entities. Laid and hidden tiles are left alone.
void CMJScene::SnapBackOwnTiles() {
  const RECT area = GetHandAreaRect(kMJViewOwn);
  for (int i = 0; i < std::min(GetHandCapacity(), kHandRecords); ++i) {
    const MJTileRecord& r = *GetTileRecord(kAreaHandStanding, kMJViewOwn, i);
    if (!r.bVisible || !r.nObject || !r.bStanding || r.nMeldKind != kMeldNone) continue;
    if (ImageEntity* e = TileEntity(r.nObject)) {
      // Entities are placed by their centre: area left 100, nX 40 and a width of 40 give x = 160.
      e->SetPosition(area.left + r.nX + Metrics().nOwnWidth / 2, r.bSelected ? GetRaisedTileY() : GetRestingTileY());
      e->Commit();
    }
  }
}

// Finds the control under the mouse, then its binding, and through that the tile record and image.
// If a link is missing the event is dropped; the result is 1 in either case.
int CMJScene::OnTileEntityEvent(const EngineEvent& event) {
  const auto* input = static_cast<const InputState*>(event.param);
  if (!input) return 1;
  const uint32_t control_id = uint32_t(input->words[InputState::kHoverControl]);
  int c = 1;
  while (c <= kTileControlCount && m_controls[c] != control_id) ++c;
  if (c > kTileControlCount || !m_controlBinding[c]) return 1;
  const int n = m_controlBinding[c];
  MJEntityBinding& b = m_bindings[n];
  MJTileRecord* r = GetTileRecord(b.nKind, b.nView, b.nIndex);
  ImageEntity* e = TileEntity(n);
  if (!r || !e) return 1;
  const POINT mouse{input->words[InputState::kPointerX], input->words[InputState::kPointerY]};
  switch (event.id) {
    case kEventWatchEnter:
      e->SetDisplayFactor(kHoverFactor);
      e->Commit();
      SetCursorId(kHandCursor);
      PlayAppSound(kTileSound, kAsyncNoStop);
      break;
    case kEventWatchLeave:
      e->SetDisplayFactor(1.0);
      e->Commit();
      SetCursorId(kArrowCursor);
      break;
    case kEventTileEnter:
      // A selected tile is already raised, a locked one must not rise, and during a drag the other
      // tiles stay still.
      if (b.bSelected == 1 || b.bLocked || DragState().bDragging) break;
      e->SetPosition(e->GetX(), GetRaisedTileY());
      e->Commit();
      SetCursorId(kHandCursor);
      PlayAppSound(kTileSound, kAsyncNoStop);
      break;
    case kEventTileLeave:
      // The lock is not tested here, so a tile locked while it was raised still comes down.
      if (b.bSelected == 1 || DragState().bDragging) break;
      e->SetPosition(e->GetX(), GetRestingTileY());
      e->Commit();
      SetCursorId(kArrowCursor);
      PlayAppSound(kTileSound, kAsyncNoStop);
      break;
    case kEventPengStateClick: OnPengStateTileClick(*r, n); break;
    case kEventGangChoiceClick: ToggleTileSelectedEx(*r, n); break;
    case kEventChiChoiceClick: ToggleTileSelected(*r, n); break;
    case kEventThrowClick: AutoFlowerOrThrow(*r, n); break;
    case kEventDragBegin: BeginTileDrag(*r, n, mouse); break;
    case kEventDragMove: DragTile(*r, n, mouse); break;
    case kEventDragEnd: EndTileDrag(*r, n); break;
    default: break;
  }
  return 1;
}

// The choice is kept twice, and both copies must agree: the hover events read the binding,
// SnapBackOwnTiles reads the record. The second chosen tile sends the chi at once, without a
// further click.
void CMJScene::ToggleTileSelected(MJTileRecord& r, int n) {
  if (Watching(GetApp()) || r.bLocked) return;
  r.bSelected = !r.bSelected;
  m_bindings[n].bSelected = r.bSelected;
  if (ImageEntity* e = TileEntity(n)) {
    e->SetPosition(e->GetX(), r.bSelected ? GetRaisedTileY() : GetRestingTileY());
    e->Commit();
  }
  MJTileList chosen;
  if (GetSelectedOwnTiles(chosen) == 2) ExecuteChi(chosen);
}

// One chosen tile is enough here, as the place of another copy decides the kind: a copy still free
// in the hand means a concealed gang, one in a laid peng an added gang. If no copy is found, the
// tile just stays selected.
void CMJScene::ToggleTileSelectedEx(MJTileRecord& r, int n) {
  if (Watching(GetApp()) || r.bLocked) return;
  r.bSelected = !r.bSelected;
  m_bindings[n].bSelected = r.bSelected;
  if (ImageEntity* e = TileEntity(n)) e->SetPosition(e->GetX(), r.bSelected ? GetRaisedTileY() : GetRestingTileY());
  MJTileList chosen;
  if (GetSelectedOwnTiles(chosen) != 1) return;
  MJTileList others;
  ClearTileList(others);
  GetOtherCopies(chosen[0], others);
  const int found = FindHandRecord(kMJViewOwn, others[0]);
  if (found < 0) return;
  const MJTileRecord* meld = GetTileRecord(m_bindings[n].nKind, kMJViewOwn, found);
  if (!meld) return;
  if (meld->nMeldKind == kMeldNone) ExecuteConcealedGang(chosen[0]);
  else if (meld->nMeldKind == kMeldPeng) ExecuteAddedGang(chosen[0]);
}

void CMJScene::AutoFlowerOrThrow(MJTileRecord& r, int n) {
  // Reset before the lock test, so a click on a locked tile counts as well.
  if (Watching(GetApp())) return;
  // The player acted: the time-outs that start automatic play begin again.
  m_nAutoPlayState = 0;
  if (r.bLocked) return;
  if (IsFlowerTile(m_bindings[n].nCode)) ExecuteFlower(m_bindings[n].nIndex);
  else ExecuteThrow(m_bindings[n].nIndex);
}

// Starts a drag only in state 0 and while no own tile is locked. What is remembered here lets
// DragTile notice a change of tile and EndTileDrag restore the depth.
void CMJScene::BeginTileDrag(MJTileRecord& r, int n, POINT mouse) {
  if (Watching(GetApp()) || GetOperationState() != 0 || r.bLocked || m_bindings[n].bLocked) return;
  if (DragState().bDragging || HasLockedOwnTile()) return;
  const RECT area = GetHandAreaRect(kMJViewOwn);
  MJDragState& drag = DragState();
  drag.nIndex = m_bindings[n].nIndex;
  drag.nCode = r.nCode;
  drag.bNewTile = r.bNewTile;
  drag.bDragging = 1;
  // The distance from the tile's left edge to the mouse: mouse 350, area left 100 and nX 240 give
  // 10.
  m_dragExtra.nGrabOffset = mouse.x - area.left - r.nX;
  m_dragExtra.nDragX = r.nX;
  m_dragExtra.nDragY = r.nY;
  m_dragExtra.nDragDepth = r.nLayer;
  if (ImageEntity* e = TileEntity(n)) {
    e->SetDepth(kDragDepth);
    e->Commit();
  }
}

void CMJScene::DragTile(MJTileRecord& r, int n, POINT mouse) {
  MJDragState& drag = DragState();
  if (!drag.bDragging || Watching(GetApp()) || GetOperationState() != 0 || r.bLocked) return;
  // Events come from the tile under the mouse, which need not be the one picked up. The drag is
  // then given up without a drop.
  if (m_bindings[n].nIndex != drag.nIndex) {
    // The mouse reached another tile: everything goes back.
    SnapBackOwnTiles();
    drag.bDragging = 0;
    m_dragExtra.bDropped = 1;
    return;
  }
  const RECT area = GetHandAreaRect(kMJViewOwn);
  const bool inside = mouse.x >= area.left && mouse.x < area.right && mouse.y >= area.top && mouse.y < area.bottom;
  // Leaving the hand area ends the drag as a release would, at the last place inside it.
  if (!inside) return EndTileDrag(r, n);
  if (ImageEntity* e = TileEntity(n)) {
    // Just x follows the mouse; the tile keeps its height in the row.
    e->SetPosition(mouse.x, e->GetY());
    e->Commit();
  }
}

void CMJScene::EndTileDrag(MJTileRecord& r, int n) {
  MJDragState& drag = DragState();
  if (!drag.bDragging || Watching(GetApp()) || GetOperationState() != 0 || r.bLocked) return;
  const RECT area = GetHandAreaRect(kMJViewOwn);
  ImageEntity* e = TileEntity(n);
  if (!e) return;
  const int32_t dx = e->GetX() - area.left, dy = e->GetY() - area.top;
  e->SetDepth(m_dragExtra.nDragDepth);
  e->Commit();
  // The slot comes from the tile's own position, not from the mouse, so it is worked out before
  // SnapBackOwnTiles moves the tile. That call comes last, to place the tiles by their records
  // after the drop.
  DropHandTile(DropSlotAtPoint(dx, dy));
  drag.bDragging = 0;
  m_dragExtra.bDropped = 1;
  SnapBackOwnTiles();
}
