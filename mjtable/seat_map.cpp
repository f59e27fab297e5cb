/*
 * Translates between the server's chairs and the screen's view positions, always relative to the
 * own chair. Both directions are built on the same next, previous and opposite steps, so they must
 * change together. Without an own chair they answer kMJNoSeat, and with three players the top view
 * has no chair. The size and sound calls pass on to the application and do nothing, or give 0,
 * without one.
 */
#include "mjtable/seat_map.h"

#include "framework/frame_link.h"
#include "framework/panes/game_table_view.h"
#include "mjtable/mj_game_app.h"

namespace {
// Also wraps negative values: -1 gives 3, where a plain % would leave -1.
int Mod4(int value) { return ((value % 4) + 4) % 4; }
}  // namespace

CGameTableView* GetTableView(CMJGameApp* app) {
  CGameFrameLink* frame = app ? app->GetMainFrame() : nullptr;
  return frame ? dynamic_cast<CGameTableView*>(frame->GetTableView()) : nullptr;
}

int CMJSeatMap::OwnChair() const { return m_pApp ? m_pApp->GetMyChair() : -1; }

// Wraps at the player count: with three players chair 2 is followed by 0, with four by 3.
int CMJSeatMap::NextChair(int chair) { return (chair + 1) % ChairModulus(); }

int CMJSeatMap::PrevChair(int chair) { return (chair + ChairModulus() - 1) % ChairModulus(); }

int CMJSeatMap::OppositeChair(int chair) { return Mod4(chair + 2); }

// Takes and returns a view position, not a chair. With three players the left seat is followed by
// the right one, skipping the empty top.
int CMJSeatMap::ChairAfter(int view) {
  if (m_nPlayerCount == 3 && view == kMJViewLeft) return kMJViewRight;
  return Mod4(view + 1);
}

int CMJSeatMap::ChairBefore(int view) {
  if (m_nPlayerCount == 3 && view == kMJViewRight) return kMJViewLeft;
  return Mod4(view + 3);
}

// The order of the tests matters with two players: the next and the previous chair are then the
// same, and the left view wins.
int CMJSeatMap::ChairToViewPos(int chair) {
  const int own = OwnChair();
  if (chair < 0 || chair > 3 || own < 0) return kMJNoSeat;
  if (chair == own) return kMJViewOwn;
  if (chair == NextChair(own)) return kMJViewLeft;
  if (chair == PrevChair(own)) return kMJViewRight;
  if (m_nPlayerCount != 3 && chair == OppositeChair(own)) return kMJViewTop;
  return kMJNoSeat;
}

int CMJSeatMap::ViewPosToChair(int view) {
  const int own = OwnChair();
  if (own < 0) return kMJNoSeat;
  switch (view) {
    case kMJViewOwn: return own;
    case kMJViewLeft: return NextChair(own);
    case kMJViewTop: return m_nPlayerCount == 3 ? kMJNoSeat : OppositeChair(own);
    case kMJViewRight: return PrevChair(own);
    default: return kMJNoSeat;
  }
}

void CMJSeatMap::GetNeighbourChairs(int chair, int& a, int& b) {
  static constexpr int kFour[4][2] = {{1, 3}, {0, 2}, {1, 3}, {0, 2}};
  static constexpr int kThree[4][2] = {{2, 3}, {0, 2}, {0, 3}, {0, 2}};
  a = b = -1;
  if (chair < 0 || chair > 3) return;
  if (m_nPlayerCount == 4) {
    a = kFour[chair][0];
    b = kFour[chair][1];
  } else if (m_nPlayerCount == 3) {
    a = kThree[chair][0];
    b = kThree[chair][1];
  }
}

// Leaves a and b untouched for the own view or an unknown one, so the caller must set them
// beforehand; GetNeighbourChairs resets them to -1 itself.
void CMJSeatMap::GetNeighbourChairsEx(int view, int& a, int& b) {
  switch (view) {
    case kMJViewLeft: a = kMJViewRight; b = kMJViewTop; break;
    case kMJViewTop: a = kMJViewLeft; b = kMJViewRight; break;
    case kMJViewRight: a = kMJViewLeft; b = kMJViewTop; break;
    default: break;
  }
}

int CMJSeatMap::GetViewWidth() { return m_pApp ? m_pApp->GetTableViewSize().cx : 0; }

int CMJSeatMap::GetViewHeight() { return m_pApp ? m_pApp->GetTableViewSize().cy : 0; }

void CMJSeatMap::PlayAppSound(UINT sound, DWORD flags) {
  if (m_pApp) m_pApp->PlaySoundEffect(sound, flags);
}
