// CQorvSkinConfig: the game's skin settings; the framework's reading of the
// skin's ini keys serves it unchanged.
#pragma once

#include "framework/game_skin.h"

class CQorvSkinConfig : public CGameSkin {
 public:
  ~CQorvSkinConfig() override = default;
};
