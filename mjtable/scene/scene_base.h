// CMJSceneBase: the mahjong layer's table scene as records. It holds every
// tile the table shows (wall, hands, discards, flowers, thrown marks) as
// MJTileRecords and keeps them right as hands are dealt, drawn, thrown,
// melded and revealed; the engine-drawn CMJScene binds the visible records
// to entities and draws them. Everything that changes records lives here,
// so it is exercised without a screen.
//
// Every view position, chair, count, wall position and tile code that
// comes from a message or the game info is checked before it indexes a
// record array: a bad one is logged and dropped.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/game_base.h"
#include "mjtable/game_info.h"
#include "mjtable/scene/meld_fields.h"
#include "mjtable/scene/tile_metrics.h"
#include "mjtable/scene/tile_record.h"
#include "mjtable/seat_map.h"

// One entry of the hand's move history: its number in the hand (from 1),
// the move id and the first bytes of the request that made the move.
struct MJMoveRecord {
  static constexpr size_t kRecordBytes = 64;
  uint32_t nSequence = 0;
  uint32_t nMoveId = 0;
  std::array<uint8_t, kRecordBytes> record{};
};

class CMJSceneBase : public GameBase, public CMJSeatMap {
 public:
  // Hand records per seat in use and tiles in a full hand.
  static constexpr int kHandCapacity = 18;
  static constexpr int kHandSize = 14;
  static constexpr int kTileCount = 152;
  // Meld groups a hand block holds (a group is four records from the top).
  static constexpr int kMaxMeldGroups = 4;
  static constexpr int kMeldGroupRecords = 4;

  CMJSceneBase();
  ~CMJSceneBase() override;

  // --- Constants and tile tests ---
  virtual CMJGameInfo* GetGameInfo();
  virtual DWORD GetRuleFlags() { return 0; }
  virtual int GetTileCount() { return kTileCount; }
  virtual int GetFlowerCapacity() { return 0; }
  virtual int GetHandCapacity() { return kHandCapacity; }
  virtual int GetHandSize() { return kHandSize; }
  virtual int IsJokerTile(int32_t code);
  virtual int IsSubstituteTile(int32_t code);
  virtual int IsFlowerTile(int32_t code);
  virtual int IsSmallScreen();

  // --- Tile codes and lists ---
  virtual int32_t GetTileShape(int32_t code);
  virtual int32_t GetTileValue(int32_t code);
  virtual int32_t GetTileIndex(int32_t code);
  virtual int32_t GetTileImageIndex(int32_t code);
  // The number a tile's voice file is named by (the substitute speaks as the wild tile).
  virtual int32_t GetTileVoiceIndex(int32_t code);
  virtual void GetSameFaceCodes(int32_t code, int32_t (&out)[4]);
  virtual void GetOtherCopies(int32_t code, MJTileList& list);
  virtual void ClearTileList(MJTileList& list);
  virtual int CountTileList(const MJTileList& list);
  virtual void RemoveFromTileList(MJTileList& list, int32_t code);

  // Null for an unknown kind or a view or index outside its array.
  MJTileRecord* GetTileRecord(int kind, int view, int index);

  // --- Screen ---
  // The engine's screen size; set when the screen is made.
  void SetScreenSize(int32_t width, int32_t height);
  int32_t ScreenWidth() const { return m_nScreenWidth; }
  int32_t ScreenHeight() const { return m_nScreenHeight; }
  // Height of the system bar the hand areas keep clear of on a large screen.
  virtual int32_t GetSystemBarHeight() { return m_nSystemBarHeight; }
  void SetSystemBarHeight(int32_t height) { m_nSystemBarHeight = height; }
  MJTileMetrics& Metrics() { return m_metrics; }

  // --- Hands ---
  virtual int GetHandAreaLength(int view);
  virtual int GetHandAreaDepth(int view);
  virtual RECT GetHandAreaRect(int view);
  virtual int GetLaidRowTop(int view);
  virtual int GetLaidRowLeft(int view);
  virtual void ResetHands();
  virtual int HasDrawnTile(int view);
  virtual int CountHandRecords(int view);
  virtual int FindHandRecord(int view, int32_t code);
  virtual int KnowsHand(int view);
  virtual void LayDrawnTile(int view, int32_t code);
  virtual int FillHandCodes(int view, const MJTileList& list);
  virtual int FillHandCodesFrom0(int view, const MJTileList& list);
  virtual void SetHandCodes(int view, const MJTileList& list);
  virtual void RebuildHand(int view, const MJTileList& list);
  virtual void RebuildHandFrom0(int view, const MJTileList& list);
  virtual void TakeTileFromHand(int view, int32_t code);
  virtual void InsertDrawnTile(int view);
  virtual void ShiftHandIntoDrawnSlot(int view);
  virtual void RefillHandsFromInfo(int unused);
  virtual int GetSelectedOwnTiles(MJTileList& list);
  virtual void ResetHandSelection();
  virtual int HasLockedOwnTile();
  virtual void LockForChiChoice(const MJTileList& candidates);
  virtual void LockForKongChoice();
  virtual int CheckFlowerInHand();
  virtual int DropSlotAtPoint(int32_t x, int32_t y);
  // End of a drag onto a hand record (-1: onto no record).
  virtual void DropHandTile(int target);
  // Returns the own tiles' entities to their resting places.
  virtual void SnapBackOwnTiles() {}
  virtual int CollectOwnTilesExcept(MJTileList& list, int count, int32_t code);
  virtual int CountOwnHandIndexes(int32_t (&counters)[64]);
  virtual void RevealHand(int view);
  virtual void UpdateHand(int) {}
  virtual void ClearOperationButtons(int) {}

