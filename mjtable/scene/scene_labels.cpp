// The information box at the table's centre: the dealer mark and the
// table's base stake, in silver or in points, beside the turn clock.
#include <cstdio>

#include "engine/kinds/image_entity.h"
#include "engine/kinds/plane_entity.h"
#include "engine/render/render_surface.h"
#include "mjtable/scene/mj_scene.h"

namespace {
constexpr COLORREF kLabelBack = 0x203820;  // a dark green of the cloth
constexpr COLORREF kLabelText = 0x00FFFF;  // yellow
constexpr int32_t kMarkSize = 30;
constexpr int32_t kLabelDepth = 4900;
}  // namespace

// Each mark shows a 59-pixel-wide cell of one strip, so mark 2 is cut from x = 118. The marks are
// created hidden and off screen; UpdateSeatAnchors places and shows them.
void CMJScene::CreateWindMarks() {
  constexpr int32_t kMarkWidth = 59, kMarkHeight = 61, kMarkDepth = 30;
  constexpr double kMarkFactor = 0.7;
  for (int k = 0; k < kSeatViews; ++k) {
    auto* e = static_cast<ImageEntity*>(
        Entities().CreateEntity(entity_type::kImage, 0, -100, -100, kMarkWidth, kMarkHeight, 0, kMarkDepth, 0, 1.0));
    // Cleared before the null check, so that a failed creation leaves 0 here and not an earlier
    // id.
    m_windMarks[k] = 0;
    if (!e) continue;
    e->SetImage(GetImageId(kImageWinds), kMarkWidth * k, 0, kMarkWidth, kMarkHeight, kNoColourKey);
    e->SetDisplayFactor(kMarkFactor);
    e->AttachToRenderer(Surface(), kTileLayer);
    e->Hide();
    e->Commit();
    m_windMarks[k] = e->GetId();
  }
}

// Marks already hidden are skipped, which spares them a needless commit.
void CMJScene::HideWindMarks() {
  for (const uint32_t id : m_windMarks) {
    Entity* e = Entities().GetEntity(id);
    if (!e || !e->IsVisible()) continue;
    e->Hide();
    e->Commit();
  }
}

// Gives the point 35 pixels off the middle of the hand area's edge that faces the table's centre.
// An invalid view is answered as the own view, in the rectangle and in the switch alike.
POINT CMJScene::GetSeatAnchor(int view) {
  constexpr int32_t kGap = 35;
  const RECT r = GetHandAreaRect(IsViewPos(view) ? view : kMJViewOwn);
  const int32_t mid_x = (r.right - r.left) / 2 + r.left, mid_y = (r.bottom - r.top) / 2 + r.top;
  switch (view) {
    case kMJViewLeft: return {r.right + kGap, mid_y};
    case kMJViewTop: return {mid_x, r.bottom + kGap};
    case kMJViewRight: return {r.left - kGap, mid_y};
    default: return {mid_x, r.top - kGap};
  }
}

// Without a valid dealer the marks keep their place and visibility; the error is just logged.
void CMJScene::UpdateSeatAnchors() {
  const int dealer = CheckedViewOfChair(GetGameInfo()->GetDealerChair());
  if (dealer < 0) {
    LogLine("错误的游戏数据：庄家座位无效");
    return;
  }
  for (int k = 0; k < kSeatViews; ++k) {
    Entity* e = Entities().GetEntity(m_windMarks[k]);
    if (!e) continue;
    // Mark k goes k views back from the dealer. C++ keeps the sign in %, hence the second step:
    // with four views, dealer 1 and k 3 give -2, then 2.
    const POINT at = GetSeatAnchor(((dealer - k) % kSeatViews + kSeatViews) % kSeatViews);
    e->SetPosition(at.x, at.y);
    e->Show();
    e->Commit();
  }
}

// Repeats the margin left of the clock on its right side, and takes the rest of the seat label. A
// label from 0 to 200 with the clock from 10 to 60 gives an area from 70 to 200.
RECT CMJScene::GetLabelAreaRect() {
  const RECT clock = GetClockRect();
  const RECT label = GetSeatLabelRect();
  return {clock.right + (clock.left - label.left), label.top, label.right, label.bottom};
}

void CMJScene::CreateLabelEntities() {
  const RECT area = GetLabelAreaRect();
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  auto* plane = static_cast<PlaneEntity*>(
      Entities().CreateEntity(entity_type::kPlane, 0, -1000, -1000, w, h, 0, kLabelDepth, 0, 1.0));
  if (!plane) return;
  plane->Setup(w, h, 0, kLabelBack);
  plane->AttachToRenderer(Surface(), kTileLayer);
  plane->Hide();
  plane->Commit();
  m_labelPlane = plane->GetId();
}

// A null result means there is nothing to draw, either for want of a plane or because no hand is
// running, and area is then left unset. Otherwise the wind marks are moved too and the plane comes
// back blank.
PlaneEntity* CMJScene::PrepareLabelPlane(COLORREF back, RECT& area) {
  auto* plane = static_cast<PlaneEntity*>(Entities().GetEntity(m_labelPlane));
  if (!plane) return nullptr;
  if (!GetGameInfo()->IsHandRunning()) {
    plane->Hide();
    plane->Commit();
    return nullptr;
  }
  UpdateSeatAnchors();
  area = GetLabelAreaRect();
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  // The area is worked out anew at each update, so the plane has to follow a changed size before
  // it is filled.
  if (plane->GetWidth() != w || plane->GetHeight() != h) plane->Resize(w, h);
  plane->SetBackColor(back);
  plane->FillBackColor();
  return plane;
}

void CMJScene::UpdateSeatLabels() {
  RECT area;
  PlaneEntity* plane = PrepareLabelPlane(kLabelBack, area);
  if (!plane) return;
  CMJGameInfo* info = GetGameInfo();
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  plane->DrawImage(kMarkSize / 2 + 4, kMarkSize / 2 + 12, ImageRef{GetImageId(kImageBuff), 0, 0, kMarkSize, kMarkSize},
                   kMarkSize, kMarkSize, 0, 1.0, kNoColourKey);
  plane->SetFontFace(16, 400, "宋体");
  plane->SetTextAttr(kLabelText);
  char text[64];
  // A nonzero score unit selects the silver stake; zero selects the stake in points.
  if (info->GetScoreUnit()) std::snprintf(text, sizeof text, " %d 两", info->GetSilverStake());
  else std::snprintf(text, sizeof text, " %d 分", info->GetPointStake());
  // Below the dealer mark, so that the stake fits the box beside the clock.
  plane->DrawText(4, h / 2 + 4, text);
  // The position is the middle of the area plus one pixel: left 70 and width 130 give x = 136.
  plane->SetPosition(area.left + w / 2 + 1, area.top + h / 2 + 1);
  plane->Show();
  plane->Commit();
}
