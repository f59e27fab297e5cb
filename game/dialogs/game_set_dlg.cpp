#include "game/dialogs/game_set_dlg.h"

#include "platform/afx/control_styles.h"

BOOL CGameSetDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Any nonzero switch shows checked; the sound box stands only for the
  // dialect voices, so another sound type from the ini shows unchecked.
  CheckDlgButton(kQuickCatchBox, m_bQuickCatch ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kSilenceBox, m_bSilence ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kRejectKanPaiAskBox, m_bRejectKanPaiAsk ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kSoundTypeBox, m_nSoundType == kDialectSoundType ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CGameSetDlg::OnOK() {
  auto checked = [this](int id) { return int32_t(IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0); };
  m_bQuickCatch = checked(kQuickCatchBox);
  m_bSilence = checked(kSilenceBox);
  m_bRejectKanPaiAsk = checked(kRejectKanPaiAskBox);
  m_nSoundType = checked(kSoundTypeBox);
  EndDialog(IDOK);
}