  // Own-hand drag state.
  struct MJDragState {
    int bDragging = 0;
    int nIndex = -1;
    int32_t nCode = kMJNoTile;
    int32_t bNewTile = 0;
  };
  MJDragState& DragState() { return m_drag; }

  // --- Sort ---
  virtual void SortHand(MJTileRecord* records, int first, int last);
  virtual int CompareSortKeys(int32_t a, int32_t b);
  // Sorts a seat's hand block between two indexes (both included).
  void SortHandRange(int view, int first, int last);

  // --- Melds ---
  virtual void AddPengMeld(int view, const MJMeldFields& meld);
  virtual void AddChiMeld(int view, const MJMeldFields& meld);
  virtual void AddGangMeld(int view, const MJMeldFields& meld);
  virtual void AddConcealedGang(int view, const MJMeldFields& meld);
  virtual void AddTileToMeld(int view, const MJMeldFields& meld);
  virtual void TakeMeldTiles(int view, const MJMeldFields& meld);
  virtual void TakeGangTiles(int view, const MJMeldFields& meld);
  virtual void TakeConcealedGangTiles(int view, const MJMeldFields& meld);
  virtual void TakeAddedGangTile(int view, const MJMeldFields& meld);
  virtual void RebuildMeldsFromInfo();
  virtual int CanPengOnDiscard(const MJTileList& hand, int32_t tile, MJTileList& out);
  virtual int CanGangOnDiscard(const MJTileList& hand, int32_t tile, MJTileList& out);
  virtual int CanChiOnDiscard(const MJTileList& hand, int32_t tile, MJTileList& out);
  // The group a new meld of the seat would take, or -1 when none is free.
  int FindFreeMeldGroup(int view);
  // The top record of meld group g, or -1 past the last group.
  int MeldGroupTop(int g);

  // --- Discards, thrown marks, flowers ---
  virtual void ResetDiscards();
  virtual void ResetThrownMarks();
  virtual void ResetFlowers();
  virtual RECT GetDiscardAreaRect(int view);
  virtual void AddDiscard(int view, int32_t code);
  virtual void RebuildDiscardsFromInfo();
  virtual void RebuildFlowersFromInfo();
  virtual void SetAllDiscardsVisible(int visible);
  virtual int GetLastDiscardIndex(int view);
  virtual RECT GetThrownMarkRect(int view);
  virtual void SetThrownMarksVisible(int visible);
  virtual int IsThrownMarkVisible(int view);
  virtual RECT GetFlowerAreaRect(int view);
  virtual RECT GetUsedFlowerAreaRect(int view);
  virtual int CountShownFlowers(int view);

  // --- Seat labels ---
  virtual int GetSeatLabelWidth() { return 212; }
  virtual int GetSeatLabelHeight() { return 120; }
  virtual int GetLabelLift() { return IsSmallScreen() ? 10 : 30; }
  virtual RECT GetSeatLabelRect();
  virtual RECT GetDiceRect();

  // --- Wall ---
  virtual void LayoutWall();
  virtual void SetWallVisible(int visible);
  virtual void ComputeWallStart();
  virtual void GetWallStacksPerSide(int (&counts)[4]);
  virtual int GetSideStackCount(int view);
  virtual int GetSideFirstIndex(int view);
  virtual RECT GetWallSideRect(int view);
  virtual RECT GetWallTileRect(int position);
  virtual RECT GetIndicatorTileRect();
  virtual RECT GetIndicatorLargeRect();
  // Hides one wall position (a draw); a position outside the wall is logged.
  void HideWallPosition(int position);
  // Wall position of the next back draw behind `start`, stepping over the
  // indicator and advancing `drawn`; -1 for an empty ring.
  virtual int32_t NextBackDrawPosition(int start, int indicator, int tiles, int32_t* drawn);

