/*
 * Ties the game's parts to one application object and runs them from start-up to exit. The
 * constructor gives the parts their pointer back to the application; start-up then loads the
 * settings before the base start-up and opens the window last. On the way out the settings are
 * saved before the shutdown, and queued server messages are freed after it. The exit counters live
 * in the game info's snapshot bytes, not in a member here.
 */
#include "game/app/qorv_app.h"

#include "framework/kept_settings.h"
#include "game/app/program_resources.h"
#include "game/frame/main_frame.h"
#include "messaging/ozl_log.h"
#include "platform/core/le_bytes.h"
#include "script/engine_interpreter.h"

CQorvApp::CQorvApp() : CMJGameApp(kGameCode, kDefaultPort, kVersionMajor, kVersionMinor) {
  m_connection.SetMJApp(this);
  m_router.SetMJApp(this);
  m_router.SetRunHooks(&m_unattended);
  m_info.SetApp(this);
  m_scene.SetApp(this);
  m_painter.SetApp(this);
}

// m_unattended is declared after the router and the scene, so it is destroyed before them.
// Clearing the hooks first leaves the router no pointer to a destroyed object.
CQorvApp::~CQorvApp() {
  m_router.SetRunHooks(nullptr);
  m_scene.SetFrameHook(nullptr);
  m_scene.SetParkedIdleHook(nullptr);
}

void CQorvApp::StartPlatform() {
  CMJGameApp::StartPlatform();
  // The script interpreter is built into the program: every engine made
  // from now on makes one, as it would find a separate interpreter.
  RegisterScriptInterpreter();
}

const CRuntimeClass* CQorvApp::GetMainFrameClass() { return RUNTIME_CLASS(CMainFrame); }

std::span<const afx::NeededResourceFile> CQorvApp::GetNeededResourceFiles() const { return ProgramResourceFiles(); }

// The order matters: whatever the base start-up or the new window reads from the settings must be
// the ini's values, not the zeros m_settings starts with. A failed base start-up returns before a
// window is made.
BOOL CQorvApp::InitInstance() {
  LoadGameSettings();
  SetPlayerCount(kPlayers);
  m_unattended.Configure(this);
  if (!CMJGameApp::InitInstance()) return FALSE;
  return CreateMainWindow();
}

int CQorvApp::ExitInstance() {
  SaveGameSettings();
  const int code = CGameApp::ExitInstance();
  // The communication thread has stopped: what it posted last is still queued.
  DropQueuedServerMessages();
  return code;
}

BOOL CQorvApp::CreateMainWindow() { return CMJGameApp::CreateMainWindow(); }

void CQorvApp::LoadGameSettings() { SetSettings(::LoadGameSettings(GetGameIniPath())); }

void CQorvApp::SaveGameSettings() {
  const CString ini = GetGameIniPath();
  if (!::SaveGameSettings(ini, m_settings)) TellSettingsNotSaved(ini);
}

// Setting m_settings.soundType by another way would leave the scene with the former sound type.
void CQorvApp::SetSettings(const GameSettings& settings) {
  m_settings = settings;
  m_scene.SetSoundType(settings.soundType);
}

void CQorvApp::AfterHandResultShown() { m_unattended.AfterResultShown(); }

namespace {
bool OnTable(int chair) { return chair >= 0 && chair < kMJChairCount; }
}  // namespace

// Each chair has a 32-bit little-endian counter, so chair 2 is read at kExitCounts + 8. Whatever
// overwrites the snapshot storage also overwrites these counts.
int CQorvApp::GetOwnExitRequests() {
  const int chair = GetMyChair();
  if (!OnTable(chair)) return 0;
  return int32_t(LoadLe32(m_info.SnapshotStorage().data() + CQorvGameInfo::kExitCounts + 4 * size_t(chair)));
}

void CQorvApp::SetOwnExitRequests(int count) {
  const int chair = GetMyChair();
  if (!OnTable(chair)) return;
  StoreLe32(m_info.SnapshotStorage().data() + CQorvGameInfo::kExitCounts + 4 * size_t(chair), uint32_t(count));
}

// A cast of a null pointer gives null, so a missing main window, a frame of another class and a
// missing pane all end in a null handle.
HWND CQorvApp::GetPlayerListWindow() {
  auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
  auto* pane = frame ? dynamic_cast<CWnd*>(frame->GetPlayerView()) : nullptr;
  return pane ? pane->GetSafeHwnd() : nullptr;
}

HWND CQorvApp::GetTableViewWindow() {
  auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
  CWnd* pane = frame ? frame->GetTablePane() : nullptr;
  return pane ? pane->GetSafeHwnd() : nullptr;
}
