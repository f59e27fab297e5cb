// CMJGdiScene: the table scene of the GDI-drawn table (view type 1). The
// records are the base scene's; this class gives them the GDI table's hand
// areas, paints them from the skin's tile strips into a device context, and
// handles the own hand's mouse input itself, as there are no engine
// controls to do it.
#pragma once

#include <array>
#include <cstdint>

#include "mjtable/scene/scene_base.h"
#include "mjtable/scene_link.h"
#include "platform/gdi/gdi_classes.h"

// What the scene needs of the view it paints into.
class CMJGdiSurface {
 public:
  virtual ~CMJGdiSurface() = default;
  // Repaints `rect` of the view from a fresh back buffer.
  virtual void RepaintArea(const RECT& rect) = 0;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  virtual void StartViewTimer(UINT_PTR id, UINT period_ms) = 0;
  // The mouse pointer in the view's coordinates.
  virtual POINT GetCursorInView() = 0;
};

class CMJGdiScene : public CMJSceneBase {
 public:
  // Cell sizes of the GDI tile strips.
  static constexpr int kSideCellWidth = 33, kSideCellHeight = 32;  // views 0 and 2
  static constexpr int kFlatCellWidth = 26, kFlatCellHeight = 36;  // views 1 and 3
  static constexpr int kOwnTileWidth = 42, kOwnTileHeight = 60;
  // A raised own tile stands this much higher.
  static constexpr int kRaise = 10;
  static constexpr COLORREF kTileKey = 0xFF0000;
  static constexpr UINT_PTR kIndicatorTimer = 3;
  // The view's one-second tick of the turn clock.
  static constexpr UINT_PTR kTickTimer = 10000;
  static constexpr UINT kIndicatorTimerMs = 1000;
  // Cursor modes handed back to the view.
  static constexpr int kCursorArrow = 0, kCursorHand = 1, kCursorMove = 2;
  // Clock position that points at the own seat.
  static constexpr int kOwnClockPosition = 6;
  static constexpr uint32_t kRightButtonHeld = 0x2;
  static constexpr DWORD kHoverSoundFlags = 0x11;
  static constexpr COLORREF kLabelColour = 0x00FFFF;
  static constexpr int kLabelLineStep = 20;

  // The strips, by the names the skin gives them.
  enum Strip : int {
    kMiddle0, kMiddle1, kMiddle2, kMiddle3, kLarge1, kLarge2, kBack0, kBack1,
    kSide0, kSide1, kSide2, kJoker, kHu, kStripCount
  };
  static const char* StripName(int strip);

  CMJGdiScene();

  // The view's client size; the GDI table keeps the own tiles at 42 x 60.
  void SetViewSize(int width, int height);
  void SetSurface(CMJGdiSurface* surface) { m_pSurface = surface; }
  UINT GetTableViewType() { return 1; }

  // Loads every strip of the current skin (again on a skin change).
  virtual void ApplySkin();
  virtual HBITMAP LoadSkinBitmap(const char* name);

  // --- Geometry of the GDI table ---
  int GetHandAreaLength(int view) override;
  int GetHandAreaDepth(int view) override;
  RECT GetHandAreaRect(int view) override;

  // --- Painting ---
  // Everything the scene shows: wall, discards, thrown marks, hands.
  virtual void RepaintTable(HDC dc);
  virtual void DrawWall(HDC dc);
  virtual void DrawDiscards(HDC dc, int view);
  virtual void DrawThrownMark(HDC dc, int view);
  virtual void DrawHands(HDC dc, int view);
  virtual void DrawIndicatorLarge(HDC dc);
  // The dealer and the stake beside the clock, while a hand runs.
  virtual void DrawSeatLabels(HDC dc);
  virtual void UpdateSeatLabels();
  // The part of the label box beside the clock.
  virtual RECT GetLabelAreaRect();
  void UpdateHand(int view) override;
  virtual void UpdateDiscards(int view);
  virtual void UpdateThrownMark(int view);
  // The seat whose turn it is shows its last discard as its thrown mark.
  virtual void RefreshTurnSeat();

  // --- Own-hand mouse input; results are cursor modes ---
  virtual int OnHandMouseMove(uint32_t flags, int x, int y);
  virtual int OnHandRightButtonDown(uint32_t flags, int x, int y);
  virtual int OnHandRightButtonUp(uint32_t flags, int x, int y);
  virtual void OnHandLeftButtonDown(uint32_t flags, int x, int y);
  void OnTimer(uint32_t id) override;
  // The own record whose 42-wide cell holds the view point, or -1.
  int HitOwnTile(int x, int y);
  // First visible record of a seat that stands raised, or -1.
  int GetRaisedTile(int view);
  // Clears every raised flag of the seat, then raises `index` (-1 none).
  void RaiseTile(int view, int index);
  virtual void CancelHandCapture();

  // The view's buttons; the game's scene acts on them.
  virtual void OnStartPressed() {}
  virtual void OnPengButton() {}
  virtual void OnGangButton() {}
  virtual void OnChiButton() {}
  virtual void OnHuButton() {}
  virtual void OnPassButton() {}
  virtual void OnExtraButton(int) {}
  // Places the operation buttons in a view of this size.
  virtual void LayoutOperationButtons(int, int) {}
  // A running hand entered again: hands, melds and discards from the game info.
  virtual void RestoreFromInfo();

  // The own-turn actions the clicks lead to; the game's scene acts on them.
  virtual void ExecuteThrow(int) {}
  virtual void ExecuteFlower(int) {}
  virtual void ExecuteChi(const MJTileList&) {}
  virtual void ExecuteConcealedGang(int32_t) {}
  virtual void ExecuteAddedGang(int32_t) {}
  virtual int IsWatching();

  // The chow button's offer, kept while the player picks the two tiles.
  MJOperationOffer& ChiOffer() { return m_chiOffer; }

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
  // Draws cell `index` of a strip at (x, y), the blue key left out.
  void DrawCell(HDC dc, int strip, int index, int cell_w, int cell_h, int x, int y);
  // Draws a whole picture (the standing backs, the win stamp).
  void DrawPicture(HDC dc, int strip, int x, int y);
  SIZE PictureSize(int strip) const;

 private:
  void DrawOwnHand(HDC dc, const RECT& area);
  void DrawOtherHand(HDC dc, int view, const RECT& area);
  void DrawTileFace(HDC dc, const MJTileRecord& r, int direction, int x, int y);
  void DrawOwnTile(HDC dc, const MJTileRecord& r, int x, int y);
  void LowerRaisedTile();
  void DropAt(int index);
  // The standing own record whose cell holds row coordinate `at`, or -1.
  int SlotAt(int at);

  std::array<CBitmap, kStripCount> m_strips;
  CFont m_labelFont;
  CMJGdiSurface* m_pSurface = nullptr;
  GdiDrag m_gdiDrag;
  MJOperationOffer m_chiOffer;
  int m_bIndicatorLarge = 0;
};
