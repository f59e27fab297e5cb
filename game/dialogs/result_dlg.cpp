/*
 * Fills the result dialog of a mahjong hand from one HandResultRecord. The caller writes the
 * record through Result() and then calls ShowResult, which fills the player rows and, when there
 * is a winner, the list of scoring factors with their product. Names and portraits come from the
 * application object, and most steps cope with its absence by leaving them empty. OK and Cancel
 * both end in Confirm, which runs the caller's callback before the dialog closes.
 */
#include "game/dialogs/result_dlg.h"

#include <limits>

#include "framework/frame_link.h"
#include "mjtable/mj_game_app.h"
#include "platform/afx/afx_messages.h"
#include "platform/afx/common_controls.h"
#include "platform/afx/control_styles.h"

namespace {

constexpr int kChairs = 4;
constexpr char kPlayerColumns[] = "用户名|130|银子|70|积分|50|状态|50|";
// Three fields for each column here, against two in the player list, so the two strings go to
// different insert calls. The column counts below must match the strings.
constexpr char kFanColumns[] = "名目|100|0|番数|60|1|";
constexpr int kPlayerColumnCount = 4;
constexpr int kFanColumnCount = 2;

// The dialog's own copy of the scoring items' names, by item id.
constexpr const char* kItemNames[CResultDlg::kItemCount] = {
    "基本胡牌", "无花", "靠响", "单吊", "拉杠", "天胡", "地胡", "3财", "双头子", "上把流局", "杠开", "财飘"};

// Factors come from the wire: a product past what a line can show stops at the top.
int64_t TimesCapped(int64_t total, int64_t factor) {
  constexpr int64_t kTop = std::numeric_limits<int32_t>::max();
  // A factor of zero or less leaves the total alone instead of wiping it out.
  if (factor <= 0) return total;
  // Dividing first avoids overflow in the product. 100 times 4 gives 400, while 2000000000 times 2
  // exceeds the limit and gives 2147483647.
  return total > kTop / factor ? kTop : total * factor;
}

}  // namespace

CResultDlg::CResultDlg(CWnd* parent) : CDialog(kTemplateId, parent), m_pOwnerView(parent) {}

CResultDlg::~CResultDlg() {
  // The window goes while this object is still whole, and before the icon that its static control
  // may be showing.
  if (m_hWnd) DestroyWindow();
  if (m_hIcon) ::DestroyIcon(m_hIcon);
}

const char* CResultDlg::ItemName(int item) { return item >= 0 && item < kItemCount ? kItemNames[item] : ""; }

void CResultDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kIconId, m_stIcon);
  DDX_Control(dx, kFansId, m_listFans);
  DDX_Control(dx, kPlayersId, m_listPlayers);
}

BOOL CResultDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_pApp) SetWindowText(m_pApp->GetGameTitle());
  CGameFrameLink* frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
  const HWND main = frame ? frame->GetSafeHwnd() : nullptr;
  const bool minimised = main && ::IsWindow(main) && ::IsIconic(main);
  // A minimised main window has no useful place on the screen, so the dialog is not centred on its
  // view then.
  CenterWindow(minimised ? nullptr : m_pOwnerView);
  m_listFans.AddExtendedStyle(LVS_EX_FULLROWSELECT);
  m_listPlayers.AddExtendedStyle(LVS_EX_FULLROWSELECT);
  if (m_pApp) m_listPlayers.SetImageList(m_pApp->GetPortraitList(true), LVSIL_SMALL);
  m_listPlayers.InsertColumns(kPlayerColumnCount, CSortListCtrl::SplitSpec(kPlayerColumns));
  m_listFans.InsertColumnsFmt(kFanColumnCount, CSortListCtrl::SplitSpec(kFanColumns));
  return TRUE;
}

// Fills the controls and marks the result as open; it does not change the window's visibility
// itself. A first winner outside 0 to 3 is shown as a drawn hand, with the factor list and the
// icon cleared of the previous hand.
void CResultDlg::ShowResult() {
  m_bClosed = 0;
  FillPlayers();
  const int32_t winner = m_result.FirstWinner();
  if (winner >= 0 && winner < kChairs) {
    FillFans();
    return;
  }
  SetDlgItemText(kWinnerId, "流局!!");
  m_listFans.DeleteAllItems();
  ShowWinnerIcon(-1);
}

CString CResultDlg::GetPlayerLabel(int chair) {
  const CString name = m_pApp ? m_pApp->GetPlayerNameByChair(chair) : CString();
  CString label;
  if (chair == m_result.Banker())
    label.Format("%s(庄)", name.GetString());
  else
    label.Format("%s", name.GetString());
  return label;
}

