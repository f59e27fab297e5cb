// CMJGdiScene: the table scene of the GDI-drawn table (view type 1). It
// plays as the engine-drawn scene does, on the same records, server events,
// own actions and requests; what differs is how the table shows: every area
// is painted with GDI from the skin's bitmaps into the table view
// (CMJGameTableView), the operation and start buttons are the view's
// windows, the own hand takes the mouse itself, and the dice, the deal and
// the clock's hand play out while the table waits. The chow and kong
// requests take the yes-or-no forms, so nothing is held for the clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "mjtable/scene/mj_scene.h"
#include "platform/gdi/gdi_classes.h"

// What the scene needs of the view it paints into.
class CMJGdiSurface {
 public:
  virtual ~CMJGdiSurface() = default;
  // Paints the table afresh and shows `rect` of it.
  virtual void RepaintArea(const RECT& rect) = 0;
  // Paints the table afresh, `paint` over it, and shows `rect`: a picture
  // that lasts until the next repaint (the rolling dice).
  virtual void PaintOver(const RECT& rect, const std::function<void(HDC)>& paint) = 0;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  virtual void StartViewTimer(UINT_PTR id, UINT period_ms) = 0;
  virtual void KillViewTimer(UINT_PTR id) = 0;
  // The mouse pointer in the view's coordinates.
  virtual POINT GetCursorInView() = 0;
  // The view's buttons, by control id.
  virtual void EnableButton(UINT id, BOOL enable) = 0;
  virtual void ShowButton(UINT id, BOOL show) = 0;
  virtual BOOL IsButtonVisible(UINT id) = 0;
  virtual void PlaceButton(UINT id, const RECT& rect) = 0;
  virtual void SetButtonText(UINT id, const char* text) = 0;
};

class CMJGdiScene : public CMJScene {
 public:
  // The view's buttons.
  static constexpr UINT kStartButton = 1800;
  static constexpr UINT kSeeHandButton = 1801;
  static constexpr UINT kPassButton = 1810;
  static constexpr UINT kHuButton = 1811;
  static constexpr UINT kGangButton = 1812;
  static constexpr UINT kPengButton = 1813;
  static constexpr UINT kChiButton = 1814;
  static constexpr UINT kFirstExtraButton = 1815;
  // Cell sizes of the GDI tile strips.
  static constexpr int kSideCellWidth = 33, kSideCellHeight = 32;  // views 0 and 2
  static constexpr int kFlatCellWidth = 26, kFlatCellHeight = 36;  // views 1 and 3
  static constexpr int kOwnTileWidth = 42, kOwnTileHeight = 60;
  static constexpr int kWallSideCellWidth = 22, kWallSideCellHeight = 23;  // views 0 and 2
  static constexpr int kWallRowCellWidth = 17, kWallRowCellHeight = 26;    // views 1 and 3
  static constexpr int kClockHandCell = 56;
  static constexpr int kDigitWidth = 8, kDigitHeight = 17;
  static constexpr int kDieWidth = 106, kDieHeight = 99;
  static constexpr int kDiceFrames = 9;
  // A raised own tile stands this much higher.
  static constexpr int kRaise = 10;
  // Colour keys: pure blue for tiles and dice, pure green for the clock.
  static constexpr COLORREF kTileKey = 0xFF0000;
  static constexpr COLORREF kClockKey = 0x00FF00;
  // The view's timers: 3 the wild-tile indicator shown large, 4 the flash
  // of a drawn wild tile, and the one-second tick of the turn clock.
  static constexpr UINT_PTR kIndicatorTimer = 3;
  static constexpr UINT_PTR kFlashTimer = 4;
  static constexpr UINT kIndicatorClickMs = 1000;
  static constexpr UINT kIndicatorNewHandMs = 2000;
  static constexpr UINT kFlashMs = 1000;
  // Cursor modes handed back to the view.
  static constexpr int kCursorArrow = 0, kCursorHand = 1, kCursorMove = 2;
  // Clock position that points at the own seat.
  static constexpr int kOwnClockPosition = 6;
  static constexpr uint32_t kRightButtonHeld = 0x2;
  static constexpr DWORD kHoverSoundFlags = 0x11;
  static constexpr COLORREF kLabelColour = 0x00FFFF;
  static constexpr int kLabelLineStep = 20;

