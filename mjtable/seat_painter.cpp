/*
 * Fills one block per view position from the table's player records and repaints the seats from
 * those blocks. Records come by chair and blocks are kept by view, so each access goes through the
 * seat map first. LoadSeatData must come before the voice folders are chosen, since the choice
 * reads the voice kind it stores. Repainting goes to the GDI painter or to the engine scene,
 * depending on the table view type.
 */
#include "mjtable/seat_painter.h"

#include <cstdlib>
#include <ctime>

#include "framework/skin_library.h"
#include "mjtable/game_info.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene_link.h"
#include "platform/core/le_bytes.h"

CMJGameInfo* CMJSeatPainter::GetGameInfo() { return GetApp() ? GetApp()->GetGameInfo() : nullptr; }

void CMJSeatPainter::LoadSeatData() {
  CMJGameApp* app = GetApp();
  if (!app) return;
  for (int view = 0; view < kMJViewCount; ++view) {
    if (!IsSeatInUse(view)) continue;
    const int chair = ViewPosToChair(view);
    if (chair < 0 || chair >= kMJChairCount) continue;
    const PlayerRecord& record = app->GetTableState().Player(chair);
    SeatNameBlock& block = MutableBlock(view);
    block.nChair = chair;
    block.nUserId = record.UserId();
    block.nVoiceKind = int32_t(LoadLe32(record.bytes().data() + kVoiceKindOffset));
    block.strName = record.Name().str();
  }
  BuildVoiceFolders();
}

void CMJSeatPainter::BuildVoiceFolders() {
  CMJGameApp* app = GetApp();
  if (!app) return;
  std::vector<std::string> lists[2];
  app->ListSoundFolders(lists[0], lists[1]);
  // With no folders at all the blocks keep the voice folders they had.
  if (lists[0].empty() && lists[1].empty()) return;
  srand(unsigned(time(nullptr)));
  const std::string base = app->GetExeDir().str() + "sound\\";
  // Copied before the loop, because the picks below erase entries and may empty a list.
  const std::string defaults[2] = {lists[0].empty() ? std::string() : lists[0].front(),
                                   lists[1].empty() ? std::string() : lists[1].front()};
  for (int chair = 0; chair < GetPlayerCount() && chair < kMJChairCount; ++chair) {
    const int view = ChairToViewPos(chair);
    if (view < 0) continue;
    SeatNameBlock& block = MutableBlock(view);
    block.strVoiceFolder = base;
    const int kind = block.nVoiceKind;
    if (kind == 0 || kind == 1) {
      std::vector<std::string>& list = lists[kind];
      if (!list.empty()) {
        // Each pick leaves the list, so players of one kind get different folders while there are
        // enough. With two folders and three such players, the third gets the folder that was
        // listed first.
        const size_t pick = size_t(rand()) % list.size();
        block.strVoiceFolder += list[pick];
        list.erase(list.begin() + std::ptrdiff_t(pick));
      } else {
        block.strVoiceFolder += defaults[kind];
      }
    }
    block.strVoiceFolder += "\\";
  }
}

// Puts the name box along the inner edge of the hand area, centred on it. The side seats swap
// width and height: an area from 100 to 500 with a label width of 120 gives a box from 240 to 360
// down the screen. On an early return rect keeps the caller's values.
void CMJSeatPainter::GetSeatNameRect(int view, RECT& rect) {
  CMJGameApp* app = GetApp();
  CMJSceneLink* scene = app ? app->GetGameScene() : nullptr;
  CMJGameInfo* info = GetGameInfo();
  if (!scene || !info || view < 0 || view >= kMJViewCount) return;
  const RECT r = scene->GetHandAreaRect(view);
  const LONG w = info->GetLabelWidth();
  const LONG h = info->GetLabelHeight();
  const LONG side_top = r.top + (r.bottom - r.top - w) / 2;
  const LONG flat_left = r.left + (r.right - r.left - w) / 2;
  switch (view) {
    case kMJViewLeft: rect = {r.right, side_top, r.right + h, side_top + w}; break;
    case kMJViewTop: rect = {flat_left, r.bottom, flat_left + w, r.bottom + h}; break;
    case kMJViewRight: rect = {r.left - h, side_top, r.left, side_top + w}; break;
    case kMJViewOwn: rect = {flat_left, r.top - h, flat_left + w, r.top}; break;
    default: break;
  }
}

