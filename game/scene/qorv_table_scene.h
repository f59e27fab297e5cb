// CQorvTableScene: this game's table scene, the leaf of the mahjong scene
// chain. It fixes the tile set (136 tiles, no flowers, wild tiles), draws
// the wild-tile frame, the stake and dice, keeps the result dialog between
// hands and plays for the own seat when auto-play is on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "engine/widgets/image_button.h"
#include "game/scene/ai_choice.h"
#include "mjtable/scene/mj_scene.h"

class CQorvGameInfo;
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

  // --- Tile set, resources, wild-tile frame, label box; own actions and throw locks ---
  // The tile set: 136 tiles, wild tiles in play, no flowers.
  static constexpr DWORD kQorvRuleFlags = 0x80003001;
  static constexpr int kQorvTileCount = 136;
  static constexpr int kQorvFlowerCapacity = 12;
  static constexpr int kQorvHandCapacity = 18;
  static constexpr int kQorvHandSize = 14;
  DWORD GetRuleFlags() override { return kQorvRuleFlags; }
  int GetTileCount() override { return kQorvTileCount; }
  int GetFlowerCapacity() override { return kQorvFlowerCapacity; }
  int GetHandCapacity() override { return kQorvHandCapacity; }
  int GetHandSize() override { return kQorvHandSize; }
  int IsFlowerTile(int32_t) override { return 0; }

  // Resources and the entities every hand uses.
  static constexpr uint32_t kEventSettleConfirm = 210062;
  static constexpr uint32_t kEventSettleDrag = 210063;
  static constexpr uint32_t kFlowerTimer = 2010;
  // The game shows the result between hands; the table is not entered again.
  void EnterTable() override {}
  void LoadSkin(const char* name) override;
  // The ready icons, the settlement panel with its button, the wild tile's
  // frame and the pictures they use; made once by the table's start-up.
  void CreateCommonEntities() override;
  CQorvButton* CreateButtonEntity(const char* imageName, uint32_t eventId, const char* tipName, uint32_t flags);
  // The game's game-info holder; null when the application holds another kind.
  CQorvGameInfo* GetQorvInfo();

  // The wild tile beside the wall, the stake and dice in the label box.
  virtual void DrawWildTile(int32_t tile, int32_t second);
  void PlayDealAnimation() override;
  void CreateSeatFrames() override;
  void UpdateSeatLabels() override;
  POINT GetAutoPlayIndicatorCentre() override;
  void UpdateSeatAnchors() override;
  void UpdateDiscards(int view) override;
  // -1 for a screen the layout does not know, 1 for 800 x 600, 2 for
  // 1024 x 768, 3 for anything larger.
  int GetScreenSizeClass();
  RECT GetHandAreaRect(int view) override;
  // A back draw that lands on the indicator takes the place two further on.
  int32_t NextBackDrawPosition(int start, int indicator, int tiles, int32_t* drawn) override;

  uint32_t ReadyImage() const { return m_nReadyImage; }
  uint32_t ReadyIconEntity(int chair) const { return chair >= 0 && chair < 4 ? nReadyIcon[chair] : 0; }
  uint32_t SettlePanelEntity() const { return nSettlePanel; }
  CQorvButton* ConfirmButton() const { return pConfirmButton; }
  uint32_t WildTilePlaneEntity() const { return nWildTilePlane; }
  uint32_t DiceImage() const { return m_nDiceImage; }
  uint32_t WildFrameImage() const { return m_nWildFrameImage; }
  uint32_t HuStampImage() const { return m_nHuStampImage; }

  // Own actions with the game's two throw locks: after an own chow no tile
  // of the chowed kind may be thrown until the next own throw; under the
  // throw-lock flag only the tile that just arrived may be thrown.
  int IsSameKindAsInfoTile(int32_t tile);
  int ApplyChowLock();
  void ApplyDrawnTileLock();
  int FindFirstThrowableTile();
  int DeclareHu() override;
  int ExecuteChi(const MJTileList& raised) override;
  int ExecuteThrow(int index) override;
  int ExecuteDraw() override;
  int ExecuteFlower(int index) override;
  int ExecuteConcealedGang(int32_t tile) override;
  int ExecuteAddedGang(int32_t tile) override;
  void OnClockTimeout() override;
  int CheckFlowerInHand() override;
  int CanChiOnDiscard(const MJTileList& hand, int32_t tile, MJTileList& out) override;
  void SetOperationButton(int index, int on) override;
  void LayoutOperationButtons() override;
  void UpdateOperationButtons() override;
  void RebuildTable() override;
  void PlaySeatSound(int view, const char* name) override;
  // Called after each engine frame; an unattended run reports the table by it.
  void SetFrameHook(std::function<void()> hook) { m_frameHook = std::move(hook); }
  void OnFrame() override {
    if (m_frameHook) m_frameHook();
  }
  // Called when the interface thread ran dry while the engine is parked:
  // what changed outside the table (a chat line) has no frame to wait for.
  void SetParkedIdleHook(std::function<void()> hook) { m_parkedIdleHook = std::move(hook); }
  void OnParkedIdle() override {
    if (m_parkedIdleHook) m_parkedIdleHook();
  }

  // Made by the common entities; the engine owns them all.
  uint32_t nReadyIcon[4] = {};
  uint32_t nSettlePanel = 0;
  CQorvButton* pConfirmButton = nullptr;
  uint32_t nWildTilePlane = 0;

 private:
  // The tile the last own arrival brought, kept in the game info.
  void NoteArrivedTile();

  uint32_t m_nReadyImage = 0;
  uint32_t m_nHuStampImage = 0;
  uint32_t m_nDiceImage = 0;
  uint32_t m_nWildFrameImage = 0;
  // Set while the own win is declared: its voice comes with the hand result.
  bool m_bQuietWinCall = false;
  std::function<void()> m_frameHook;
  std::function<void()> m_parkedIdleHook;
  // --- end of tile set, resources and own actions ---

 public:
  // --- Hand events, settlement panel, restart and the result dialog ---
  static constexpr uint32_t kEventQuitAtOnce = 210060;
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
  // Stops one of the game's table-view timers (2010, 2011) when it fires.
  virtual void StopTableTimer(uint32_t id) { KillTableTimer(id); }
  // The player's voice choice of the game settings (1 the dialect voices).
  virtual int GetSoundType() { return m_nSoundType; }
  void SetSoundType(int type) { m_nSoundType = type; }
  // The last result as the dialog shows it; null before the first result.
  CResultDlg* GetResultDlg() const { return pResultDlg.get(); }
  // The main frame re-shows an open result dialog after a restore.
  virtual bool IsResultDialogOpen() const;
  virtual void ShowResultDialogAgain();

 protected:
  // Made on the first result, kept for every later hand.
  virtual void CreateResultDialog();
  void HideClock();
  void ShowEntityById(uint32_t id, int show);

 private:
  // Defined beside the dialog, so that the scene's other files need not see it.
  struct ResultDlgDeleter {
    void operator()(CResultDlg* dlg) const;
  };
  std::unique_ptr<CResultDlg, ResultDlgDeleter> pResultDlg;
  int m_nSoundType = 0;
  // --- end of the hand events block ---

 public:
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
  // --- end of automatic play ---
};