  // The pictures, by the names the skin gives them.
  enum Strip : int {
    kClock, kClockHand, kClockDigit, kSmallBack0, kSmallBack1, kBack0, kBack1, kLarge1, kLarge2,
    kMiddle0, kMiddle1, kMiddle2, kMiddle3, kSide0, kSide1, kSide2, kSmall0, kSmall1, kJoker, kHu,
    kDice1, kStripCount = kDice1 + 12
  };
  static const char* StripName(int strip);

  CMJGdiScene();

  // The view's client size; the GDI table keeps the own tiles at 42 x 60.
  void SetViewSize(int width, int height);
  void SetSurface(CMJGdiSurface* surface) { m_pSurface = surface; }
  CMJGdiSurface* ViewSurface() const { return m_pSurface; }
  UINT GetTableViewType() override { return kTableViewGdi; }
  // The table the view starts with: reset, its buttons laid out.
  virtual void StartTable();

  // Loads every picture of the current skin (again on a skin change).
  virtual void ApplySkin();
  void ReloadSkinResources() override { ApplySkin(); }
  virtual HBITMAP LoadSkinBitmap(const char* name);

  // --- Geometry of the GDI table ---
  int GetHandAreaLength(int view) override;
  int GetHandAreaDepth(int view) override;
  RECT GetHandAreaRect(int view) override;
  int32_t GetSystemBarHeight() override { return 0; }

  // --- Painting ---
  // Everything the scene shows, into the view's back buffer.
  virtual void RepaintTable(HDC dc);
  virtual void DrawWall(HDC dc);
  virtual void DrawDiscards(HDC dc, int view);
  virtual void DrawFlowers(HDC dc, int view);
  virtual void DrawThrownMark(HDC dc, int view);
  virtual void DrawHands(HDC dc, int view);
  virtual void DrawIndicatorLarge(HDC dc);
  virtual void DrawClockFace(HDC dc);
  // The dealer and the stake beside the clock, while a hand runs.
  virtual void DrawSeatLabels(HDC dc);
  // Dice 1 and 2 at `frame` of their roll, over the table.
  virtual void DrawDice(int die1, int die2, int frame);
  virtual void PlayDiceFrame(int die1, int die2);
  void UpdateSeatLabels() override;
  void UpdateHand(int view) override;
  void UpdateDiscards(int view) override;
  void UpdateThrownMark(int view) override;
  void UpdateFlowers(int view) override;
  void UpdateWall() override;
  void UpdatePlayerTexts(int view) override;
  void DrawClock() override;
  void RedrawPart(int area) override;
  // The seat whose turn it is shows its last discard as its thrown mark.
  virtual void RefreshTurnSeat();

  // --- The buttons: the view's windows ---
  void SetOperationButton(int index, int on) override;
  void SetOperationButtonFrame(int index, int frame) override;
  void ShowOperationButtons(int show) override;
  void LayoutOperationButtons() override;
  void ShowStartControl(int show) override;
  void ResetOperationButtons() override;
  // The button of an offer index (1 pong ... 5 pass), 0 for none.
  static UINT ButtonOfOffer(int index);

  // --- Server events and the table's life ---
  void OnNewHandData() override;
  void OnHandResult(std::span<const uint8_t> body) override;
  void EnterTable() override;
  void RebuildTable() override;
  void PlayWinEffect(int view) override;
  void OnSortButton() override;
  void RollDiceAnimation() override;
  void AnimateDeal() override;
  void ZQ_MoveClockHand(int from, int to) override;

