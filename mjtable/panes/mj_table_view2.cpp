/*
 * Runs the one-second tick of the table pane and passes table operations on to the scene and the
 * seat painter. Start, stop and restart share the stored timer id, where 0 means that no tick
 * runs. GetGame and GetPlayers look their object up in the app at each call and may give null, in
 * which case the operation does nothing.
 */
#include "mjtable/panes/mj_table_view2.h"

#include "framework/game_app.h"
#include "framework/uikit/skin_button.h"
#include "mjtable/mj_game_app.h"
#include "mjtable/scene_link.h"
#include "mjtable/seat_painter.h"

IMPLEMENT_DYNCREATE(CMJGameTableView2, CQVGameTableView)

namespace {

constexpr int kLabelFontHeight = 16;
constexpr int kBigFontHeight = 40;
constexpr int kBigFontWidth = 24;
constexpr BYTE kStrokePrecision = 3;
constexpr char kLabelFace[] = "楷体_GB2312";
constexpr char kBigFace[] = "System";
constexpr int kEnabledColours[] = {CSkinButton::kBkOut, CSkinButton::kBkIn, CSkinButton::kBkFocus};

CMJGameApp* MJApp() { return dynamic_cast<CMJGameApp*>(GetGameApp()); }

}  // namespace

CMJGameTableView2::CMJGameTableView2() { SetInitScreenOnUpdate(1); }

void CMJGameTableView2::StartTickTimer() {
  // Ends a tick that is already running, so a second start replaces it. SetTimer gives 0 when it
  // fails, and that is stored as no tick.
  if (const UINT_PTR id = GetTickTimerId()) KillTimer(id);
  SetTickTimerId(SetTimer(kTickTimerId, kTickMs));
}

void CMJGameTableView2::StopTickTimer() {
  const UINT_PTR id = GetTickTimerId();
  if (!id) return;
  KillTimer(id);
  SetTickTimerId(0);
}

// Begins a fresh full second, but only for a running tick: called 700 ms into one, the next comes
// after 1000 ms instead of 300. A stopped tick stays stopped.
void CMJGameTableView2::RestartTickTimer() {
  const UINT_PTR id = GetTickTimerId();
  if (!id) return;
  KillTimer(id);
  SetTickTimerId(SetTimer(id, kTickMs));
}

CMJSceneLink* CMJGameTableView2::GetGame() {
  CMJGameApp* app = MJApp();
  return app ? app->GetGameScene() : nullptr;
}

CMJSeatPainter* CMJGameTableView2::GetPlayers() {
  CMJGameApp* app = MJApp();
  return app ? app->GetPlayerTable() : nullptr;
}

void CMJGameTableView2::EnterTable() {
  if (CMJSceneLink* scene = GetGame()) scene->EnterTable();
}

void CMJGameTableView2::LayoutButtons(int, int) {
  if (CMJSceneLink* scene = GetGame()) scene->LayoutOperationButtons();
}

void CMJGameTableView2::EnableSkinButton(CSkinButton& button, BOOL enable) {
  if (enable) {
    for (int index : kEnabledColours) button.SetColor(index, kEnabledButtonColour);
  } else {
    button.SetDefaultColors();
  }
  button.EnableWindow(enable);
}

void CMJGameTableView2::CreateFonts() {
  // CreateFont needs an empty object, so the old fonts go first; this lets the method be called
  // again.
  m_fontLabel.DeleteObject();
  m_fontBig.DeleteObject();
  m_fontLabel.CreateFont(kLabelFontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, kStrokePrecision,
                         CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, kLabelFace);
  m_fontBig.CreateFont(kBigFontHeight, kBigFontWidth, 0, 0, FW_BOLD, 0, 0, 0, GB2312_CHARSET, kStrokePrecision,
                       CLIP_DEFAULT_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH, kBigFace);
}

void CMJGameTableView2::ReloadSkin() {
  if (CMJSceneLink* scene = GetGame()) scene->ReloadSkinResources();
  if (CMJSeatPainter* painter = GetPlayers()) painter->LoadDealerMark();
}
