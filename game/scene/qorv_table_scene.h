// CQorvTableScene: this game's table scene, the leaf of the mahjong scene
// chain. It fixes the tile set (136 tiles, no flowers, wild tiles), draws
// the wild-tile frame, the stake and dice, keeps the result dialog between
// hands and plays for the own seat when auto-play is on.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/widgets/image_button.h"
#include "mjtable/scene/mj_scene.h"

class CResultDlg;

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

  // --- Hand events, settlement panel, restart and the result dialog ---
  static constexpr uint32_t kEventQuitAtOnce = 210060;
  static constexpr uint32_t kEventSettleConfirm = 210062;
  static constexpr uint32_t kEventSettleDrag = 210063;
  static constexpr uint32_t kFlowerTimer = 2010;
  static constexpr uint32_t kSettleTimer = 2011;
  // The dialect voices count the clock down from files of the sound folder.
  static constexpr int kDialectSoundType = 1;

  void OnNewHandData() override;
  void OnHandResult(std::span<const uint8_t> body) override;
  void OnTileThrown(std::span<const uint8_t> body) override;
  void OnPlayerLeftOrBack(std::span<const uint8_t> body) override;
  int OnGameEvent(EngineEvent event) override;
  // Engine events past the mahjong layer's range; every one is handled.
  virtual int OnDefaultGameEvent(uint32_t eventId, void* param, uint32_t target);
  void OnTimer(uint32_t id) override;
  void PlayAppSound(UINT sound, DWORD flags) override;
  // A file of the program's sound folder; nothing while the game is silent.
  virtual void PlaySoundFile(const char* fileName);
  void ConfirmSettlement();
  // The table view's timers of the game (2010, 2011) end here.
  virtual void StopTableTimer(uint32_t) {}
  // The player's voice choice of the game settings (1 the dialect voices).
  virtual int GetSoundType() { return m_nSoundType; }
  void SetSoundType(int type) { m_nSoundType = type; }
  // The last result as the dialog shows it; null before the first result.
  CResultDlg* GetResultDlg() const { return pResultDlg.get(); }
  // The main frame re-shows an open result dialog after a restore.
  virtual bool IsResultDialogOpen() const;
  virtual void ShowResultDialogAgain();

  // Made by the common entities; the engine owns them all.
  uint32_t nReadyIcon[4] = {};
  uint32_t nSettlePanel = 0;
  CQorvButton* pConfirmButton = nullptr;
  uint32_t nWildTilePlane = 0;

 protected:
  // Made on the first result, kept for every later hand.
  virtual void CreateResultDialog();
  void HideClock();
  void ShowEntityById(uint32_t id, int show);

 private:
  std::unique_ptr<CResultDlg> pResultDlg;
  int m_nSoundType = 0;
  // --- end of the hand events block ---
};
