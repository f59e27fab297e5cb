// CMainFrame: the game's main window. The mahjong frame's layout with the
// game's operation pane and, under it, the tally-and-advert pane; the
// ready message fanned out to the panes; the exit rules (ask the others up
// to twice, then warn of the penalty or refuse) and the exit vote.
#pragma once

#include <cstdint>
#include <span>

#include "game/app/qorv_frame_link.h"
#include "mjtable/panes/mj_frame_wnd.h"

class CAdCombatInfoView;
class CQorvApp;

// The exit-vote popup's answer: wParam the requester's user id, lParam 1 agree, 0 refuse.
constexpr UINT WM_EXIT_VOTE_ANSWER = 0x8D20;
// Posted to itself after a hand result has been shown (an unattended run's step).
constexpr UINT WM_QORV_RESULT_SHOWN = WM_APP + 0x51;

class CMainFrame : public CMJGameFrameWnd, public CQorvFrameLink {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  static constexpr int kTallyRowHeight = 160;
  static constexpr int kMaxExitRequests = 2;
  static constexpr UINT kExitSound = 29015;
  static constexpr int kExitBoxSeconds = 5;
  static constexpr int kQuestionOkCancel = 33;  // OK and Cancel with the question icon
  static constexpr COLORREF kVoteColour = 0x808000;
  static constexpr int kVoteWidth = 200;
  static constexpr int kVoteHeight = 115;
  static constexpr int kVoteHoldSeconds = 30;
  // After a hand result: time for the table to draw it before an unattended run's picture.
  static constexpr UINT_PTR kResultShownTimer = 0x5151;
  static constexpr UINT kResultShownMs = 300;

  CMainFrame();
  ~CMainFrame() override;

  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  int ConfirmExit() override;

  // CQorvFrameLink.
  void ShowExitVote(uint32_t requester_id, std::span<const char, kReasonBytes> reason) override;
  void AddTallyHand(std::span<const uint8_t> hand_result) override;

  CAdCombatInfoView* GetCombatInfoView() const { return m_pCombatInfoView; }
  // The hands the silver tally has a column for; 0 without the pane.
  int GetTallyHandCount() const;
  // The own chair's exit requests in this game.
  int OwnExitRequests();

  // Message handlers; public so that a test can drive them as the window does.
  LRESULT OnGameReady(WPARAM, LPARAM);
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
