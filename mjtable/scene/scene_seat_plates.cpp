// The seats' name plates: each player's name beside the seat's hand, in
// yellow once the player is ready, with up to ten markers (the dealer's
// first) on the plate.
#include <algorithm>
#include <cstring>

#include "engine/kinds/image_entity.h"
#include "engine/kinds/plane_entity.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/mj_scene.h"
#include "mjtable/seat_painter.h"

namespace {
constexpr int32_t kOffScreen = -100;
constexpr int kPlateLayer = 2;
constexpr int32_t kPlateDepth = 2000;
constexpr int32_t kMarkerDepth = 2001;
constexpr int32_t kMarkerSize = 30;
// The markers follow the plate's moves, turn and drawing order.
constexpr uint32_t kMarkerLink = link_flag::kMove | link_flag::kZOrder | link_flag::kCommit | link_flag::kRotation;
constexpr COLORREF kReadyColour = 0x00FFFF;
constexpr COLORREF kNameColour = 0xFFFFFF;
// The plates of the side seats read along their hands.
constexpr double kPlateAngles[kSeatViews] = {270, 0, 90, 0};
}  // namespace

// An invalid view gets the spare entry behind the real seats, cleared on each such call, so a
// caller can write to it without touching a seat.
CMJScene::MJSeatPlate& CMJScene::SeatPlate(int view) {
  if (IsViewPos(view)) return m_seatPlates[view];
  m_seatPlates[kSeatViews] = MJSeatPlate{};
  return m_seatPlates[kSeatViews];
}

// An unknown type falls back to entry 0, which MakeSeatFrames leaves at its default and so not in
// use.
const CMJScene::MJMarkerType& CMJScene::MarkerType(int type) const {
  return m_markerTypes[type > 0 && type < kMarkerTypeCount ? type : 0];
}

void CMJScene::CreateSeatFrames() { MakeSeatFrames(0); }

// The marker table is filled first, since the dealer's frame is used to create the marker images.
// Plates start off screen until UpdatePlayerTexts places them.
void CMJScene::MakeSeatFrames(int32_t marker_shift) {
  for (MJMarkerType& type : m_markerTypes) type = MJMarkerType{};
  m_markerTypes[kMarkerDealer] = {1, "庄家", ImageFrame{GetImageId(kImageBuff), 0, 0, kMarkerSize, kMarkerSize, 0}};
  for (int v = 0; v < kSeatViews; ++v) {
    MJSeatPlate& seat = m_seatPlates[v];
    // Forgets the old ids first, so a seat whose plate cannot be created holds none.
    seat = MJSeatPlate{};
    PlaneEntity* plate =
        CreatePlaneEntity(kPlateLayer, kOffScreen, kOffScreen, kPlateWidth, kPlateHeight, kNoColourKey, 0);
    if (!plate) continue;
    plate->SetDepth(kPlateDepth);
    plate->Commit();
    seat.nPlate = plate->GetId();
    const POINT origin = plate->GetTopLeft();
    for (int j = 0; j < kMarkerSlots; ++j) {
      ImageEntity* marker =
          CreateImageEntityEx(kPlateLayer, kOffScreen, kOffScreen, m_markerTypes[kMarkerDealer].frame, 0, kNoColourKey);
      if (!marker) continue;
      // Stays hidden until RefreshSeatEntityList finds a type for the slot.
      marker->Hide();
      PlaceMarker(j, origin.x + marker_shift, origin.y, marker);
      marker->SetDepth(kMarkerDepth);
      AddChildEntity(plate->GetId(), marker->GetId(), kMarkerLink);
      marker->Commit();
      seat.nMarkerEntities[j] = marker->GetId();
    }
    // Turned after the markers are linked, so that they turn along with the plate.
    plate->SetAngle(kPlateAngles[v]);
    plate->Commit();
  }
}

void CMJScene::PlaceMarker(int slot, int32_t x, int32_t y, Entity* marker) {
  if (!marker) return;
  marker->SetSize(kMarkerSize, kMarkerSize);
  // Every slot after the first shares one place: two markers show apart.
  marker->SetPosition(x + (slot == 0 ? 30 : 60), y + 25);
}

// Moves the entries above the floor to the front in their order and fills the rest with the floor:
// {0, 5, 0, 2} with floor 0 becomes {5, 2, 0, 0} and returns 2. Working in place is possible
// because kept never passes i.
int CMJScene::CompactAboveFloor(int32_t* list, int count, int32_t floor) {
  if (!list || count <= 0) return 0;
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (list[i] > floor) list[kept++] = list[i];
  std::fill(list + kept, list + count, floor);
  return kept;
}

