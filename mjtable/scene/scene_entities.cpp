// The tile entity pool: 336 bindings of a record to an image entity and 31
// tile controls, made once and re-pointed as records change; and the
// drawing of each area through them.
#include <algorithm>
#include <cstdio>

#include "engine/core/control.h"
#include "engine/core/input_controller.h"
#include "engine/kinds/image_entity.h"
#include "engine/render/render_surface.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/mj_scene.h"
#include "mjtable/scene/tile_codes.h"

namespace {
constexpr double kDimmedFactor = 0.6;
constexpr double kWildFactor = 0.7;
// A COLORREF keeps red in its low byte, so this is red 245, green 10 and blue 18.
constexpr COLORREF kWildTint = 0x120AF5;
constexpr int32_t kOffScreen = -100;
constexpr int32_t kThrownDepth = 3000;

// A released tile entity drops the look its tile gave it (a wild tile's
// tint, a locked tile's dimming): whatever it shows next is drawn plain.
void ClearTileLook(ImageEntity& e) {
  e.SetDisplayFactor(1.0);
  e.SetDrawValue(kNoColourKey);
}
}  // namespace

// The cast holds because CreateTileEntities stores nothing but image entities in the bindings.
// Callers must expect null for an index out of range or a missing entity.
ImageEntity* CMJScene::TileEntity(int binding) {
  if (binding < 0 || binding >= kBindingCount) return nullptr;
  return static_cast<ImageEntity*>(Entities().GetEntity(m_bindings[binding].nEntity));
}

void CMJScene::CreateTileEntities() {
  const int32_t w = Metrics().nOwnWidth, h = Metrics().nOwnHeight;
  // The strip is a row of cells of equal width, so a cell number times the width is the source x:
  // cell 5 at width 50 starts at 250.
  const int32_t unknown = mj_tiles::ImageCell(kMJUnknownTile) * w;
  for (MJEntityBinding& b : m_bindings) {
    if (Entity* old = Entities().GetEntity(b.nEntity)) Entities().DeleteEntity(old->GetId());
    // The binding is cleared before the new entity is made, so a failed creation leaves nEntity at
    // 0 and FindFreeEntity passes that slot over. Records are not touched here; one still holding
    // an nObject would be skipped by the drawing.
    b = MJEntityBinding{};
    auto* e = static_cast<ImageEntity*>(
        Entities().CreateEntity(entity_type::kImage, 0, kOffScreen, kOffScreen, w, h, 0, 0, 0, 1.0));
    if (!e) continue;
    e->SetImage(GetImageId(kImageLarge), unknown, 0, w, h, kNoColourKey);
    e->AttachToRenderer(Surface(), kTileLayer);
    e->Hide();
    e->Commit();
    b.nEntity = e->GetId();
  }
  // The moving tile of the own draw and throw, made the same way.
  if (m_movingTile) return;
  // This entity has no binding, so FindFreeEntity cannot hand it out for a record. Unlike the pool
  // it is kept when the function runs again.
  auto* moving = static_cast<ImageEntity*>(
      Entities().CreateEntity(entity_type::kImage, 0, kOffScreen, kOffScreen, w, h, 0, 0, 0, 1.0));
  if (!moving) return;
  moving->SetImage(GetImageId(kImageLarge), unknown, 0, w, h, kNoColourKey);
  moving->AttachToRenderer(Surface(), kTileLayer);
  moving->Hide();
  moving->Commit();
  m_movingTile = moving->GetId();
}

void CMJScene::CreateTileControls() {
  for (int n = 1; n <= kTileControlCount; ++n) {
    // Controls are numbered from 1, because 0 stands for no control. One that exists is kept with
    // its binding, and one that could not be made stays 0 and is tried again at the next call.
    if (m_controls[n]) continue;
    Control* c = Entities().CreateControl();
    m_controls[n] = c ? c->GetId() : 0;
    m_controlBinding[n] = 0;
  }
}

