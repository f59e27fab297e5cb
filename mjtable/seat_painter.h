// CMJSeatPainter: for each view position, who sits there, the player's
// voice folder, and whether the player has started and deals this hand.
// The engine table's name plates and voice players read these blocks; the
// GDI table also paints the names from them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "mjtable/seat_map.h"
#include "mjtable/skin_bitmap.h"
#include "platform/core/wintypes.h"

class CMJGameInfo;

struct SeatNameBlock {
  int32_t nTextX = 0, nTextY = 0;
  int32_t nMarkX = 0, nMarkY = 0;
  uint32_t nUserId = 0;
  int32_t nChair = 0;
  int32_t nVoiceKind = 0;
  int32_t bStarted = 0;
  int32_t bDealer = 0;
  std::string strVoiceFolder;  // ends in a backslash once built
  std::string strName;
  std::string strDisplayText;
};

// Where a GDI seat's name and dealer mark go inside its name box.
struct SeatTextPlacement {
  int32_t text_x, text_y, mark_x, mark_y;
};

class CMJSeatPainter : public CMJSeatMap {
 public:
  // Byte offset of the voice kind in the player record.
  static constexpr size_t kVoiceKindOffset = 68;
  static constexpr uint32_t kStartedColour = 0x00FFFF;
  static constexpr uint32_t kNameColour = 0xFFFFFF;

  virtual CMJGameInfo* GetGameInfo();
  virtual void LoadSeatData();
  virtual void BuildVoiceFolders();
  virtual void GetSeatNameRect(int view, RECT& rect);
  virtual void SetAllStarted(int32_t value);
  virtual void SetAllDealerMarks(int32_t value);
  virtual void SetDealerMark(int chair, int32_t value);
  virtual void RedrawSeat(int view);
  virtual void RefreshAllSeats();
  virtual void MarkStarted(int chair);
  virtual void ResetAllSeats() { RefreshAllSeats(); }
  // The skin's dealer mark, taken again on every skin change.
  virtual void LoadDealerMark();
  HBITMAP GetDealerMark() const { return m_dealerMark.Get(); }

  const SeatNameBlock& Block(int view) const { return m_blocks.at(size_t(view)); }

  // The GDI name layout for a text of cx x cy in the name box `box`.
  static SeatTextPlacement PlaceSeatText(int view, const RECT& box, int label_width, int label_height,
                                         int cx, int cy, bool dealer);

 protected:
  SeatNameBlock& MutableBlock(int view) { return m_blocks.at(size_t(view)); }
  // The GDI repaint of one seat; the GDI table view brings it.
  virtual void PaintSeatGdi(int) {}
  // Every view position in use: all four, or three without the top seat.
  bool IsSeatInUse(int view) const { return view != kMJViewTop || GetPlayerCount() != 3; }

 private:
  std::array<SeatNameBlock, kMJViewCount> m_blocks{};
  CSkinBitmap m_dealerMark;
};
