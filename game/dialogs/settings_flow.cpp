// The application's settings command: the dialog over a copy of the
// settings, and the new values only on OK.
#include "game/dialogs/dialogs.h"
#include "game/dialogs/game_set_dlg.h"
#include "messaging/ozl_log.h"

INT_PTR DoSettingsDialog(ISettingsSite& site, GameSettings& settings) {
  CGameSetDlg dialog(site.GetSettingsParent());
  dialog.m_bSilence = settings.silence;
  dialog.m_bRejectKanPaiAsk = settings.rejectKanPaiAsk;
  dialog.m_bQuickCatch = settings.quickCatch;
  dialog.m_nSoundType = settings.soundType;
  const INT_PTR result = dialog.DoModal();
  if (result == -1) {
    OzlLog("settings dialog %u cannot be made", CGameSetDlg::kTemplateId);
    return result;
  }
  if (result != IDOK) return result;
  settings.silence = dialog.m_bSilence;
  settings.rejectKanPaiAsk = dialog.m_bRejectKanPaiAsk;
  settings.quickCatch = dialog.m_bQuickCatch;
  settings.soundType = dialog.m_nSoundType;
  site.OnSettingsChanged(settings);
  return result;
}
