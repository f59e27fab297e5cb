// CQorvSeatPainter: the game's seat painter; the mahjong layer's painting
// of portraits and names, with the game's fixed voice folders: the
// standard or the dialect set by the sound type setting, one folder per
// voice kind.
#pragma once

#include "mjtable/seat_painter.h"

class CQorvSeatPainter : public CMJSeatPainter {
 public:
  static constexpr int kDialectSoundType = 1;

  void BuildVoiceFolders() override;
};