void CResultDlg::FillPlayers() {
  m_listPlayers.DeleteAllItems();
  const bool drawn = m_result.RoundFlags() == HandResultRecord::kRoundDrawn;
  const int32_t discarder = m_result.Discarder();
  for (int c = 0; c < kChairs; ++c) {
    // Rows go in by chair, and the later marks rely on this by using a chair number as the row.
    const int row = m_listPlayers.InsertItem(c, GetPlayerLabel(c), c);
    CString text;
    text.Format("%2d两", int(m_result.Silver(c)));
    m_listPlayers.SetItemText(row, 1, text);
    text.Format("%2d分", int(m_result.Points(c)));
    m_listPlayers.SetItemText(row, 2, text);
    const char* mark = "";
    // A winner is marked as self-drawn when the discarder is -1, otherwise as winning on a
    // discard. The ready mark is given only in a drawn hand.
    if (m_result.WinnerMark(c) >= 1)
      mark = discarder == -1 ? "自摸" : "胡";
    else if (drawn && m_result.ReadyFlag(c) >= 1)
      mark = "听牌";
    m_listPlayers.SetItemText(row, kMarkColumn, mark);
  }
  // Later marks replace earlier ones in a row.
  if (m_result.ContractUser() != 0 && m_pApp) {
    const int32_t chair = m_pApp->GetTableState().GetChairByUserId(uint32_t(m_result.ContractUser()));
    if (chair >= 0 && chair < kChairs) m_listPlayers.SetItemText(chair, kMarkColumn, "承包");
  }
  // Written last, so a player who is both contract user and discarder ends up with the discarder's
  // mark.
  if (discarder >= 0 && discarder < kChairs && !drawn) m_listPlayers.SetItemText(discarder, kMarkColumn, "放冲");
  CString stake;
  stake.Format("下一局底注：%d两", int(m_result.NextStake()));
  SetDlgItemText(kNextStakeId, stake);
  stake.Format("本局底注：%d两", int(m_result.Stake()));
  SetDlgItemText(kStakeId, stake);
}

void CResultDlg::AddFanRow(const CString& name, int64_t factor) {
  const int row = m_listFans.InsertItem(m_listFans.GetItemCount(), name);
  CString text;
  text.Format("*%lld", static_cast<long long>(factor));
  m_listFans.SetItemText(row, 1, text);
}

// Needs a first winner from 0 to 3, which ShowResult checks before calling. The total is the
// product of the listed factors: items of 2 and 4 followed by a run of 3 give 24.
void CResultDlg::FillFans() {
  const int32_t w = m_result.FirstWinner();
  ShowWinnerIcon(w);
  SetDlgItemText(kWinnerId, m_pApp ? m_pApp->GetPlayerNameByChair(w) : CString());
  m_listFans.DeleteAllItems();
  int64_t total = 1;
  // Item 0, the plain win, is not listed and adds no factor.
  for (int item = 1; item < kKongRunItem; ++item) {
    const int32_t value = m_result.Triple(w, item).multiplier;
    if (value <= 0) continue;
    AddFanRow(CString(ItemName(item)), value);
    total = TimesCapped(total, value);
  }
  const ScoreTriple kongs = m_result.Triple(w, kKongRunItem);
  const ScoreTriple piaos = m_result.Triple(w, kPiaoRunItem);
  CString name;
  // When both runs count, they share one row. Two kongs with factor 4 and one piao with factor 2
  // show as "2杠1飘" and "*8".
  if (kongs.multiplier > 0 && piaos.multiplier > 0) {
    name.Format("%d杠%d飘", int(kongs.count), int(piaos.count));
    const int64_t both = TimesCapped(kongs.multiplier, piaos.multiplier);
    AddFanRow(name, both);
    total = TimesCapped(total, both);
  } else if (kongs.multiplier > 0) {
    name.Format("%s * %d", ItemName(kKongRunItem), int(kongs.count));
    AddFanRow(name, kongs.multiplier);
    total = TimesCapped(total, kongs.multiplier);
  } else if (piaos.multiplier > 0) {
    name.Format("%s * %d", ItemName(kPiaoRunItem), int(piaos.count));
    AddFanRow(name, piaos.multiplier);
    total = TimesCapped(total, piaos.multiplier);
  }
  const int row = m_listFans.InsertItem(m_listFans.GetItemCount(), "总计");
  CString text;
  text.Format("%lld番", static_cast<long long>(total));
  m_listFans.SetItemText(row, 1, text);
}

void CResultDlg::ShowWinnerIcon(int chair) {
  HICON icon = nullptr;
  if (m_pApp && chair >= 0)
    if (CImageList* portraits = m_pApp->GetPortraitList(false); portraits && portraits->GetSafeHandle())
      icon = portraits->ExtractIcon(chair);
  // The control gets the new icon before the old one is destroyed, so it does not hold a dead
  // handle. A chair of -1 leaves the icon null, which clears the picture.
  if (m_stIcon.m_hWnd) m_stIcon.SetIcon(icon);
  if (m_hIcon) ::DestroyIcon(m_hIcon);
  m_hIcon = icon;
}

BOOL CResultDlg::OnNotify(WPARAM wparam, LPARAM lparam, LRESULT* result) {
  const auto* head = reinterpret_cast<const NMHDR*>(lparam);
  if (head && head->idFrom == UINT_PTR(kPlayersId) && head->code == NM_CLICK) {
    // Clicks on the player list are reported as handled and stop here, before the base class sees
    // them.
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnNotify(wparam, lparam, result);
}

void CResultDlg::Confirm(int result) {
  // The callback runs while m_bClosed is still 0 and the dialog has not yet ended. It may be
  // unset.
  if (m_onConfirm) m_onConfirm();
  m_bClosed = 1;
  EndDialog(result);
}

void CResultDlg::OnOK() { Confirm(IDOK); }
void CResultDlg::OnCancel() { Confirm(IDCANCEL); }