// Slot 0 is left out because an nObject of 0 means that a record has no entity. The slot found is
// not reserved until BindRecord sets its kind, so nothing else may ask for one in between.
int CMJScene::FindFreeEntity() {
  for (int n = 1; n < kBindingCount; ++n)
    if (m_bindings[n].nKind == kAreaFree && m_bindings[n].nEntity) return n;
  LogLine("实体请求错误，已无空闲实体!");
  return 0;
}

int CMJScene::FindFreeControl() {
  for (int n = 1; n <= kTileControlCount; ++n)
    if (m_controls[n] && m_controlBinding[n] == 0) return n;
  LogLine("控件请求错误，已无空闲实体!");
  return 0;
}

int CMJScene::CountBindingsInUse() const {
  return int(std::count_if(m_bindings + 1, m_bindings + kBindingCount,
                           [](const MJEntityBinding& b) { return b.nKind != kAreaFree; }));
}

int CMJScene::CountControlsInUse() const {
  return int(std::count_if(m_controlBinding + 1, m_controlBinding + kTileControlCount + 1,
                           [](int32_t b) { return b != 0; }));
}

// Frees the slot from both sides: the record's link, then the kind, look and control of the
// binding. The record may be null when it can no longer be found; the entity itself stays in the
// pool for the next tile.
void CMJScene::UnbindEntity(MJTileRecord* record, int n) {
  if (n <= 0 || n >= kBindingCount) return;
  if (record) record->nObject = 0;
  MJEntityBinding& b = m_bindings[n];
  b.nKind = kAreaFree;
  b.nCode = kMJUnknownTile;
  if (ImageEntity* e = TileEntity(n)) {
    ClearTileLook(*e);
    // Hidden while it still takes input, so that a pointer over it leaves it.
    ShowEntity(e, 0);
  }
  if (b.nControl > 0 && b.nControl <= kTileControlCount) {
    Entities().UnbindControl(m_controls[b.nControl]);
    m_controlBinding[b.nControl] = 0;
  }
  b.nControl = 0;
}

void CMJScene::UnbindRecord(MJTileRecord* record) {
  if (record && record->nObject > 0 && record->nObject < kBindingCount) UnbindEntity(record, record->nObject);
}

void CMJScene::UnbindAllEntities() {
  for (int n = 1; n < kBindingCount; ++n) {
    const MJEntityBinding& b = m_bindings[n];
    if (b.nKind != kAreaFree) UnbindEntity(GetTileRecord(b.nKind, b.nView, b.nIndex), n);
  }
}

// Frees the slots without looking up their records, so nObject keeps its old value there. The
// records must be reset as well, or the update functions take them for already drawn and skip
// them.
void CMJScene::ReleaseAllTileEntities() {
  for (int n = 0; n < kBindingCount; ++n) {
    MJEntityBinding& b = m_bindings[n];
    if (b.nControl > 0 && b.nControl <= kTileControlCount) {
      Entities().UnbindControl(m_controls[b.nControl]);
      m_controlBinding[b.nControl] = 0;
    }
    b.nControl = 0;
    b.nCode = kMJUnknownTile;
    b.nKind = kAreaFree;
    if (ImageEntity* e = TileEntity(n)) {
      ClearTileLook(*e);
      e->Hide();
      e->Commit();
    }
  }
}

