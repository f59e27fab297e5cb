// The five operation buttons: pong, kong, chow, win and pass as image
// controls near the bottom right of the table, each with the offer it acts
// on. An enabled button is bright and clickable; a disabled one is dimmed
// and ignores the mouse.
#include <algorithm>

#include "engine/core/control.h"
#include "engine/image/image_record.h"
#include "engine/kinds/image_entity.h"
#include "mjrules/claim_tests.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/mj_scene.h"

namespace {
constexpr int kImageButtons = 43;
constexpr double kOnFactor = 0.8;
constexpr double kOffFactor = 0.3;
constexpr COLORREF kOnDrawValue = 255;
constexpr int kButtonLayer = 3;
constexpr int32_t kButtonDepth = 4000;
constexpr int32_t kButtonGap = 4;
constexpr int32_t kOffScreen = -100;
constexpr int kStartLayer = 4;
constexpr int32_t kStartWidth = 80;
constexpr int32_t kStartHeight = 30;
constexpr int32_t kStartGap = 4;  // between the start and the own name above the hand
constexpr COLORREF kStartDrawValue = 0;
constexpr int32_t kStartDepth = 1;
constexpr uint32_t kWinBit = 0x8;
// The option bits an offer word may carry (pong, kong, chow, win, flower, pass).
constexpr uint32_t kKnownOptions = 0x3F;
constexpr uint32_t kKongFoundBit = 0x2;
// Meld-member marks (2 and 3) that keep a record out of a concealed kong.
constexpr int32_t kExposedMarks[] = {kMeldGang, kMeldChi};

// Button index to its click event and its caption frame.
struct ButtonInfo {
  uint32_t event;
  int frame;
};
constexpr ButtonInfo kButtons[CMJScene::kButtonCount + 1] = {
    {0, 0},
    {CMJScene::kEventPengClick, 0},
    {CMJScene::kEventGangClick, 1},
    {CMJScene::kEventChiClick, 2},
    {CMJScene::kEventHuClick, 3},
    {CMJScene::kEventPassClick, 4},
};
// Left to right in the frame: pass, win, kong, pong, chow.
constexpr int kFrameOrder[CMJScene::kButtonCount] = {kOfferPass, kOfferHu, kOfferGang, kOfferPeng, kOfferChi};

bool ValidButton(int index) { return index >= 1 && index <= CMJScene::kButtonCount; }
bool Watching(CMJGameApp* app) { return app && app->IsWatching(); }
}  // namespace

MJOperationOffer& CMJScene::Offer(int index) {
  // A bad index reads a spare that is emptied first, so nobody acts on it.
  if (ValidButton(index)) return m_offers[index];
  m_offers[kButtonCount + 1] = MJOperationOffer{};
  return m_offers[kButtonCount + 1];
}

uint32_t CMJScene::OperationControlId(int index) const { return ValidButton(index) ? m_buttonControls[index] : 0; }

int CMJScene::IsOperationButtonOn(int index) const { return ValidButton(index) ? m_buttonOn[index] : 0; }

bool CMJScene::AnyOperationButtonOn() const {
  for (int i = 1; i <= kButtonCount; ++i)
    if (m_buttonOn[i]) return true;
  return false;
}

int CMJScene::GetOperationButtonFrame(int index) const { return ValidButton(index) ? m_buttonFrame[index] : 0; }

void CMJScene::CreateOperationButtons() {
  for (int i = 1; i <= kButtonCount; ++i) {
    if (m_buttonControls[i]) continue;
    auto* e = static_cast<ImageEntity*>(Entities().CreateEntity(entity_type::kImage, 0, kOffScreen, kOffScreen,
                                                                 kButtonCell, kButtonCell, 0, 0, 0, kOffFactor));
    Control* c = Entities().CreateControl();
    if (!e || !c) {
      LogLine("操作按钮创建失败");
      continue;
    }
    e->SetImage(GetImageId(kImageButtons), kButtons[i].frame * kButtonCell, 0, kButtonCell, kButtonCell, kNoColourKey);
    e->AttachToRenderer(Surface(), kButtonLayer);
    e->SetDepth(kButtonDepth);
    e->Hide();
    e->Commit();
    Entities().BindControl(c, e, 0);
    m_buttonControls[i] = c->GetId();
    m_buttonFrame[i] = kButtons[i].frame;
    m_buttonOn[i] = 1;
    SetOperationButton(i, 0);
  }
}