// Closes the gaps in the seat's marker list, then matches each marker image to its slot. Returns
// the number of markers shown.
int CMJScene::RefreshSeatEntityList(int view) {
  if (!IsViewPos(view)) return 0;
  MJSeatPlate& seat = m_seatPlates[view];
  CompactAboveFloor(seat.nMarkers, kMarkerSlots, 0);
  int shown = 0;
  for (int j = 0; j < kMarkerSlots; ++j) {
    auto* marker = static_cast<ImageEntity*>(Entities().GetEntity(seat.nMarkerEntities[j]));
    if (!marker) continue;
    const int32_t type = seat.nMarkers[j];
    // Only a type of the table draws; any other leaves its slot empty.
    const MJMarkerType& known = MarkerType(type);
    if (type > 0 && known.bInUse) {
      const ImageFrame& f = known.frame;
      marker->SetImage(f.imageId, f.sourceX, f.sourceY, f.width, f.height, kNoColourKey);
      marker->Show();
      ++shown;
    } else {
      marker->Hide();
    }
    marker->Commit();
  }
  return shown;
}

// Types of 0 and below are refused, as 0 stands for an empty slot and would be found in most
// lists.
int CMJScene::HasSeatMarker(int view, int32_t type) {
  if (!IsViewPos(view) || type <= 0) return 0;
  const MJSeatPlate& seat = m_seatPlates[view];
  return std::find(std::begin(seat.nMarkers), std::end(seat.nMarkers), type) != std::end(seat.nMarkers) ? 1 : 0;
}

void CMJScene::AddSeatMarker(int view, int32_t type) {
  if (!IsViewPos(view)) return;
  // Written to the last slot; the refresh then moves it up behind the others, so {1, 0, ...} with
  // type 5 becomes {1, 5, 0, ...}. When ten are held, the last one is replaced.
  m_seatPlates[view].nMarkers[kMarkerSlots - 1] = type;
  RefreshSeatEntityList(view);
}

void CMJScene::ResetRoundCounters() {
  for (int v = 0; v < kSeatViews; ++v) {
    std::fill(std::begin(m_seatPlates[v].nMarkers), std::end(m_seatPlates[v].nMarkers), 0);
    RefreshSeatEntityList(v);
  }
}

// Redraws the name and moves the plate beside the hand; without a plate or a painter nothing
// changes.
void CMJScene::UpdatePlayerTexts(int view) {
  if (!IsViewPos(view)) return;
  auto* plate = static_cast<PlaneEntity*>(Entities().GetEntity(m_seatPlates[view].nPlate));
  CMJGameApp* app = GetApp();
  CMJSeatPainter* painter = app ? app->GetPlayerTable() : nullptr;
  if (!plate || !painter) return;
  const SeatNameBlock& block = painter->Block(view);
  // Wipes the old name, also when the new one is empty and no text is written.
  plate->FillBackColor();
  const int32_t h = GetFontHeight();
  // Names are GBK: two bytes to a character of the font's height.
  const int32_t w = h * int32_t(block.strName.size()) / 2;
  SetFontColor(block.bStarted ? kReadyColour : kNameColour);
  if (!block.strName.empty())
    WriteTextOnPlane(plate->GetId(), kPlateWidth / 2 - w / 2, kPlateHeight / 2 - h / 2, block.strName, nullptr);
  const RECT r = GetHandAreaRect(view);
  const int32_t mid_x = (r.right - r.left) / 2 + r.left, mid_y = (r.bottom - r.top) / 2 + r.top;
  // A small screen has the plate on the table side of the hand; otherwise it lies 25 pixels beyond
  // the outer edge.
  const bool small = IsSmallScreen() != 0;
  POINT at{};
  switch (view) {
    case kMJViewLeft: at = small ? POINT{r.right + kSmallPlateGap, mid_y} : POINT{r.left - 25, mid_y}; break;
    case kMJViewTop: at = small ? POINT{mid_x, r.bottom + kSmallPlateGap} : POINT{mid_x, r.top - 25}; break;
    case kMJViewRight: at = small ? POINT{r.left - kSmallPlateGap, mid_y} : POINT{r.right + 25, mid_y}; break;
    default: at = small ? POINT{mid_x, r.top - kSmallPlateGap} : POINT{mid_x, r.bottom + 25}; break;
  }
  // The markers come along through their link to the plate, so they need no placing here.
  plate->SetPosition(at.x, at.y);
  RefreshSeatEntityList(view);
  plate->Show();
  plate->Commit();
}
