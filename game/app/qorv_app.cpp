#include "game/app/qorv_app.h"

#include "game/frame/main_frame.h"
#include "platform/core/le_bytes.h"
#include "platform/core/profile.h"

namespace {

struct SettingKey {
  const char* name;
  int32_t CQorvApp::Settings::*field;
  int fallback;
};
// Read in this order; written QuickCatch first.
constexpr SettingKey kReadOrder[] = {
    {"Silence", &CQorvApp::Settings::silence, 0},
    {"RejectKanPaiAsk", &CQorvApp::Settings::rejectSeeHand, 0},
    {"QuickCatch", &CQorvApp::Settings::quickCatch, 1},
    {"SoundType", &CQorvApp::Settings::soundType, 0},
};
constexpr SettingKey kWriteOrder[] = {kReadOrder[2], kReadOrder[0], kReadOrder[1], kReadOrder[3]};

}  // namespace

CQorvApp::CQorvApp() : CMJGameApp(kGameCode, kDefaultPort, kVersionMajor, kVersionMinor) {
  m_connection.SetMJApp(this);
  m_router.SetMJApp(this);
  m_router.SetRunHooks(&m_unattended);
  m_info.SetApp(this);
  m_scene.SetApp(this);
  m_painter.SetApp(this);
}

CQorvApp::~CQorvApp() { m_router.SetRunHooks(nullptr); }

const CRuntimeClass* CQorvApp::GetMainFrameClass() { return RUNTIME_CLASS(CMainFrame); }

BOOL CQorvApp::InitInstance() {
  LoadGameSettings();
  SetPlayerCount(kPlayers);
  m_unattended.Configure(this);
  if (!CMJGameApp::InitInstance()) return FALSE;
  return CreateMainWindow();
}

int CQorvApp::ExitInstance() {
  SaveGameSettings();
  // The connection first: its worker then posts nothing more to the
  // communication thread, which frees what it still holds when it stops.
  CloseConnection();
  const int code = CGameApp::ExitInstance();
  // The communication thread has stopped: what it posted last is still queued.
  DropQueuedServerMessages();
  return code;
}

BOOL CQorvApp::CreateMainWindow() { return CMJGameApp::CreateMainWindow(); }

void CQorvApp::LoadGameSettings() {
  const CString ini = GetGameIniPath();
  for (const SettingKey& key : kReadOrder)
    m_settings.*key.field = int32_t(GetPrivateProfileInt(kSettingsSection, key.name, key.fallback, ini));
}

void CQorvApp::SaveGameSettings() {
  const CString ini = GetGameIniPath();
  for (const SettingKey& key : kWriteOrder) {
    CString value;
    value.Format("%d", int(m_settings.*key.field));
    WritePrivateProfileString(kSettingsSection, key.name, value, ini);
  }
}

void CQorvApp::AfterHandResultShown() { m_unattended.AfterResultShown(); }

namespace {
bool OnTable(int chair) { return chair >= 0 && chair < kMJChairCount; }
}  // namespace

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
