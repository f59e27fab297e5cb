// CResultDlg: the hand result, shown modeless over the table after every
// hand: the winner's scoring items with their factors and the total, each
// player's silver and points with the marks of the hand, and the stakes of
// this hand and the next. It is made once and filled again for each hand;
// confirming it hides it and clears the table for the next hand.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/uikit/sort_list_ctrl.h"
#include "game/rules/game_records.h"
#include "platform/afx/dialog.h"

class CMJGameApp;

class CResultDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 274;
  static constexpr int kIconId = 1033;
  static constexpr int kWinnerId = 1090;
  static constexpr int kFansId = 1092;
  static constexpr int kPlayersId = 1093;
  static constexpr int kNextStakeId = 1112;
  static constexpr int kStakeId = 1113;
  // The player columns: name, silver, points, marks.
  static constexpr int kMarkColumn = 3;
  static constexpr int kItemCount = 12;
  static constexpr int kKongRunItem = 10;
  static constexpr int kPiaoRunItem = 11;

  explicit CResultDlg(CWnd* parent = nullptr);
  ~CResultDlg() override;

  // What the dialog asks of the application: names, chairs and portraits.
  void SetApp(CMJGameApp* app) { m_pApp = app; }
  // What confirming the result does besides hiding the dialog.
  void SetOnConfirm(std::function<void()> confirm) { m_onConfirm = std::move(confirm); }
  // The record the next ShowResult shows.
  HandResultRecord& Result() { return m_result; }

  void ShowResult();
  void FillPlayers();
  void FillFans();
  CString GetPlayerLabel(int chair);
  // The scoring item's name; empty outside the twelve.
  static const char* ItemName(int item);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  CWnd* m_pOwnerView = nullptr;
  int32_t m_bClosed = 1;
  CStatic m_stIcon;
  CSortListCtrl m_listFans;
  CSortListCtrl m_listPlayers;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 private:
  void Confirm(int result);
  void AddFanRow(const CString& name, int64_t factor);
  void ShowWinnerIcon(int chair);

  HandResultRecord m_result;
  CMJGameApp* m_pApp = nullptr;
  std::function<void()> m_onConfirm;
  HICON m_hIcon = nullptr;
};
