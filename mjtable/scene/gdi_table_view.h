// CMJGameTableView: the table view of the GDI-drawn table (view type 1).
// It double-buffers: the table cloth, the seat names and the scene are
// painted into a back buffer of the view's size and copied to the window
// in one go; a partial repaint paints the same and copies only its area.
// Mouse messages go to the scene's own-hand handlers, timers to the scene.
// The scene belongs to the application.
#pragma once

#include "framework/panes/game_table_view.h"
#include "platform/afx/controls.h"
#include "mjtable/scene/gdi_scene.h"

class CMJSeatPainter;

class CMJGameTableView : public CGameTableView, public CMJGdiSurface {
  DECLARE_DYNCREATE(CMJGameTableView)

 public:
  static constexpr UINT kTemplate = 140;
  static constexpr UINT_PTR kGdiTickTimer = CMJGdiScene::kTickTimer;
  static constexpr UINT kGdiTickMs = 1000;
  static constexpr COLORREF kDefaultTableColour = 0x4000;
  // The view's buttons.
  static constexpr UINT kStartButton = 1800;
  static constexpr UINT kSeeHandButton = 1801;
  static constexpr UINT kPassButton = 1810;
  static constexpr UINT kHuButton = 1811;
  static constexpr UINT kGangButton = 1812;
  static constexpr UINT kPengButton = 1813;
  static constexpr UINT kChiButton = 1814;
  static constexpr UINT kFirstExtraButton = 1815;
  static constexpr int kExtraButtons = 3;
  // The see-hand request locks its button for 15 s.
  static constexpr UINT_PTR kSeeHandLockTimer = 7;
  static constexpr UINT kSeeHandLockMs = 15000;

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

  // CMJGdiSurface.
  void RepaintArea(const RECT& rect) override;
  void CaptureMouse() override;
  void ReleaseMouse() override;
  void StartViewTimer(UINT_PTR id, UINT period_ms) override { SetTimer(id, period_ms); }
  POINT GetCursorInView() override;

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
  void OnExtra0();
  void OnExtra1();
  void OnExtra2();
  DECLARE_MESSAGE_MAP()

 private:
  // Makes the back buffer when the view's size changed; false without one.
  bool EnsureBackBuffer();
  void CreateButtons();
  void LayoutButtons(int cx, int cy);
  void PaintInto(CDC& dc);
  void FreeBackBuffer();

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
