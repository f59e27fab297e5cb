// CMJGameTableView2: the table pane with the engine-drawn table. The
// engine's host view attaches the scene, ticks the engine and hands it the
// mouse and the keys; this pane adds the turn clock's one-second tick
// (timer 10000), its stop at the end of a hand, and the hand-over of a few
// operations to the scene and the seat painter.
#pragma once

#include "engine/host/engine_host_view.h"
#include "mjtable/mj_table_pane.h"
#include "platform/gdi/gdi_classes.h"

class CMJSceneLink;
class CMJSeatPainter;
class CSkinButton;

class CMJGameTableView2 : public CQVGameTableView, public CMJTablePane {
  DECLARE_DYNCREATE(CMJGameTableView2)

 public:
  static constexpr UINT_PTR kTickTimerId = 10000;
  static constexpr UINT kTickMs = 1000;
  // The skinned operation buttons' colour while they can be pressed.
  static constexpr COLORREF kEnabledButtonColour = 214;

  CMJGameTableView2();

  void StartTickTimer() override;
  void StopTickTimer() override;
  void OnGameOver() override { StopTickTimer(); }
  void PaintBackground(CDC* dc, const RECT& rect) override { DrawBackground(dc, rect); }
  void EnterTable() override;
  virtual CMJSceneLink* GetGame();
  virtual CMJSeatPainter* GetPlayers();
  void RestartTickTimer() override;
  // The arguments are not read: the scene knows where its buttons go.
  virtual void LayoutButtons(int x, int y);
  virtual void EnableSkinButton(CSkinButton& button, BOOL enable);
  virtual void OnSceneHook() {}
  virtual void CreateFonts();
  void ReloadSkin() override;

  CFont& LabelFont() { return m_fontLabel; }
  CFont& BigFont() { return m_fontBig; }

 private:
  CBitmap m_bitmap;
  CFont m_fontLabel;
  CFont m_fontBig;
};