// Compares each binding with the state its record had when BindRecord copied it, and frees those
// that differ. The update functions call this first and then draw the visible records without an
// entity, so a changed tile is drawn anew. Position and layer are not compared: a record that
// merely moved has to be unbound by its caller. A new field that alters the picture belongs both
// here and in BindRecord.
void CMJScene::CheckEntityBindings() {
  for (int n = 1; n < kBindingCount; ++n) {
    const MJEntityBinding& b = m_bindings[n];
    if (b.nKind == kAreaFree) continue;
    MJTileRecord* r = GetTileRecord(b.nKind, b.nView, b.nIndex);
    // The two hand kinds go stale in opposite ways: a standing tile once it joins a meld or is
    // laid down, a laid one once it stands again outside a meld.
    const bool stale = !r || !r->bVisible ||
                       (b.nKind == kAreaHandStanding && (r->nMeldKind != kMeldNone || !r->bStanding)) ||
                       (b.nKind == kAreaHandLaid && r->nMeldKind == kMeldNone && r->bStanding) ||
                       r->nFace != b.nFace || r->nDirection != b.nDirection || r->nCode != b.nCode ||
                       r->bLocked != b.bLocked || r->nView != b.nView || r->bSelected != b.bSelected;
    if (stale) {
      UnbindEntity(r, n);
    } else if (r->nObject != n) {
      char line[96];
      std::snprintf(line, sizeof line, "麻将实体绑定错误，一个重复的可用绑定:mj->nObject:%d,i:%d\r\n", r->nObject, n);
      LogLine(line);
    }
  }
}

int CMJScene::BindRecord(MJTileRecord& r, int kind, int view, int index) {
  const int n = FindFreeEntity();
  // With no slot free the record is left as it was, so its nObject stays 0 and a later update
  // tries again.
  if (n == 0) return 0;
  MJEntityBinding& b = m_bindings[n];
  b.nKind = kind;
  b.nView = view;
  b.nIndex = index;
  b.nFace = r.nFace;
  b.nDirection = r.nDirection;
  b.nCode = r.nCode;
  b.bLocked = r.bLocked;
  b.bSelected = r.bSelected;
  r.nObject = n;
  return n;
}

// The point cx, cy is the centre of the tile, which is why callers add half the width and height
// to a corner. The same w and h serve as the cut from the strip and as the drawn size.
void CMJScene::ShowTile(int n, int image, int32_t source_x, int32_t w, int32_t h, int32_t cx, int32_t cy,
                        int32_t depth) {
  ImageEntity* e = TileEntity(n);
  if (!e) return;
  e->SetDepth(depth);
  e->SetImage(GetImageId(image), source_x, 0, w, h, kNoColourKey);
  e->SetPosition(cx, cy);
  e->SetSize(w, h);
  // Through the engine, so that the pointer's entity follows the layout.
  ShowEntity(e, 1);
}

namespace {
// The face strip of a laid tile by the view its top points to.
int LaidStrip(int direction) { return kImageMiddle0 + (direction + 2) % kSeatViews; }
}  // namespace

