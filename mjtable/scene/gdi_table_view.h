// CMJGameTableView: the table view of the GDI-drawn table (view type 1).
// It double-buffers: the table cloth, the seat names and the scene are
// painted into a back buffer of the view's size and copied to the window
// in one go; a partial repaint paints the same and copies only its area.
// Mouse messages go to the scene's own-hand handlers, timers to the scene,
// and its buttons (start, see-hand, the five operations) are windows of
// its own that the scene switches. The scene belongs to the application.
#pragma once

#include "framework/panes/game_table_view.h"
#include "mjtable/mj_table_pane.h"
#include "mjtable/scene/gdi_scene.h"
#include "platform/afx/controls.h"

class CMJSeatPainter;

class CMJGameTableView : public CGameTableView, public CMJGdiSurface, public CMJTablePane {
  DECLARE_DYNCREATE(CMJGameTableView)

 public:
  static constexpr UINT kTemplate = 140;
  static constexpr UINT_PTR kGdiTickTimer = CMJScene::kTickTimer;
  static constexpr UINT kGdiTickMs = 1000;
  static constexpr COLORREF kDefaultTableColour = 0x4000;
  static constexpr UINT kStartButton = CMJGdiScene::kStartButton;
  static constexpr UINT kSeeHandButton = CMJGdiScene::kSeeHandButton;
  static constexpr UINT kPassButton = CMJGdiScene::kPassButton;
  static constexpr UINT kHuButton = CMJGdiScene::kHuButton;
  static constexpr UINT kGangButton = CMJGdiScene::kGangButton;
  static constexpr UINT kPengButton = CMJGdiScene::kPengButton;
  static constexpr UINT kChiButton = CMJGdiScene::kChiButton;
  // The see-hand request locks its button for 15 s.
  static constexpr UINT_PTR kSeeHandLockTimer = CMJScene::kSeeHandTimer;
  static constexpr UINT kSeeHandLockMs = 15000;
  static constexpr int kStartWidth = 80, kStartHeight = 30, kStartGap = 6;

  explicit CMJGameTableView(UINT template_id = kTemplate);
  ~CMJGameTableView() override;

  void AttachScene(CMJGdiScene* scene, CMJSeatPainter* painter);
  CMJGdiScene* GetScene() const { return scene_; }

  void OnInitialUpdate() override;
  // Table colour and cloth of the current skin, then the scene's and the
  // seat painter's skin steps.
  void ApplySkin();
  void OnDraw(CDC* dc) override;
  // The paint steps into the back buffer, without the copy.
  void Repaint();
  void PaintBackground(CDC* dc, const RECT& rect) override { DrawBackground(dc, rect); }
  void StartTickTimer() override;
  void OnGameOver() override { StopTickTimer(); }
  int IsPainted() const { return painted_; }

  // CMJTablePane.
  void RestartTickTimer() override;
  void EnterTable() override;
  void ReloadSkin() override { ApplySkin(); }

  // CMJGdiSurface.
  void RepaintArea(const RECT& rect) override;
  void PaintOver(const RECT& rect, const std::function<void(HDC)>& paint) override;
  void CaptureMouse() override;
  void ReleaseMouse() override;
  void StartViewTimer(UINT_PTR id, UINT period_ms) override { SetTimer(id, period_ms); }
  void KillViewTimer(UINT_PTR id) override { KillTimer(id); }
  POINT GetCursorInView() override;
  void EnableButton(UINT id, BOOL enable) override;
  void ShowButton(UINT id, BOOL show) override;
  BOOL IsButtonVisible(UINT id) override;
  void PlaceButton(UINT id, const RECT& rect) override;
  void SetButtonText(UINT id, const char* text) override;

 protected:
  void OnTimer(UINT_PTR id);
  void OnSize(UINT type, int cx, int cy);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  // A quick second click is a press of its own.
  void OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void OnDestroy();
  LRESULT OnGameReady(WPARAM, LPARAM);
  void OnStart();
  void OnSeeHand();
  void OnPeng();
  void OnGang();
  void OnChi();
  void OnHu();
  void OnPass();
  DECLARE_MESSAGE_MAP()

 private:
  // Makes the back buffer when the view's size changed; false without one.
  bool EnsureBackBuffer();
  void CreateButtons();
  void LayoutButtons(int cx, int cy);
  void PaintInto(CDC& dc);
  void FreeBackBuffer();
  // The back buffer's `rect` to the window.
  void ShowArea(const RECT& rect);
  CButton* Button(UINT id);

  CMJGdiScene* scene_ = nullptr;
  CMJSeatPainter* painter_ = nullptr;
  CButton start_, see_hand_;
  CButton operations_[5];
  CBitmap cloth_;
  CDC back_dc_;
  CBitmap back_bitmap_;
  CBitmap* old_bitmap_ = nullptr;
  bool redraw_ = true;
  int painted_ = 0;
};
