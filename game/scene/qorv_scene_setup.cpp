// The game's table: its pictures, the entities every hand uses (ready
// icons, settlement panel, wild-tile frame), the label box with the stake
// and both dice, the wind marks, the hand areas and the wall's start.
#include <algorithm>
#include <cstdio>

#include "engine/core/control.h"
#include "engine/image/image_record.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/plane_entity.h"
#include "game/qorv_game_info.h"
#include "game/rules/qorv_table_rule.h"
#include "game/scene/qorv_table_scene.h"
#include "mjrules/table_utils.h"

namespace {
constexpr COLORREF kNoKey = 0xFF00FF;
constexpr int kOnTop = 4;
constexpr int32_t kFarAway = -100000;
// The ready icon.
constexpr int32_t kReadyWidth = 76, kReadyHeight = 32, kReadyDepthRaise = 31;
// The settlement panel and its confirm button.
constexpr int32_t kPanelWidth = 457, kPanelHeight = 383, kPanelDepth = 10;
constexpr uint32_t kPanelControlFlags = 144;
constexpr int32_t kConfirmDepth = 11;
constexpr int32_t kButtonDepth = 100000;
constexpr const char* kPressSound = "29010";
constexpr const char* kEnterSound = "29011";
constexpr const char* kLeaveSound = "0";
constexpr uint32_t kShowTipAction = 91, kHideTipAction = 92;
// The wild-tile frame: a plane of 98 x 84, the frame picture 97 x 83 behind
// the tile's face.
constexpr int32_t kWildPlaneWidth = 98, kWildPlaneHeight = 84, kWildPlaneDepth = 10;
constexpr int32_t kWildFrameWidth = 97, kWildFrameHeight = 83;
constexpr POINT kWildFrameCentre{49, 42};
constexpr POINT kWildFaceCentre{66, 43};
constexpr POINT kWildPlaneAt{49, 42};
constexpr POINT kWildPlaneAtSmall{91, 42};
// The label box: the stake's text and two dice of 32 x 31 from a strip of six.
constexpr COLORREF kStakeColour = 0x00FFFF;
constexpr int32_t kStakeFontSize = 16, kStakeFontWeight = 400;
constexpr POINT kStakeAt{20, 40};
constexpr int32_t kDieWidth = 32, kDieHeight = 31;
constexpr POINT kDieAt[2] = {{30, 80}, {63, 80}};
// The screen sizes the layout knows.
constexpr int32_t kSmallWidth = 800, kSmallHeight = 600, kLargeWidth = 1024, kLargeHeight = 768;
// The seat plates' markers stand this far left of the mahjong layer's place.
constexpr int32_t kMarkerShift = -10;
// A discarded wild tile is tinted like the own hand's.
constexpr COLORREF kWildTint = 0x120AF5;
constexpr double kWildFactor = 0.7;

// One cell of a picture strip, its top row.
ImageFrame Cell(uint32_t image, int32_t source_x, int32_t w, int32_t h) {
  ImageFrame frame;
  frame.imageId = image;
  frame.sourceX = source_x;
  frame.width = w;
  frame.height = h;
  return frame;
}
}  // namespace

CQorvTableScene::CQorvTableScene() {
  // The rules model's construction installs the tile callbacks every tile
  // function of the rules library uses; the model itself is not kept.
  CQorvTableRule rules;
}

CQorvGameInfo* CQorvTableScene::GetQorvInfo() { return dynamic_cast<CQorvGameInfo*>(GetGameInfo()); }

void CQorvTableScene::LoadSkin(const char* name) {
  CMJScene::LoadSkin(name);
  LoadImageResource("结算.pps", 1, "结算", kNoKey);
}

CQorvButton* CQorvTableScene::CreateButtonEntity(const char* imageName, uint32_t eventId, const char* tipName,
                                                 uint32_t flags) {
  // The engine's object list owns the button from here on.
  auto* button = static_cast<CQorvButton*>(Entities().AdoptObject(new CQorvButton()));
  if (!button) return nullptr;
  if (!button->Create(imageName, eventId, nullptr, 0)) {
    LogLine("按钮创建失败");
    return button;
  }
  button->SetSounds(kPressSound, kEnterSound, kLeaveSound);
  button->SetFlags(flags);
  if (tipName && *tipName) {
    button->SetName(tipName);
    if (Control* c = Entities().GetControl(button->GetOwnControlId())) {
      Control::SetEventActionPlain(c, control_event::kHover, kShowTipAction);
      Control::SetEventActionPlain(c, control_event::kHoverEnd, kHideTipAction);
    }
  }
  button->SetZOrder(kButtonDepth);
  return button;
}