void CMJScene::UpdateHand(int view) {
  if (!IsViewPos(view)) return;
  CheckEntityBindings();
  const RECT area = GetHandAreaRect(view);
  const MJTileMetrics& m = Metrics();
  const int cap = std::min(GetHandCapacity(), kHandRecords);
  for (int i = 0; i < cap; ++i) {
    MJTileRecord& r = *GetTileRecord(kAreaHandStanding, view, i);
    // After the check above, a record that still has an entity is already shown as it should be.
    if (!r.bVisible || r.nObject) continue;
    // Another seat's standing tile must show its face or its side. The first that does neither
    // ends the whole update, and the tiles after it stay undrawn.
    if (view != kMJViewOwn && r.bStanding && r.nFace != kFaceUp && r.nFace != kFaceSide) {
      LogLine(view == kMJViewTop ? "错误的游戏数据，1号位手上的麻将nFace不能为0"
                                 : "错误的游戏数据，0号位手上的麻将nFace不能为0");
      return;
    }
    int image = -1;
    int32_t w = 0, h = 0, sx = 0;
    const int32_t cell = GetTileImageIndex(r.nCode);
    // The order of the tests matters: own standing tiles are taken first, so the side strips below
    // are reached with views 0 to 2 alone.
    if (view == kMJViewOwn && r.bStanding) {
      image = kImageLarge;
      w = m.nOwnWidth;
      h = m.nOwnHeight;
      sx = cell * w;
    } else if (r.bStanding && r.nFace == kFaceSide) {
      image = kImageSide0 + view;
      const MJTileTriple& t = m.t[4 + view];  // T4, T5, T6 for views 0, 1, 2
      w = view == kMJViewTop ? t.a : t.c;
      h = view == kMJViewTop ? t.b + t.c : t.a + t.b;
    } else if (r.bStanding) {
      image = kImageMiddle0 + view;
      w = view == kMJViewTop ? m.t[1].a : m.t[0].b;
      h = view == kMJViewTop ? m.t[1].b + m.t[1].c : m.t[0].a + m.t[0].c;
      sx = cell * w;
    } else if (r.nFace == kFaceDown && (view == kMJViewOwn || r.nDirection == NormalDirection(view))) {
      const bool upright = view == kMJViewLeft || view == kMJViewRight;
      image = upright ? kImageBack0 : kImageBack1;
      w = upright ? m.t[0].b : m.t[1].a;
      h = upright ? m.t[0].a + m.t[0].c : m.t[1].b + m.t[1].c;
    } else if (r.nFace == kFaceUp && IsViewPos(r.nDirection) && r.nDirection != view) {
      // The picture follows the tile's direction, not the seat. With four views, direction 1 gives
      // strip (1 + 2) % 4 = 3, and a tile pointing left or right takes the sideways size, as a
      // turned tile in a meld needs.
      image = LaidStrip(r.nDirection);
      const bool across = r.nDirection == kMJViewLeft || r.nDirection == kMJViewRight;
      w = across ? m.t[0].b : m.t[1].a;
      h = across ? m.t[0].a + m.t[0].c : m.t[1].b + m.t[1].c;
      sx = cell * w;
    }
    if (image < 0) continue;  // a combination no picture shows: left undrawn
    // The kind stored here decides which of the two hand tests CheckEntityBindings applies later.
    const int n = BindRecord(r, r.bStanding ? kAreaHandStanding : kAreaHandLaid, view, i);
    if (n == 0) continue;
    ShowTile(n, image, sx, w, h, area.left + r.nX + w / 2, area.top + r.nY + h / 2, r.nLayer);
    ImageEntity* e = TileEntity(n);
    // Locking goes before the wild tint, so an own wild tile that is locked is dimmed and not
    // tinted.
    if (view == kMJViewOwn && r.bLocked) {
      e->SetDrawValue(0);
      e->SetDisplayFactor(kDimmedFactor);
    } else if (IsJokerTile(r.nCode)) {
      e->SetDrawValue(kWildTint);
      e->SetDisplayFactor(kWildFactor);
    }
    e->Commit();
    if (view == kMJViewOwn && r.bStanding) {
      const int c = FindFreeControl();
      if (c) {
        Entities().BindControl(Entities().GetControl(m_controls[c]), e, 0);
        // The link is kept in both directions, since UnbindEntity finds the control through
        // nControl and then clears its entry in m_controlBinding. With no control free the tile is
        // still drawn, but without one.
        m_controlBinding[c] = n;
        m_bindings[n].nControl = c;
      }
    }
  }
  if (view != kMJViewOwn) return;
  RebindTileControls();
  // The own tiles may have moved under a resting pointer: the entity it is
  // over, and so the tile a click reaches, follows the new layout.
  if (InputController* input = GetInputController()) input->Dispatch();
}

