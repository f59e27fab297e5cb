// CQorvTableScene: this game's table scene, the leaf of the mahjong scene
// chain. It fixes the tile set (136 tiles, no flowers, wild tiles), draws
// the wild-tile frame, the stake and dice, keeps the result dialog between
// hands and plays for the own seat when auto-play is on.
#pragma once

#include "game/scene/ai_choice.h"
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

  // --- Automatic play (auto_play.cpp) ---
  // Reads the ten weights of the [AI] section; defaults without an ini file.
  void LoadAiWeights() override;
  // One step for the own seat: a win first, a kong on a discard before a
  // pong, an own kong, a pass, else the chosen throw.
  void AutoPlayStep() override;
  const qorv_ai::AiWeights& GetAiWeights() const { return m_aiWeights; }

 private:
  qorv_ai::AiWeights m_aiWeights;
  // The code of the last live own tile not locked, -1 when none is.
  int32_t LastFreeOwnTile();
  // Lays the own kong the kong choice allows, concealed or added to a pong;
  // false when the tile's other copies are nowhere in the hand.
  bool LayOwnKong();

 public:
  // --- End of automatic play ---
};
