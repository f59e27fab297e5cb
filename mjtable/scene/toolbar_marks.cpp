// Two marks of the toolbar's actions on the table: the auto-play indicator
// over the seat labels, recoloured every 100 ms while auto-play runs, and
// the sort pointer that sweeps along the own hand trailing sparks before
// the hand is sorted.
#include <cstdlib>

#include "engine/actions/apply.h"
#include "engine/actions/apply_scheduler.h"
#include "engine/core/entity_manager.h"
#include "engine/image/image_record.h"
#include "engine/kinds/image_entity.h"
#include "engine/kinds/particle_entity.h"
#include "engine/kinds/plane_entity.h"
#include "mjtable/scene/mj_scene.h"

namespace {
constexpr int kMarkLayer = 2;
constexpr int32_t kOffScreen = -100;
constexpr int kImageAutoPlay = 17;
constexpr int kImagePointer = 22;
constexpr int kImageSparks = 23;
constexpr int32_t kIndicatorDepth = 5010;
constexpr uint32_t kRecolourMs = 100;
constexpr COLORREF kFirstColour = 0x0000FF;  // red
constexpr COLORREF kMagenta = 0xFF00FF, kWhite = 0xFFFFFF;
constexpr size_t kColourWord = 7;  // the apply's own words: red, green, blue
constexpr int32_t kPointerDepth = 3000;
constexpr int32_t kSparkDepth = 2990;
constexpr int32_t kSparkCellX = 80, kSparkSize = 20;
constexpr uint32_t kChildFlags = 0x18022;
// The sparks rise from anywhere over a tile: at most 30 steps, 4 px a step.
constexpr int32_t kSparkLife = 30, kSparkRise = 4;
constexpr int32_t kSparksPerRecord = 4;
constexpr int32_t kSparkInterval = 10;
constexpr int32_t kPointerSpeed = 3;
constexpr double kPointerSpeedChange = 0.3;
constexpr double kFadeStep = -0.05;
constexpr UINT kSortSound = 29108;
constexpr DWORD kAsyncNoStop = 0x11;
constexpr int kCancelAll = 3;

COLORREF ColourOf(const ApplyTiming& t) {
  return COLORREF(t.word[kColourWord] & 0xFF) | COLORREF(t.word[kColourWord + 1] & 0xFF) << 8 |
         COLORREF(t.word[kColourWord + 2] & 0xFF) << 16;
}

// One recolouring of the indicator: the colour it changed to last becomes
// a random one; magenta (see-through) and white are skipped for a step.
int RecolourStep(Entity* target, ApplyTiming& timing, EntityManager&, uint32_t) {
  if (!target || target->GetType() != entity_type::kPlane) return 0;
  const int32_t r = rand() % 256, g = rand() % 256, b = rand() % 256;
  const COLORREF next = COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
  if (next == kMagenta || next == kWhite) return 0;
  static_cast<PlaneEntity*>(target)->ReplaceColor(ColourOf(timing), next);
  timing.word[kColourWord] = r;
  timing.word[kColourWord + 1] = g;
  timing.word[kColourWord + 2] = b;
  target->Commit();
  return 0;
}
// Drawing into the plane resamples the picture, so its red text comes out a
// shade off; the step replaces one exact colour, so the near-red pixels are
// set to that red first.
void SnapNearRed(PlaneEntity* plane) {
  constexpr uint32_t kNearRed = 24;
  constexpr uint32_t kPlaneRed = 0xFFFF0000;
  uint32_t* pixels = plane->GetPixels();
  if (!pixels || !plane->Payload()) return;
  const size_t count = size_t(plane->Payload()->Width()) * size_t(plane->Payload()->Height());
  for (size_t i = 0; i < count; ++i) {
    const uint32_t r = pixels[i] >> 16 & 0xFF, g = pixels[i] >> 8 & 0xFF, b = pixels[i] & 0xFF;
    if (r + kNearRed >= 0xFF && g <= kNearRed && b <= kNearRed) pixels[i] = kPlaneRed;
  }
}
}  // namespace

void CMJScene::CreateTableEntities() {
  CreateAutoPlayIndicator();
  CreateTooltip();
  CreateSortPointer();
}

void CMJScene::CreateAutoPlayIndicator() {
  if (m_autoPlayIndicator) return;
  const ImageFrame picture = GetImageFrameById(GetImageId(kImageAutoPlay), 0);
  if (picture.width <= 0 || picture.height <= 0) {
    LogLine("托管图片未能载入");
    return;
  }
  const POINT at = GetAutoPlayIndicatorCentre();
  PlaneEntity* plane = CreatePlaneEntity(kMarkLayer, at.x, at.y, picture.width, picture.height, kNoColourKey, 0);
  if (!plane) return;
  plane->SetDepth(kIndicatorDepth);
  plane->Hide();
  plane->Commit();
  m_autoPlayIndicator = plane->GetId();
}

POINT CMJScene::GetAutoPlayIndicatorCentre() {
  const RECT r = GetSeatLabelRect();
  return {(r.right - r.left) / 2 + r.left, (r.bottom - r.top) / 2 + r.top};
}

