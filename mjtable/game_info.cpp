/*
 * Reads 32-bit little-endian words out of the hand records and turns them into dice, the round
 * header and pane sizes. Reads go through WordOf over whatever GetHandData returns at that moment,
 * so a subclass supplies the records by overriding the virtual accessors; here the setters store
 * nothing and the tile lists are empty.
 */
#include "mjtable/game_info.h"

#include <algorithm>

#include "mjtable/mj_game_app.h"
#include "platform/core/le_bytes.h"

int32_t CMJGameInfo::WordOf(std::span<const uint8_t> record, size_t n) {
  if (4 * n + 4 > record.size()) return 0;
  return int32_t(LoadLe32(record.data() + 4 * n));
}

bool CMJGameInfo::SetHandData(std::span<const uint8_t>) { return false; }

bool CMJGameInfo::SetHandResult(std::span<const uint8_t>) { return false; }

// Word 14 is bytes 56 to 59, so a record under 60 bytes stays as it is.
void CMJGameInfo::SetStatusWord(uint32_t value) {
  std::span<uint8_t> data = MutableHandData();
  if (data.size() >= 4 * 14 + 4) StoreLe32(data.data() + 4 * 14, value);
}

void CMJGameInfo::GetDice(int32_t (&dice)[4]) {
  for (size_t i = 0; i < 4; ++i) dice[i] = Word(23 + i);
}

int CMJGameInfo::GetTileList(int32_t (&)[kTileListSize]) { return 0; }

int CMJGameInfo::GetChairTileList(int, int32_t (&)[kTileListSize]) { return 0; }

CString CMJGameInfo::FormatRoundHeader() {
  CMJGameApp* app = GetApp();
  const CString dealer = app ? app->GetPlayerNameByChair(GetDealerChair()) : CString();
  const CString label = GetPlayerText();
  CString text;
  // A nonzero score unit shows the silver stake, zero the point stake.
  if (GetScoreUnit())
    text.Format("【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 两\r\n", GetHandNumber(),
                dealer.GetString(), label.GetString(), GetSilverStake());
  else
    text.Format("【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 分\r\n", GetHandNumber(),
                dealer.GetString(), label.GetString(), GetPointStake());
  return text;
}

bool CMJGameInfo::IsSmallScreen() {
  CMJGameApp* app = GetApp();
  return app && app->IsSmallScreen();
}

// Multiplies before dividing, as 14 / 18 alone would be 0: a width of 1024 gives 796, and 800 on a
// small screen gives 622 - 10 = 612.
int CMJGameInfo::GetPaneWidth() {
  CMJGameApp* app = GetApp();
  const int width = app ? int(app->GetScreenSize().cx) : 0;
  return 14 * width / 18 - (IsSmallScreen() ? 10 : 0);
}

int CMJGameInfo::GetPaneHeight() {
  CMJGameApp* app = GetApp();
  return app ? int(app->GetScreenSize().cy) / 6 : 0;
}

SIZE CMJGameInfo::GetMinTableSize() { return IsSmallScreen() ? kMinSmallTable : kMinLargeTable; }

int CMJGameInfo::GetRowHeight() { return IsSmallScreen() && GetTableMode() == 2 ? 72 : 36; }

// Four players need 16 * 4 + 56 = 120 on a small screen, otherwise 32 * 4 + 72 = 200.
int CMJGameInfo::GetListHeight() {
  const int n = GetPlayerCount();
  return IsSmallScreen() ? 16 * n + 56 : 32 * n + 72;
}
