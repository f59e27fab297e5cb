// CQorvSeatPainter: the game's seat painter; the mahjong layer's painting
// of portraits, names and voices serves the game unchanged.
#pragma once

#include "mjtable/seat_painter.h"

class CQorvSeatPainter : public CMJSeatPainter {};
