// The table view the engine runs in: it forwards the window's paint, size,
// mouse, wheel, key, cursor and destroy messages to the attached scene,
// ticks the engine from a 1 ms timer, tells it from a 100 ms hover timer
// when the cursor enters and leaves the window, and keeps the mean of the
// last 100 frame costs. The scene belongs to the application.
//
// An idle engine is parked: the frame timer stops and the hover tick ticks
// the engine, so a table where nothing moves wakes the thread ten times a
// second, and not at all while the cursor is elsewhere: the hover timer
// stops once a tick has found the cursor outside. Work wakes it at once:
// after every burst of messages the thread asks the view
// (WM_IDLEUPDATECMDUI), which brings the 1 ms timer back when the engine
// has something to do, and the hover timer when the cursor is back over
// the window.
#pragma once

#include <cstdint>

#include "engine/core/engine_host.h"
#include "framework/panes/game_table_view.h"

class GameBase;

class CQVGameTableView : public CGameTableView, public EngineHost {
  DECLARE_DYNAMIC(CQVGameTableView)

 public:
  static constexpr UINT kTemplate = 140;
  static constexpr UINT_PTR kFrameTimer = 0;
  static constexpr UINT kFrameTimerMs = 1;
  static constexpr UINT kHoverTimerMs = 100;
  // Idle frames after which the engine is parked.
  static constexpr int32_t kIdleFramesBeforeFrameTicks = 10;
  static constexpr int kCostSlots = 100;

  explicit CQVGameTableView(UINT templateId = kTemplate);

  // 0 when the scene refuses creation.
  int AttachGame(GameBase* game);
  // Only before the view has started.
  void SetInitScreenOnUpdate(int flag);
  void InitEngineScreen();
  GameBase* GetGame() const { return engine_; }
  UINT_PTR GetHoverTimerId() const { return hoverTimer_; }
  bool IsStarted() const { return started_; }
  // How often the engine is ticked now: kFrameTimerMs, or kHoverTimerMs
  // while it is parked.
  UINT FrameTimerMs() const { return frameTimerMs_; }
  bool Parked() const { return frameTimerMs_ != kFrameTimerMs; }
  // The hover timer runs while the cursor is over the window (as its last
  // tick found it), and while a parked engine needs ticks of its own.
  bool HoverTimerRunning() const { return hoverRunning_; }
  // How often to tick the engine as its last tick left it: parked once it
  // has idled kIdleFramesBeforeFrameTicks frames and nothing waits.
  static UINT FrameTimerMsFor(const GameBase& engine);

  // EngineHost.
  bool IsMainWindowVisible() override;
  void InvalidateDevice(const RECT& rect) override;
  void KillEngineTimers() override;
  int32_t AverageFrameTime(int32_t cost) override;

  void OnInitialUpdate() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnDraw(CDC* dc) override;

 protected:
  LRESULT OnGameReady(WPARAM, LPARAM);
  void OnTimer(UINT_PTR id);
  LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM);
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  void OnSize(UINT type, int cx, int cy);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
  void OnLButtonUp(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  LRESULT OnMButtonDownMessage(WPARAM flags, LPARAM point);
  LRESULT OnMButtonUpMessage(WPARAM flags, LPARAM point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  bool ScreenReady() const;
  void TakeWindowOrigin();
  void HoverTick();
  void PaceFrameTimer();
  void PaceHoverTimer();
  void StartHoverTimer();
  // The cursor lies over the window now, whatever the last hover tick saw.
  bool CursorOverWindow();

  GameBase* engine_ = nullptr;
  int32_t costs_[kCostSlots] = {};
  int position_ = 0;
  bool cursorInside_ = false;
  UINT_PTR frameTimer_ = kFrameTimer;
  UINT frameTimerMs_ = kFrameTimerMs;
  UINT_PTR hoverTimer_ = 0;
  bool hoverRunning_ = false;
  bool timersKilled_ = false;  // the engine is done: no timer starts again
  bool started_ = false;
  int initScreenOnUpdate_ = 0;
  int clientWidth_ = 0, clientHeight_ = 0;
};
