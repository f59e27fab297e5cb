// What the mahjong layer calls on the table scene and on the mahjong
// frame's panes. The engine scene and the frame implement these; until
// they exist the application hands out null and the callers skip them.
#pragma once

#include <cstdint>
#include <span>

#include "platform/core/wintypes.h"

// One operation button's offer (1 pong, 2 kong, 3 chow, 4 win, 5 pass).
struct MJOperationOffer {
  static constexpr int kListSize = 32;
  int32_t nChair = -1;
  int32_t nTile = -1;
  int32_t nCount = 0;
  int32_t nList[kListSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t bEnabled = 0;
  int32_t bOtherMayWin = 0;
  int32_t nChoiceSeconds = 0;
  int32_t nGangKind = 0;
};

inline constexpr int kOfferPeng = 1;
inline constexpr int kOfferGang = 2;
inline constexpr int kOfferChi = 3;
inline constexpr int kOfferHu = 4;
inline constexpr int kOfferPass = 5;

// The scene's redraw area that covers everything.
inline constexpr int kRedrawAll = 100;

class CMJSceneLink {
 public:
  virtual ~CMJSceneLink() = default;

  // Server game events; each body lives only during the call.
  virtual void OnNewHandData() = 0;
  virtual void OnHandResult(std::span<const uint8_t> body) = 0;
  virtual void OnTileThrown(std::span<const uint8_t> body) = 0;
  virtual void OnTileDrawn(std::span<const uint8_t> body) = 0;
  virtual void OnSeeHandAnswer(std::span<const uint8_t> body) = 0;
  virtual void OnTilesDealt(std::span<const uint8_t> body) = 0;
  virtual void OnActionTimeout(std::span<const uint8_t> body) = 0;
  virtual void OnPengClaimed(std::span<const uint8_t> body) = 0;
  virtual void OnPengMeld(std::span<const uint8_t> body) = 0;
  virtual void OnChiClaimed(std::span<const uint8_t> body) = 0;
  virtual void OnChiMeld(std::span<const uint8_t> body) = 0;
  virtual void OnGangClaimed(std::span<const uint8_t> body) = 0;
  virtual void OnGangMeld(DWORD message_id, std::span<const uint8_t> body) = 0;
  virtual void OnFlowerReplaced(std::span<const uint8_t> body) = 0;
  virtual void OnPlayerLeftOrBack(std::span<const uint8_t> body) = 0;

  // A successful move for the hand's history (the scene keeps what it wants).
  virtual void RecordMove(DWORD move_id, std::span<const uint8_t> record) = 0;

  // Rebuilding after the game state was fetched again.
  virtual void ResetTable() = 0;
  virtual void RebuildTable() = 0;
  virtual void RedrawPart(int area) = 0;

  // Seats: the name plate of a view position and the hand area it stands by.
  virtual void UpdatePlayerTexts(int view) = 0;
  virtual RECT GetHandAreaRect(int view) = 0;
  // 2 the engine's view, 1 the GDI view.
  virtual UINT GetTableViewType() = 0;
  // The scene keeps its own copies of the table's shape.
  virtual void SetPlayerCount(int count) = 0;
  virtual void SetSeatCount(int count) = 0;
  virtual void SetTableMode(int mode) = 0;
  // The table's entry after a hand result.
  virtual void EnterTable() {}
  // The skin's own resources again; the engine-drawn table has none.
  virtual void ReloadSkinResources() {}
  // Places the operation buttons.
  virtual void LayoutOperationButtons() {}
  // Plays one of the program's sound resources through the scene's sound
  // library without waiting for it; false when no library is loaded.
  virtual bool PlayEffectResource(UINT /*resource_id*/) { return false; }
};

// The mahjong frame's panes as the router sees them.
class CMJPanesLink {
 public:
  virtual ~CMJPanesLink() = default;
  // Chat pane.
  virtual void ShowRoundHeader() = 0;
  virtual void ShowHandResultText(std::span<const uint8_t> body) = 0;
  virtual void ShowPlayerStarted(std::span<const uint8_t> body) = 0;
  virtual void ShowSeeHandAnswer(std::span<const uint8_t> body) = 0;
  // Player list.
  virtual void UpdateResults(std::span<const uint8_t> body) = 0;
  virtual void ShowPlayerCard(uint32_t user_id) = 0;
  // Table view: the one-second tick of the turn clock.
  virtual void StartTickTimer() = 0;
  virtual void StopTickTimer() = 0;
  virtual void RestartTickTimer() = 0;
  virtual void EnterTable() = 0;
  virtual void RepaintTable() = 0;
};
