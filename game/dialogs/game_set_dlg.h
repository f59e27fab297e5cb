// CGameSetDlg: the settings dialog (dialog 145), four check boxes over the
// game's player settings. The caller fills the fields before DoModal and
// reads them after IDOK.
#pragma once

#include <cstdint>

#include "platform/afx/dialog.h"

class CGameSetDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 145;
  static constexpr int kSilenceBox = 1032;
  static constexpr int kRejectKanPaiAskBox = 1067;
  static constexpr int kQuickCatchBox = 1088;
  static constexpr int kSoundTypeBox = 1033;
  // The sound type the box stands for: the dialect voices.
  static constexpr int32_t kDialectSoundType = 1;

  explicit CGameSetDlg(CWnd* parent = nullptr) : CDialog(kTemplateId, parent) {}

  BOOL OnInitDialog() override;
  void OnOK() override;

  int32_t m_bSilence = 0;
  int32_t m_bRejectKanPaiAsk = 0;
  int32_t m_bQuickCatch = 0;
  int32_t m_nSoundType = 0;
};
