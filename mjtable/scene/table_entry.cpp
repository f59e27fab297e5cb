// The table between hands: entered again after a hand's result, with the
// start control back for a seated player, who is pressed for when
// auto-play runs, so an auto-played table goes on by itself.
#include "mjtable/mj_game_app.h"
#include "mjtable/scene/mj_scene.h"
#include "mjtable/seat_painter.h"

void CMJScene::EnterTable() {
  CMJGameApp* app = GetApp();
  if (!app || !app->GetMainFrame() || app->IsGamePlaying() || IsHandRunningHere()) return;
  GetGameInfo()->SetStatusWord(0);
  ResetTable();
  if (CMJSeatPainter* painter = app->GetPlayerTable()) {
    painter->SetAllStarted(0);
    painter->SetAllDealerMarks(0);
  }
  for (uint32_t id : {LabelPlaneEntity(), ClockFaceEntity()})
    if (Entity* e = Entities().GetEntity(id)) {
      e->Hide();
      e->Commit();
    }
  RedrawPart(kRedrawAll);
  if (app->IsWatching()) return;
  ShowOperationButtons(0);
  ShowStartControl(1);
  if (IsAutoPlayOn()) OnStartPressed();
}

void CMJScene::OnStartedPlay() {
  CMJGameApp* app = GetApp();
  // A robot client presses start itself and plays on its own.
  if (app && !app->IsWatching() && !app->IsRejoined() && IsRobot()) {
    OnStartPressed();
    if (!IsAutoPlayOn()) SetAutoPlay();
  }
}
