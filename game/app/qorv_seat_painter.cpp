/*
 * Gives each seat's name block the folder its voice files are played from, chosen by sound type
 * and voice kind.
 */
#include "game/app/qorv_seat_painter.h"

#include "game/app/qorv_app.h"

void CQorvSeatPainter::BuildVoiceFolders() {
  auto* app = dynamic_cast<CQorvApp*>(GetApp());
  if (!app) return;
  const bool dialect = app->GetSettings().soundType == kDialectSoundType;
  const std::string prefix = app->GetExeDir().str() + (dialect ? "sound\\soundPy\\" : "sound\\soundPt\\");
  for (int chair = 0; chair < GetPlayerCount() && chair < kMJChairCount; ++chair) {
    const int view = ChairToViewPos(chair);
    // A chair without a view position has no block to fill.
    if (view < 0) continue;
    SeatNameBlock& block = MutableBlock(view);
    const int kind = block.nVoiceKind;
    block.strVoiceFolder = prefix + (kind == 0 ? "00" : kind == 1 ? "10" : "") + "\\";
  }
}