void CQorvTableScene::CreateCommonEntities() {
  CMJScene::CreateCommonEntities();
  SetSkinFolder("Common");
  m_nReadyImage = LoadImageResource("准备.pps", 1, "准备图标", kNoKey);
  const ImageFrame ready = GetImageFrameById(m_nReadyImage, 0);
  const int chairs = std::clamp(GetPlayerCount(), 0, 4);
  for (int chair = 0; chair < chairs; ++chair) {
    const int view = CheckedViewOfChair(chair);
    if (view < 0) continue;
    const POINT at = GetSeatAnchor(view);
    ImageEntity* icon = CreateImageEntityEx(kTileLayer, at.x, at.y, ready, 0, kNoKey);
    if (!icon) continue;
    icon->SetDepth(icon->GetZOrder() + kReadyDepthRaise);
    icon->SetSize(kReadyWidth, kReadyHeight);
    icon->Commit();
    nReadyIcon[chair] = icon->GetId();
  }
  if (PlaneEntity* panel = CreatePlaneEntity(kOnTop, kFarAway, kFarAway, kPanelWidth, kPanelHeight, kNoKey, 0)) {
    panel->SetDepth(kPanelDepth);
    if (Control* c = ApplyControl(panel->GetId(), kPanelControlFlags))
      Control::SetEventActionPlain(c, control_event::kLeftDrag, kEventSettleDrag);
    panel->Commit();
    nSettlePanel = panel->GetId();
  }
  LoadImageResource("确定.pps", 1, nullptr, kNoKey);
  pConfirmButton = CreateButtonEntity("确定", kEventSettleConfirm, "", 0);
  if (pConfirmButton) pConfirmButton->SetZOrder(kConfirmDepth);
  if (PlaneEntity* wild = CreatePlaneEntity(kOnTop, 0, 0, kWildPlaneWidth, kWildPlaneHeight, kNoKey, 0)) {
    wild->SetDepth(kWildPlaneDepth);
    wild->SetPosition(kWildPlaneAt.x, kWildPlaneAt.y);
    wild->Hide();
    wild->Commit();
    nWildTilePlane = wild->GetId();
  }
  m_nHuStampImage = LoadImageResource("胡图章.pps", 1, nullptr, kNoKey);
  m_nDiceImage = LoadImageResource("骰子.BMP", 1, nullptr, kNoKey);
  m_nWildFrameImage = LoadImageResource("财神框.BMP", 1, nullptr, kNoKey);
}

void CQorvTableScene::DrawWildTile(int32_t tile, int32_t) {
  auto* plane = static_cast<PlaneEntity*>(Entities().GetEntity(nWildTilePlane));
  if (!plane) return;
  plane->FillBackColor();
  DrawImageOnPlane(nWildTilePlane, kWildFrameCentre.x, kWildFrameCentre.y, kWildFrameWidth, kWildFrameHeight,
                   Cell(m_nWildFrameImage, 0, kWildFrameWidth, kWildFrameHeight), 0, 1.0, kNoKey);
  const int32_t w = Metrics().nOwnWidth, h = Metrics().nOwnHeight;
  // A tile outside the set (no wild tile this hand) shows the frame alone.
  if (tile >= 0 && tile < GetTileCount())
    DrawImageOnPlane(nWildTilePlane, kWildFaceCentre.x, kWildFaceCentre.y, w, h,
                     Cell(GetImageId(kImageLarge), GetTileImageIndex(tile) * w, w, h), 0, 1.0, kNoKey);
  else if (tile != kMJNoTile)
    LogLine("错误的游戏数据：财神牌无效");
  const POINT at = IsSmallScreen() ? kWildPlaneAtSmall : kWildPlaneAt;
  plane->SetPosition(at.x, at.y);
  plane->Show();
  plane->Commit();
}

void CQorvTableScene::PlayDealAnimation() {
  CMJGameInfo* info = GetGameInfo();
  DrawWildTile(info->GetWildTile1(), info->GetWildTile2());
  AnimateDeal();
}

void CQorvTableScene::UpdateSeatAnchors() {
  const int dealer = GetGameInfo()->GetDealerChair();
  if (dealer < 0 || dealer >= kMJChairCount) {
    LogLine("错误的游戏数据：庄家座位无效");
    return;
  }
  for (int chair = 0; chair < kMJChairCount; ++chair) {
    const int view = CheckedViewOfChair(chair);
    const int32_t d = CQorvTableRule::ChairDistance(chair, dealer);
    Entity* mark = Entities().GetEntity(WindMarkEntity(d));
    if (view < 0 || !mark) continue;
    const POINT at = GetSeatAnchor(view);
    mark->SetPosition(at.x, at.y);
    mark->Show();
    mark->Commit();
  }
}

void CQorvTableScene::CreateSeatFrames() { MakeSeatFrames(kMarkerShift); }

POINT CQorvTableScene::GetAutoPlayIndicatorCentre() {
  // The label box beside the clock writes the stake below its top band:
  // the indicator stands in that band, clear of the clock, the stake and
  // the dice.
  const RECT area = GetLabelAreaRect();
  return {(area.right - area.left) / 2 + area.left, area.top + kStakeAt.y / 2};
}