  // --- Own actions, as the GDI table takes them ---
  void OnPengButton() override;
  void OnGangButton() override;
  void OnChiButton() override;
  void OnPassButton() override;
  void OnStartPressed() override;
  int ExecutePeng() override;
  int ExecuteDraw() override;
  int ExecuteThrow(int index) override;
  void StartOperationTimer() override;
  void OnClockTimeout() override;
  // The tick counts the clock down; automatic play is the engine table's.
  void OnClockTick() override { CMJSceneBase::OnClockTick(); }
  DWORD SendChiStep(int32_t a, int32_t b, MJMeldRecord& record) override;
  DWORD SendGangOnDiscardStep(MJMeldRecord& record, MJTileAnswer& answer) override;
  DWORD SendAddedGangStep(int32_t a, int32_t b, int32_t c, MJMeldRecord& record, MJTileAnswer& answer) override;
  void OnTimer(uint32_t id) override;

  // --- Own-hand mouse input; results are cursor modes ---
  virtual int OnHandMouseMove(uint32_t flags, int x, int y);
  virtual int OnHandRightButtonDown(uint32_t flags, int x, int y);
  virtual int OnHandRightButtonUp(uint32_t flags, int x, int y);
  virtual void OnHandLeftButtonDown(uint32_t flags, int x, int y);
  // The own record whose 42-wide cell holds the view point, or -1.
  int HitOwnTile(int x, int y);
  // First visible record of a seat that stands raised, or -1.
  int GetRaisedTile(int view);
  // Clears every raised flag of the seat, then raises `index` (-1 none).
  void RaiseTile(int view, int index);
  virtual void CancelHandCapture();
  void SnapBackOwnTiles() override;
  virtual int IsWatching();

  struct GdiDrag {
    int32_t nIndex = -1;
    int32_t nCode = kMJNoTile;
    int32_t bNewTile = 0;
    int32_t nOffset = 0;
    int32_t nStartX = 0, nStartY = 0;
    int32_t bDragging = 0;
    int32_t bJustDropped = 0;
    // The grabbed tile follows the pointer, drawn over its neighbours.
    int32_t bMoving = 0;
  };
  const GdiDrag& Drag() const { return m_gdiDrag; }
  int IsIndicatorLarge() const { return m_bIndicatorLarge; }

 protected:
  // Draws cell `index` of a picture at (x, y), the key colour left out.
  void DrawCell(HDC dc, int strip, int index, int cell_w, int cell_h, int x, int y,
                COLORREF key = kTileKey);
  // Draws a whole picture (the standing backs, the win stamp).
  void DrawPicture(HDC dc, int strip, int x, int y);
  SIZE PictureSize(int strip) const;
  // Waits while the table shows something (the app's pause).
  void Pause(DWORD ms) { PauseMs(ms); }
  // A claim that another seat may still beat waits for the clock: one
  // second off it, and the time-out at zero.
  void WaitForTheClaimTime(int state);

 private:
  void DrawOwnHand(HDC dc, const RECT& area);
  void DrawOtherHand(HDC dc, int view, const RECT& area);
  // A tile's face (or back) from the strip of `strip_view`.
  void DrawTileFace(HDC dc, const MJTileRecord& r, int strip_view, int x, int y);
  static int LaidStripView(const MJTileRecord& r);
  void DrawOwnTile(HDC dc, const MJTileRecord& r, int x, int y);
  void DrawWallTile(HDC dc, const MJTileRecord& t, const RECT& side);
  void LowerRaisedTile();
  void DropAt(int index);
  // The standing own record whose cell holds row coordinate `at`, or -1.
  int SlotAt(int at);
  void ShowIndicatorLarge(UINT ms);

  std::array<CBitmap, kStripCount> m_strips;
  CFont m_labelFont;
  CMJGdiSurface* m_pSurface = nullptr;
  GdiDrag m_gdiDrag;
  int m_bIndicatorLarge = 0;
  // The dice roll over the label box; its lines wait until they are down.
  int m_bDiceRolling = 0;
};
