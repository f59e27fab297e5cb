// The auto-play indicator: the 托管 picture in the table's centre while the
// table plays by itself, its text taking a new colour every 100 ms.
#include <cstdlib>

#include "engine/actions/apply.h"
#include "engine/actions/apply_scheduler.h"
#include "engine/kinds/plane_entity.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/mj_scene.h"

namespace {
constexpr int kImageAutoPlay = 17;
constexpr int kIndicatorLayer = 2;
constexpr int32_t kIndicatorDepth = 5010;
// The colour the picture's text starts in, and the timing words that keep
// the colour it has now.
constexpr COLORREF kFirstColour = 0x0000FF;  // red
constexpr size_t kRedWord = 7, kGreenWord = 8, kBlueWord = 9;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kColourLevels = 256;

COLORREF Rgb(int32_t r, int32_t g, int32_t b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }

// Gives the pixels of the present colour a random new one; never done.
int ColourStep(Entity* target, ApplyTiming& timing, EntityManager&, uint32_t) {
  if (!target || target->GetType() != entity_type::kPlane) return 0;
  auto& w = timing.word;
  const int32_t r = std::rand() % kColourLevels, g = std::rand() % kColourLevels, b = std::rand() % kColourLevels;
  const COLORREF next = Rgb(r, g, b);
  // Magenta is no colour at all, and white would vanish on the picture.
  if (next == kNoColourKey || next == kWhite) return 0;
  static_cast<PlaneEntity*>(target)->ReplaceColor(Rgb(w[kRedWord], w[kGreenWord], w[kBlueWord]), next);
  w[kRedWord] = r;
  w[kGreenWord] = g;
  w[kBlueWord] = b;
  target->Commit();
  return 0;
}
}  // namespace

void CMJScene::CreateAutoPlayIndicator() {
  const ImageFrame picture = GetImageFrameById(GetImageId(kImageAutoPlay), 0);
  if (picture.width <= 0 || picture.height <= 0) {
    LogLine("托管图片未能载入");
    return;
  }
  const RECT r = GetSeatLabelRect();
  PlaneEntity* plane = CreatePlaneEntity(kIndicatorLayer, (r.right - r.left) / 2 + r.left,
                                         (r.bottom - r.top) / 2 + r.top, picture.width, picture.height,
                                         kNoColourKey, 0);
  if (!plane) return;
  plane->SetDepth(kIndicatorDepth);
  plane->DrawImage(0, 0,
                   ImageRef{picture.imageId, picture.sourceX, picture.sourceY, picture.width, picture.height},
                   picture.width, picture.height, 0, 1.0, kNoColourKey);
  // Drawing into the plane resamples the picture, so its red text comes out
  // a shade off; the colour step replaces one exact colour, so the text's
  // near-red pixels are set to that red first.
  constexpr uint32_t kNearRed = 24;
  constexpr uint32_t kPlaneRed = 0xFFFF0000;
  uint32_t* pixels = plane->GetPixels();
  const size_t count = size_t(plane->Payload()->Width()) * size_t(plane->Payload()->Height());
  for (size_t i = 0; pixels && i < count; ++i) {
    const uint32_t r = pixels[i] >> 16 & 0xFF, g = pixels[i] >> 8 & 0xFF, b = pixels[i] & 0xFF;
    if (r + kNearRed >= 0xFF && g <= kNearRed && b <= kNearRed) pixels[i] = kPlaneRed;
  }
  plane->Hide();
  plane->Commit();
  m_autoPlayIndicator = plane->GetId();
}

void CMJScene::ShowAutoPlayIndicator(int on) {
  auto* plane = static_cast<PlaneEntity*>(Entities().GetEntity(m_autoPlayIndicator));
  if (!plane) return;
  if (m_autoPlayColourApply) Applies().FinishApply(m_autoPlayColourApply, 1);
  m_autoPlayColourApply = 0;
  if (!on) {
    plane->Hide();
    plane->Commit();
    return;
  }
  // The table's centre moves with the screen.
  const RECT r = GetSeatLabelRect();
  plane->SetPosition((r.right - r.left) / 2 + r.left, (r.bottom - r.top) / 2 + r.top);
  plane->Show();
  plane->Commit();
  ApplyTiming timing = MakeApplyTiming(kIndicatorStepMs, 0, nullptr, 0);
  timing.word[kRedWord] = kFirstColour & 0xFF;
  timing.word[kGreenWord] = kFirstColour >> 8 & 0xFF;
  timing.word[kBlueWord] = kFirstColour >> 16 & 0xFF;
  m_autoPlayColourApply = AddApply(plane->GetId(), timing, ColourStep, 0, 0, 0, kDefaultCancelLevel);
}
