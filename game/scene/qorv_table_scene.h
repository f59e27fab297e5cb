// CQorvTableScene: this game's table scene, the leaf of the mahjong scene
// chain. It fixes the tile set (136 tiles, no flowers, wild tiles), draws
// the wild-tile frame, the stake and dice, keeps the result dialog between
// hands and plays for the own seat when auto-play is on.
#pragma once

#include "mjtable/scene/mj_scene.h"

class CQorvTableScene : public CMJScene {
 public:
  CQorvTableScene();
  ~CQorvTableScene() override;

  // Clears the table after a confirmed result; nothing while a hand runs.
  virtual int RestartTable();
  // Shows the ready icon of a chair that pressed start.
  virtual void RedrawSeat(int chair);
  virtual void DrawSettlement();
  // The own hand record that automatic play throws.
  virtual int ChooseAiTile();
  virtual int ScoreAiCandidate(const int* hand, const int* unseen, const int* meldSuits, int i);

  // The main frame re-shows an open result dialog after a restore.
  virtual bool IsResultDialogOpen() const { return false; }
  virtual void ShowResultDialogAgain() {}
};