void CMJScene::CreateStartControl() {
  if (m_startControl) return;
  auto* e = static_cast<ImageEntity*>(Entities().CreateEntity(entity_type::kImage, 0, kOffScreen, kOffScreen,
                                                               kStartWidth, kStartHeight, 0, 0, 0, kOnFactor));
  Control* c = Entities().CreateControl();
  if (!e || !c) {
    LogLine("开始按钮创建失败");
    return;
  }
  e->SetImage(GetImageId(kImageStart), 0, 0, kStartWidth, kStartHeight, kStartDrawValue);
  // Above the layer's floor, or the mouse never finds it.
  e->SetDepth(kStartDepth);
  e->AttachToRenderer(Surface(), kStartLayer);
  e->Hide();
  e->Commit();
  Entities().BindControl(c, e, 0);
  using namespace control_event;
  Control::SetEventActionPlain(c, kEnter, kEventButtonEnter);
  Control::SetEventActionPlain(c, kLeftClick, kEventStartClick);
  m_startControl = c->GetId();
}

void CMJScene::ShowStartControl(int show) {
  // Through the engine, which looks again for the entity under a resting
  // pointer: the start coming back under it takes the first click.
  if (Control* c = Entities().GetControl(m_startControl)) ShowControl(c, show);
}

void CMJScene::SetOperationButtonFrame(int index, int frame) {
  if (!ValidButton(index)) return;
  m_buttonFrame[index] = frame;
  Control* c = Entities().GetControl(m_buttonControls[index]);
  auto* e = c ? static_cast<ImageEntity*>(Entities().GetEntity(c->GetEntityId())) : nullptr;
  if (!e) return;
  e->SetImage(GetImageId(kImageButtons), frame * kButtonCell, 0, kButtonCell, kButtonCell,
              m_buttonOn[index] ? kOnDrawValue : kNoColourKey);
  e->Commit();
}

void CMJScene::SetOperationButton(int index, int on) {
  if (!ValidButton(index)) return;
  m_buttonOn[index] = on != 0;
  if (index == kOfferGang) SetOperationButtonFrame(index, kFrameGang);
  if (index == kOfferChi) SetOperationButtonFrame(index, kFrameChi);
  Control* c = Entities().GetControl(m_buttonControls[index]);
  auto* e = c ? static_cast<ImageEntity*>(Entities().GetEntity(c->GetEntityId())) : nullptr;
  if (!e) return;
  using namespace control_event;
  e->SetDisplayFactor(on ? kOnFactor : kOffFactor);
  e->SetDrawValue(on ? kOnDrawValue : kNoColourKey);
  e->Commit();
  Control::SetEventActionPlain(c, kEnter, on ? kEventButtonEnter : 0);
  Control::SetEventActionPlain(c, kLeftClick, on ? kButtons[index].event : 0);
}

void CMJScene::ClearOperationButtons(int on) {
  for (int i = 1; i <= kButtonCount; ++i) SetOperationButton(i, on);
}

void CMJScene::ShowOperationButtons(int show) {
  ShowOperationButtonSet(show);
  ShowToolbar(show);
}

void CMJScene::ShowOperationButtonSet(int show) {
  // While the deal is shown the own hand is not, nor are the buttons'
  // places, which follow its layout: an offer waits for the deal's end.
  if (Watching(GetApp()) || m_bDealShown) show = 0;
  const bool chow = GetGameInfo()->GetChowAllowed() != 0;
  for (int i = 1; i <= kButtonCount; ++i) {
    Control* c = Entities().GetControl(m_buttonControls[i]);
    Entity* e = c ? Entities().GetEntity(c->GetEntityId()) : nullptr;
    if (e) ShowEntity(e, show && (i != kOfferChi || chow));
  }
}