// Centres the text along the label's length w, with room of h for the mark ahead of it when the
// seat deals. For the own seat with w 120, h 20 and cx 60, a dealer's text starts at left + 40 and
// the mark at left + 14. At the left seat the text start lies on the far side of the line and the
// mark above it; at the right seat the text starts low, at top + 80, with the mark below at top +
// 86.
SeatTextPlacement CMJSeatPainter::PlaceSeatText(int view, const RECT& box, int w, int h, int cx, int cy,
                                                bool dealer) {
  const int m = dealer ? h : 0;
  const int left = int(box.left), top = int(box.top);
  SeatTextPlacement p{};
  switch (view) {
    case kMJViewLeft:
      p = {left + (h + cy) / 2, top + (w - cx - m) / 2 + m, left, top + (w - cx - m) / 2 - 6};
      break;
    case kMJViewTop:
    case kMJViewOwn:
      p.text_x = left + (w - cx - m) / 2 + m;
      p.text_y = top + (h - cy) / 2;
      p.mark_x = p.text_x - m - 6;
      p.mark_y = top;
      break;
    case kMJViewRight:
      p.text_x = left + (h - cy) / 2;
      p.text_y = top + (w + cx + m) / 2 - m;
      p.mark_x = left;
      p.mark_y = p.text_y + 6;
      break;
    default: break;
  }
  return p;
}

void CMJSeatPainter::SetAllStarted(int32_t value) {
  for (SeatNameBlock& block : m_blocks) block.bStarted = value;
}

void CMJSeatPainter::SetAllDealerMarks(int32_t value) {
  for (SeatNameBlock& block : m_blocks) block.bDealer = value;
}

void CMJSeatPainter::SetDealerMark(int chair, int32_t value) {
  const int view = ChairToViewPos(chair);
  // The test is needed because a chair without a view gives -1, which the block array's at() would
  // answer with an exception.
  if (view >= 0) MutableBlock(view).bDealer = value;
}

void CMJSeatPainter::MarkStarted(int chair) {
  const int view = ChairToViewPos(chair);
  if (view < 0) return;
  MutableBlock(view).bStarted = 1;
  RedrawSeat(view);
}

// Only repaints; the callers change the block first. Without an application or a scene the engine
// path does nothing.
void CMJSeatPainter::RedrawSeat(int view) {
  if (view < 0 || view >= kMJViewCount) return;
  if (GetTableViewType() == kTableViewGdi) {
    PaintSeatGdi(view);
    return;
  }
  CMJGameApp* app = GetApp();
  if (CMJSceneLink* scene = app ? app->GetGameScene() : nullptr) scene->UpdatePlayerTexts(view);
}

// Clears every dealer mark before setting the one for the current dealer, and sets all flags
// before the first repaint, so no seat is drawn with an old mark.
void CMJSeatPainter::RefreshAllSeats() {
  SetAllDealerMarks(0);
  SetAllStarted(1);
  if (CMJGameInfo* info = GetGameInfo()) SetDealerMark(info->GetDealerChair(), 1);
  for (int view = 0; view < kMJViewCount; ++view)
    if (IsSeatInUse(view)) RedrawSeat(view);
}

// The holder takes ownership and deletes the previous skin's bitmap.
void CMJSeatPainter::LoadDealerMark() { m_dealerMark.Reset(CSkinLibrary::Instance().GetBitmapRes("MJ_ZHUANG")); }
