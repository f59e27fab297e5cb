// CGameTableView: the base of the table views. It keeps the game's tick
// timer (the application's "game playing" is its id), a cursor mode, and a
// background stretched from a source bitmap to the view's size, or a plain
// colour without one.
#pragma once

#include "framework/frame_link.h"
#include "framework/panes/game_form_view.h"

class CGameTableView : public CGameFormView, public CGameTableViewLink {
  DECLARE_DYNAMIC(CGameTableView)

 public:
  enum CursorMode : int { kArrowCursor = 0, kHandCursor = 1, kMoveCursor = 2 };
  static constexpr UINT_PTR kTickTimer = 1000;
  static constexpr UINT kTickPeriodMs = 1000;

  explicit CGameTableView(UINT template_id);
  ~CGameTableView() override;

  // Restarts the tick timer (the base's id 1000, once a second).
  virtual void StartTickTimer();
  virtual void StopTickTimer();
  // The table's game ended for this client. The base does nothing.
  void OnGameOver() override {}
  // Paints the background of `rect`. The base does nothing.
  virtual void PaintBackground(CDC*, const RECT&) {}

  void OnInitialUpdate() override;
  // Non-zero exactly while the tick timer runs.
  UINT_PTR GetTickTimerId() override { return tick_timer_; }
  int GetViewWidth() const { return LastWidth(); }
  int GetViewHeight() const { return LastHeight(); }
  // Stretches the source bitmap to the client size: 1, or 0 without a source.
  BOOL RebuildBackground();
  // Copies `rect` of the stretched background, or fills it with the
  // background colour when there is none.
  void DrawBackground(CDC* dc, const RECT& rect);

  void SetCursorMode(int mode) { cursor_mode_ = mode; }
  void SetBackgroundColour(COLORREF colour) { background_colour_ = colour; }
  COLORREF GetBackgroundColour() const { return background_colour_; }
  // The picture the background is stretched from; the caller keeps it.
  void SetSourceBitmap(HBITMAP bitmap) { source_bitmap_ = bitmap; }

 protected:
  BOOL OnSetCursor(CWnd* window, UINT hit_test, UINT message);
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  // For derived views that start a timer of their own id as the tick timer.
  void SetTickTimerId(UINT_PTR id) { tick_timer_ = id; }

 private:
  void DeleteStretched();

  int cursor_mode_ = kArrowCursor;
  COLORREF background_colour_ = 0;
  HBITMAP source_bitmap_ = nullptr;
  HBITMAP stretched_ = nullptr;
  HCURSOR hand_;
  HCURSOR arrow_;
  HCURSOR move_;
  UINT_PTR tick_timer_ = 0;
};