  // --- Turn clock ---
  // Positions 0-7 clockwise; 2v points at view position v.
  struct MJClockState {
    int32_t bVisible = 0;
    int32_t bCounting = 0;
    int32_t nSeconds = 0;
    int32_t bShowDigits = 0;
    int32_t nPointTo = 0;
    int32_t nHandPos = 0;
    int32_t nHandX = 4, nHandY = 4;
    int32_t nDigitX = 24, nDigitY = 25;
    int32_t nOperationState = 0;
    int32_t bClockOwner = 0;
  };
  static constexpr int kClockSize = 65;
  static constexpr int kClockPathSize = 10;
  static constexpr int kIdleCheckStart = 30;
  static constexpr int kIdleCheckEvery = 10;
  virtual void ResetClock();
  virtual int IsClockCounting() { return m_clock.bCounting; }
  void SetClockCounting(int on) { m_clock.bCounting = on; }
  void SetClockOwner(int on) { m_clock.bClockOwner = on; }
  void SetClockVisible(int on) { m_clock.bVisible = on; }
  virtual int GetClockOwner() { return m_clock.bClockOwner; }
  virtual int GetClockSeconds() { return m_clock.nSeconds; }
  virtual void SetClockSeconds(int seconds) { m_clock.nSeconds = seconds; }
  virtual void DecrementClock() { --m_clock.nSeconds; }
  virtual int GetClockSize() { return kClockSize; }
  virtual RECT GetClockRect();
  virtual int GetOperationState() { return m_clock.nOperationState; }
  virtual void SetOperationState(int state) { m_clock.nOperationState = state; }
  virtual int ZQ_GetPointTo();
  virtual void SetPointTo(int position);
  virtual void StartTurnClock();
  // The positions the hand passes on its way (at most ten, -1 after them).
  static void ClockHandPath(int from, int to, int32_t (&path)[kClockPathSize]);
  virtual void ZQ_MoveClockHand(int from, int to);
  virtual void ZQ_Moveing(int32_t* path);
  virtual void DrawClock() {}
  // One second of the table view's tick.
  virtual void OnClockTick();
  // What happens when the countdown reaches zero (the own-turn default).
  virtual void OnClockTimeout() {}
  // The countdown reached zero: the time-out's action, once.
  virtual void OnClockRanOut() { OnClockTimeout(); }
  const MJClockState& Clock() const { return m_clock; }
  int GetIdleTicks() const { return m_nIdleTicks; }
  // A player came back: the idle check starts counting again.
  void ResetIdleTicks() { m_nIdleTicks = 0; }

  // A line of the engine log (pool exhaustion, bad data).
  virtual void LogLine(const char* text) { Log(text); }

  // --- Move history ---
  // A successful move: the throws, laid pongs and chows, kongs and wins are
  // kept in order; any other id goes to OnOtherMove.
  virtual void RecordMove(DWORD move_id, std::span<const uint8_t> record);
  virtual void OnOtherMove(DWORD, std::span<const uint8_t>) {}
  // A new hand starts the history and its numbering again.
  void ClearMoveHistory();
  const std::vector<MJMoveRecord>& MoveHistory() const { return m_moves; }

 protected:
  // Hand block of a view; the caller has checked the view.
  MJTileRecord* Hand(int view) { return m_hands[view]; }
  // The seat's normal direction (the opposite seat).
  int NormalDirection(int view) const;
  int32_t InfoWord(std::span<const uint8_t> record, size_t at) const;
  // Chair to view, or -1 for a chair outside the table.
  int CheckedViewOfChair(int chair);
  // Puts a dragged tile (code and drawn mark) at `to` of the own hand, the
  // tiles between sliding one place toward `from`; the caller has checked both.
  static void MoveHandTile(MJTileRecord* hand, int from, int to, int32_t code, int32_t new_tile);

 private:
  void RebuildHandBody(int view, const MJTileList& list, bool from0);
  void LayMeldGroup(int view, const MJMeldFields& meld, int32_t kind);
  void LayGangGroup(int view, const MJMeldFields& meld, bool concealed);
  void RebuildListsFromInfo(size_t lists_at, size_t counts_at, int capacity, int kind);
  void HideLastStanding(int view);
  void ShiftRecordCodes(MJTileRecord* hand, int from, int to, bool with_new_mark);

  MJTileRecord m_wall[kWallRecords];
  MJTileRecord m_hands[kSeatViews][kHandRecords];
  MJTileRecord m_discards[kSeatViews][kDiscardRecords];
  MJTileRecord m_flowers[kSeatViews][kFlowerRecords];
  MJTileRecord m_thrown[kSeatViews];
  MJDragState m_drag;
  MJClockState m_clock;
  int32_t m_nIdleTicks = 0;
  MJTileMetrics m_metrics;
  CMJGameInfo m_noInfo;
  int32_t m_nScreenWidth = 1024;
  int32_t m_nScreenHeight = 768;
  int32_t m_nSystemBarHeight = 0;
  std::vector<MJMoveRecord> m_moves;
  uint32_t m_nMoveCounter = 0;
};
