// CMainFrame: the game's main window. The mahjong frame's layout with the
// game's operation pane and, under it, the tally-and-advert pane; the
// ready message fanned out to the panes; the exit rules (ask the others up
// to twice, then warn of the penalty or refuse) and the exit vote, both
// run by the game's exit dialogs.
#pragma once

#include <cstdint>
#include <span>

#include "game/app/qorv_frame_link.h"
#include "game/dialogs/exit_vote_dlg.h"
#include "mjtable/panes/mj_frame_wnd.h"

class CAdCombatInfoView;
class CQorvApp;

// Posted to itself after a hand result has been shown (an unattended run's step).
constexpr UINT WM_QORV_RESULT_SHOWN = WM_APP + 0x51;

class CMainFrame : public CMJGameFrameWnd, public CQorvFrameLink {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  static constexpr int kTallyRowHeight = 160;
  // After a hand result: time for the table to draw it before an unattended run's picture.
  static constexpr UINT_PTR kResultShownTimer = 0x5151;
  static constexpr UINT kResultShownMs = 300;

  CMainFrame();
  ~CMainFrame() override;

  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  int ConfirmExit() override;

  // CQorvFrameLink.
  void ShowExitVote(uint32_t requester_id, std::span<const char, kReasonBytes> reason) override;
  bool IsExitVoteOpen(uint32_t requester_id) override;
  void AddTallyHand(std::span<const uint8_t> hand_result) override;

  CAdCombatInfoView* GetCombatInfoView() const { return m_pCombatInfoView; }
  // The hands the silver tally has a column for; 0 without the pane.
  int GetTallyHandCount() const;
  // The own chair's exit requests in this game.
  int OwnExitRequests();

  // Message handlers; public so that a test can drive them as the window does.
  LRESULT OnGameReady(WPARAM, LPARAM);
  // The vote popup's answer (WM_EXIT_VOTE_ANSWER): the chat line and the answer request.
  LRESULT OnExitVoteAnswer(WPARAM requester_id, LPARAM agree);
  void OnSize(UINT type, int cx, int cy);

 protected:
  LRESULT OnResultShown(WPARAM, LPARAM);
  void OnTimer(UINT_PTR id);
  // The panes go with the window: the tally's pointer goes first.
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CQorvApp* QorvApp();
  BOOL CreateTableView(CCreateContext* context, int width);
  BOOL CreateRightPanes(CCreateContext* context);

  // A pane of the right column, owned by its window; null once the frame goes.
  CAdCombatInfoView* m_pCombatInfoView = nullptr;
};