// Draws the discards and flowers, whose tiles share one size per view. The count must not exceed
// the records of the area, because the record is used without a null check.
void CMJScene::UpdateTileRow(int kind, int view, const RECT& area, int count) {
  if (!IsViewPos(view)) return;
  CheckEntityBindings();
  const MJTileMetrics& m = Metrics();
  const bool upright = view == kMJViewLeft || view == kMJViewRight;
  const int32_t w = upright ? m.t[0].b : m.t[1].a;
  const int32_t h = upright ? m.t[0].a + m.t[0].c : m.t[1].b + m.t[1].c;
  for (int i = 0; i < count; ++i) {
    MJTileRecord& r = *GetTileRecord(kind, view, i);
    if (!r.bVisible || r.nObject) continue;
    const int n = BindRecord(r, kind, view, i);
    if (n == 0) continue;
    // Discards may lie face down; the flower rows always show their faces.
    const bool down = kind == kAreaDiscards && r.nFace == kFaceDown;
    const int image = down ? (upright ? kImageBack0 : kImageBack1) : kImageMiddle0 + view;
    // A back is a single picture and is cut from 0, while a face is cut at its cell in the view's
    // strip.
    ShowTile(n, image, down ? 0 : GetTileImageIndex(r.nCode) * w, w, h, area.left + r.nX + w / 2 + 1,
             area.top + r.nY + h / 2 + 1, r.nLayer);
  }
}

void CMJScene::UpdateDiscards(int view) {
  if (IsViewPos(view)) UpdateTileRow(kAreaDiscards, view, GetDiscardAreaRect(view), kDiscardRecords);
}

void CMJScene::UpdateThrownMark(int view) {
  if (!IsViewPos(view)) return;
  CheckEntityBindings();
  MJTileRecord& r = *GetTileRecord(kAreaThrownMark, view, 0);
  if (!r.bVisible || r.nObject) return;
  const int n = BindRecord(r, kAreaThrownMark, view, 0);
  if (n == 0) return;
  const RECT rect = GetThrownMarkRect(view);
  const int32_t w = Metrics().nOwnWidth, h = Metrics().nOwnHeight;
  // Both strips are cut at the same cell offset, so they must share one layout.
  // CheckEntityBindings does not compare bWinMark: a mark already shown has to be unbound before a
  // change of it can appear.
  ShowTile(n, r.bWinMark ? kImageWin : kImageLarge, GetTileImageIndex(r.nCode) * w, w, h, rect.left + w / 2 + 1,
           rect.top + h / 2 + 1, kThrownDepth);
}

void CMJScene::UpdateFlowers(int view) {
  if (IsViewPos(view))
    UpdateTileRow(kAreaFlowers, view, GetFlowerAreaRect(view), std::clamp(GetFlowerCapacity(), 0, kFlowerRecords));
}

void CMJScene::UpdateWall() {
  CheckEntityBindings();
  const MJTileMetrics& m = Metrics();
  const int tiles = std::clamp(GetTileCount(), 0, kWallRecords);
  for (int p = 0; p < tiles; ++p) {
    // The wall is one run of records whatever the side, so 0 is passed as the view and the side
    // comes from the record. The binding stores that side instead, so GetTileRecord must find the
    // same record for both.
    MJTileRecord& r = *GetTileRecord(kAreaWall, 0, p);
    if (!r.bVisible || r.nObject) continue;
    const int n = BindRecord(r, kAreaWall, r.nView, p);
    if (n == 0) continue;
    const bool upright = r.nView == kMJViewLeft || r.nView == kMJViewRight;
    const int32_t w = upright ? m.nWallSideWidth : m.nWallRowStep;
    // The height includes the stack offset on top of the tile's own step or face, and half of this
    // full height goes into the centre passed below.
    const int32_t h = upright ? m.nWallSideStep + m.nWallStackOffset : m.nWallRowFaceHeight + m.nWallStackOffset;
    const bool up = r.nFace == kFaceUp;
    const int image = upright ? (up ? kImageWallFace0 : kImageWallBack0) : (up ? kImageWallFace1 : kImageWallBack1);
    const RECT side = GetWallSideRect(r.nView);
    ShowTile(n, image, up ? GetTileImageIndex(r.nCode) * w : 0, w, h, side.left + r.nX + w / 2 + 1,
             side.top + r.nY + h / 2 + 1, r.nLayer);
  }
}
