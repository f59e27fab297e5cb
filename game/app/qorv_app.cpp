#include "game/app/qorv_app.h"

#include "game/frame/main_frame.h"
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
  return CGameApp::ExitInstance();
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
