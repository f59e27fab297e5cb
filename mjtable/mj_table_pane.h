// What the mahjong frame asks of its table pane beyond the framework's
// table view, whichever way the table is drawn.
#pragma once

class GameBase;

class CMJTablePane {
 public:
  virtual ~CMJTablePane() = default;
  // Restarts a running tick so that the next second is a full one; nothing
  // when no tick runs.
  virtual void RestartTickTimer() = 0;
  // The scene's table entry after a hand.
  virtual void EnterTable() = 0;
  // The skin's pictures again: the scene's and the seat painter's.
  virtual void ReloadSkin() = 0;
};