void CMJScene::LayoutOperationButtons() {
  // Four buttons without chows; the row ends left of the right seat's hand,
  // 30 pixels above the own hand.
  const bool chow = GetGameInfo()->GetChowAllowed() != 0;
  const int count = chow ? kButtonCount : kButtonCount - 1;
  const int32_t width = count * kButtonCell + (count - 1) * kButtonGap;
  const RECT right = GetHandAreaRect(kMJViewRight);
  const RECT own = GetHandAreaRect(kMJViewOwn);
  const int32_t left = ScreenWidth() - width - (right.right - right.left) - 20;
  const int32_t y = own.top - 30 - kButtonCell / 2;
  int slot = 0;
  for (int index : kFrameOrder) {
    if (index == kOfferChi && !chow) continue;
    Control* c = Entities().GetControl(m_buttonControls[index]);
    Entity* e = c ? Entities().GetEntity(c->GetEntityId()) : nullptr;
    if (!e) continue;
    e->SetPosition(left + slot * (kButtonCell + kButtonGap) + kButtonCell / 2, y);
    e->Commit();
    ++slot;
  }
  Control* c = Entities().GetControl(m_startControl);
  if (Entity* e = c ? Entities().GetEntity(c->GetEntityId()) : nullptr) {
    // On a small screen the own name stands right above the own hand, where
    // the start would hide it between hands: the start rises clear of it.
    int32_t start_y = 6 * ScreenHeight() / 7;
    if (IsSmallScreen())
      start_y = std::min(start_y, int32_t(own.top) - kSmallPlateGap - GetFontHeight() / 2 - kStartGap - kStartHeight / 2);
    e->SetPosition(ScreenWidth() / 2, start_y);
    e->Commit();
  }
  LayoutToolbar();
}

void CMJScene::UpdateOperationButtons() {
  CMJGameApp* app = GetApp();
  const bool watching = Watching(app);
  LayoutOperationButtons();
  ClearOperationButtons(0);
  ShowOperationButtons(watching ? 0 : 1);
  if (watching || !app || GetGameInfo()->GetCurrentChair() != app->GetMyChair()) return;
  if (CheckFlowerInHand()) return;
  CheckConcealedGang();
  ShowHuButton(uint32_t(GetGameInfo()->GetInfoField15()));
}

void CMJScene::ResetOperationButtons() {
  if (Watching(GetApp())) return;
  for (int index : {kOfferPeng, kOfferGang, kOfferChi, kOfferPass, kOfferHu}) SetOperationButton(index, 0);
  if (GetOperationState() == 0) return;
  SetOperationState(0);
  ResetHandSelection();
  UpdateHand(kMJViewOwn);
}

void CMJScene::CheckConcealedGang() {
  MJTileList hand;
  const int capacity = std::min(GetHandCapacity(), kTileListSize);
  for (int i = 0; i < kTileListSize; ++i) {
    const MJTileRecord* r = i < capacity ? GetTileRecord(kAreaHandStanding, kMJViewOwn, i) : nullptr;
    const bool exposed = r && std::find(std::begin(kExposedMarks), std::end(kExposedMarks), r->nMeldKind) !=
                                  std::end(kExposedMarks);
    hand[i] = r && r->bVisible && !exposed ? r->nCode : kMJNoTile;
  }
  MJOperationOffer& kong = Offer(kOfferGang);
  CMJGameInfo* info = GetGameInfo();
  const int32_t found = MJ_CanAnGangAny(hand, kTileListSize, info->GetWildTile1(), info->GetWildTile2(),
                                        GetRuleFlags(), kong.nList);
  int enabled = 0;
  if (found & kKongFoundBit) {
    kong.nCount = CountTileList(kong.nList);
    // A candidate whose tile lies laid down (an exposed pong's) leaves the
    // count; the walk stops at the lowered count, as the offer reads it.
    for (int k = 0; k < kong.nCount && k < MJOperationOffer::kListSize; ++k) {
      const int at = FindHandRecord(kMJViewOwn, kong.nList[k]);
      const MJTileRecord* r = at >= 0 ? GetTileRecord(kAreaHandStanding, kMJViewOwn, at) : nullptr;
      if (r && !r->bStanding) --kong.nCount;
    }
    enabled = kong.nCount > 0;
  }
  kong.bEnabled = enabled;
  SetOperationButton(kOfferGang, enabled);
}

void CMJScene::ShowHuButton(uint32_t bits) {
  MJOperationOffer& win = Offer(kOfferHu);
  win.nTile = GetTileRecord(kAreaHandStanding, kMJViewOwn, 0)->nCode;
  win.bEnabled = (bits & kKnownOptions & kWinBit) != 0;
  SetOperationButton(kOfferHu, win.bEnabled);
}