void CMJScene::ShowAutoPlayIndicator(int show) {
  Entity* entity = Entities().GetEntity(m_autoPlayIndicator);
  if (!entity || entity->GetType() != entity_type::kPlane) return;
  auto* plane = static_cast<PlaneEntity*>(entity);
  QueueCancelApplies(m_autoPlayIndicator, kCancelAll, cancel_mode::kDropEvent);
  if (!show) {
    plane->Hide();
    plane->Commit();
    return;
  }
  // Drawn afresh, so the recolouring starts from the picture's own red.
  const ImageFrame picture = GetImageFrameById(GetImageId(kImageAutoPlay), 0);
  const POINT at = GetAutoPlayIndicatorCentre();
  plane->SetPosition(at.x, at.y);
  plane->FillBackColor();
  DrawImageOnPlaneEx(m_autoPlayIndicator, 0, 0, picture.width, picture.height, picture, 0, 1.0, kNoColourKey);
  SnapNearRed(plane);
  plane->Show();
  plane->Commit();
  ApplyTiming timing = MakeApplyTiming(kRecolourMs, 0, nullptr, 0);
  timing.word[kColourWord] = int32_t(kFirstColour & 0xFF);
  timing.word[kColourWord + 1] = int32_t(kFirstColour >> 8 & 0xFF);
  timing.word[kColourWord + 2] = int32_t(kFirstColour >> 16 & 0xFF);
  m_autoPlayApply = AddApply(m_autoPlayIndicator, timing, RecolourStep, 0, 0, 0, kDefaultCancelLevel);
}

void CMJScene::CreateSortPointer() {
  if (m_sortPointer) return;
  const ImageFrame hand = GetImageFrameById(GetImageId(kImagePointer), 0);
  ImageEntity* pointer = CreateImageEntityEx(kMarkLayer, kOffScreen, kOffScreen, hand, 0, kNoColourKey);
  if (!pointer) {
    LogLine("排序指针创建失败");
    return;
  }
  pointer->SetDepth(kPointerDepth);
  pointer->Commit();
  m_sortPointer = pointer->GetId();
  m_sortSequence = NewEventId();
  const ImageFrame spark{GetImageId(kImageSparks), kSparkCellX, 0, kSparkSize, kSparkSize, 0};
  const int32_t data[] = {Metrics().nOwnWidth, Metrics().nOwnHeight, kSparkLife, kSparkRise, 0};
  for (uint32_t& id : m_sortParticles) {
    ParticleEntity* p = CreateParticleEntity(kMarkLayer, kOffScreen, kOffScreen, spark, ParticleEntity::CreateRisingParticle,
                                             ParticleEntity::StepRisingParticle, 0);
    if (!p) continue;
    LinkChildEntity(pointer, p, kChildFlags);
    p->SetDepth(kSparkDepth);
    p->Show();
    p->Commit();
    p->SetEmission(0, 0, data, std::size(data));
    id = p->GetId();
  }
}

void CMJScene::OnSortButton() {
  // One sweep at a time, never during a claim choice or with a tile locked.
  if ((m_sortSequence && IsApplyRunning(m_sortSequence)) || GetOperationState() != 0 || HasLockedOwnTile()) return;
  PlayAppSound(kSortSound, kAsyncNoStop);
  const int n = CountHandRecords(kMJViewOwn);
  Entity* pointer = Entities().GetEntity(m_sortPointer);
  if (n < 0) return;
  if (!pointer) {
    // Without the pointer the hand is sorted at once.
    OnSortArrived();
    return;
  }
  const int32_t w = Metrics().nOwnWidth, h = Metrics().nOwnHeight;
  pointer->SetSize(3 * w, h);
  pointer->Show();
  const RECT area = GetHandAreaRect(kMJViewOwn);
  const MJTileRecord& last = *GetTileRecord(kAreaHandStanding, kMJViewOwn, n);
  const MJTileRecord& first = *GetTileRecord(kAreaHandStanding, kMJViewOwn, 0);
  const int32_t y = area.top + last.nY + h / 4;
  pointer->SetDisplayFactor(1.0);
  pointer->SetPosition(area.left + last.nX + w, y);
  pointer->Commit();
  for (uint32_t id : m_sortParticles) {
    Entity* e = Entities().GetEntity(id);
    if (!e || e->GetType() != entity_type::kParticle) continue;
    auto* p = static_cast<ParticleEntity*>(e);
    p->SetEmission(uint32_t(kSparksPerRecord * n), kSparkInterval, nullptr, 0);
    AddParticlePlayApply(p, 0, 0, nullptr, 0);
  }
  AddMoveApplyEx(pointer, m_sortSequence, area.left + first.nX, y, kPointerSpeed, 0, 0, kPointerSpeedChange, 0,
                 kEventSortArrived, nullptr, 0, 0);
}

void CMJScene::OnSortArrived() {
  const int last = CountHandRecords(kMJViewOwn);
  if (last >= 0) {
    SortHandRange(kMJViewOwn, HasDrawnTile(kMJViewOwn) ? 0 : 1, last);
    for (int i = 0; i < GetHandCapacity(); ++i) UnbindRecord(GetTileRecord(kAreaHandStanding, kMJViewOwn, i));
    UpdateHand(kMJViewOwn);
  }
  if (Entity* pointer = Entities().GetEntity(m_sortPointer))
    AddFactorApply(pointer, kFadeStep, 0.0, m_sortSequence, 0, 0, nullptr, 0, 0);
}