void CQorvTableScene::UpdateSeatLabels() {
  RECT area;
  PlaneEntity* plane = PrepareLabelPlane(kNoKey, area);
  if (!plane) return;
  CMJGameInfo* info = GetGameInfo();
  // The dealer's plate carries the dealer mark. Every full redraw comes
  // here: a plate that has it already is not given a second one.
  const int dealer = CheckedViewOfChair(info->GetDealerChair());
  if (dealer >= 0 && !HasSeatMarker(dealer, kMarkerDealer)) AddSeatMarker(dealer, kMarkerDealer);
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  plane->SetFontFace(kStakeFontSize, kStakeFontWeight, "宋体");
  plane->SetTextAttr(kStakeColour);
  char text[48];
  std::snprintf(text, sizeof text, "底：%d 两", info->GetSilverStake());
  plane->DrawText(kStakeAt.x, kStakeAt.y, text);
  int32_t dice[4];
  info->GetDice(dice);
  for (int i = 0; i < 2; ++i) {
    if (dice[i] < 1 || dice[i] > 6) {
      LogLine("错误的游戏数据：骰子点数超出范围");
      continue;
    }
    DrawImageOnPlane(LabelPlaneEntity(), kDieAt[i].x, kDieAt[i].y, kDieWidth, kDieHeight,
                     Cell(m_nDiceImage, (dice[i] - 1) * kDieWidth, kDieWidth, kDieHeight), 0, 1.0, kNoKey);
  }
  plane->SetPosition(w / 2 + area.left + 1, h / 2 + area.top + 1);
  plane->Show();
  plane->Commit();
}

void CQorvTableScene::UpdateDiscards(int view) {
  if (!IsViewPos(view)) return;
  CMJScene::UpdateDiscards(view);
  for (int i = 0; i < kDiscardRecords; ++i) {
    const MJTileRecord& r = *GetTileRecord(kAreaDiscards, view, i);
    if (!r.bVisible || !r.nObject || !IsJokerTile(r.nCode)) continue;
    if (auto* e = static_cast<ImageEntity*>(Entities().GetEntity(TileEntityId(r.nObject)))) {
      e->SetDrawValue(kWildTint);
      e->SetDisplayFactor(kWildFactor);
      e->Commit();
    }
  }
}

int CQorvTableScene::GetScreenSizeClass() {
  CMJGameApp* app = GetApp();
  const SIZE screen = app ? app->GetScreenSize() : SIZE{ScreenWidth(), ScreenHeight()};
  const int32_t w = screen.cx, h = screen.cy;
  if (w == kSmallWidth) return h == kSmallHeight ? 1 : -1;
  if (w == kLargeWidth) return h == kLargeHeight ? 2 : h > kLargeHeight ? 3 : -1;
  if (w > kLargeWidth) return h >= kLargeHeight ? 3 : -1;
  return -1;
}

RECT CQorvTableScene::GetHandAreaRect(int view) {
  RECT r{};
  if (!IsViewPos(view)) return r;
  // On 800 x 600 the table view's size rules the areas, elsewhere the
  // engine view's; the scene's screen stands in while neither is known.
  int32_t w = 0, h = 0;
  if (GetScreenSizeClass() == 1) {
    w = CMJSeatMap::GetViewWidth();
    h = CMJSeatMap::GetViewHeight();
  } else if (Surface()) {
    w = GetViewField6();
    h = GetViewField7();
  }
  if (w <= 0 || h <= 0) {
    w = ScreenWidth();
    h = ScreenHeight();
  }
  const int32_t len = GetHandAreaLength(view), depth = GetHandAreaDepth(view);
  const bool small = IsSmallScreen();
  const int32_t margin = small ? 16 : 10;
  const int32_t label = small ? 10 : 30;
  const int32_t edge = small ? 10 : GetSystemBarHeight() + 4;
  switch (view) {
    case kMJViewLeft:
    case kMJViewRight:
      r.left = view == kMJViewLeft ? edge : w - edge - depth;
      r.right = r.left + depth;
      r.top = h / 2 - len / 2 - margin - label;
      r.bottom = r.top + len;
      break;
    case kMJViewTop:
      r.left = w / 2 - len / 2;
      r.right = r.left + len;
      r.top = edge;
      r.bottom = edge + depth;
      break;
    default:
      r.left = w / 2 - len / 2;
      r.right = r.left + len;
      r.bottom = h - edge;
      r.top = r.bottom - depth;
      break;
  }
  return r;
}

int32_t CQorvTableScene::NextBackDrawPosition(int start, int indicator, int tiles, int32_t* drawn) {
  int32_t skipped = 0;
  const int32_t p = StepRingIndex(start, indicator, tiles, drawn, &skipped);
  return skipped ? StepRingIndex(start, indicator, tiles, drawn, &skipped) : p;
}
