// CExitVoteDlg: the sliding popup in which a player answers another's
// request to leave the game (dialog 3001): the asker's portrait, name and
// reason, and two labels that answer. A click posts WM_EXIT_VOTE_ANSWER
// (asker, 1 agree / 0 refuse) to the owner and starts the popup sinking;
// unanswered it sinks after its hold time and answers nothing. It deletes
// itself; nobody keeps a pointer to it.
#pragma once

#include <span>

#include "framework/uikit/hyperlink_static.h"
#include "framework/uikit/kit_application.h"
#include "framework/uikit/slide_popup_dlg.h"
#include "platform/gdi/gdi_classes.h"

constexpr UINT WM_EXIT_VOTE_ANSWER = 0x8D20;

class CExitVoteDlg : public CSlidePopupDlg {
 public:
  static constexpr UINT kTemplateId = 3001;
  static constexpr UINT kDefaultPortrait = 162;
  static constexpr int kPortraitId = 3003;
  static constexpr int kNameId = 3005;
  static constexpr int kAgreeId = 3006;
  static constexpr int kRefuseId = 3007;
  static constexpr int kReasonId = 3010;
  static constexpr UINT kAnswerSound = 29010;
  static constexpr size_t kReasonBytes = 64;

  // The answer goes to the owner's window, looked up by handle when it is
  // sent: an owner gone by then gets nothing. `application` may be null (no
  // name, the default portrait, no sound); it must outlive the popup.
  CExitVoteDlg(CWnd* owner, IKitApplication* application);
  ~CExitVoteDlg() override;

  void SetRequester(DWORD user) { m_dwRequester = user; }
  DWORD GetRequester() const { return m_dwRequester; }
  // The record's reason field: up to its first NUL, at most 63 bytes.
  void SetReason(std::span<const char> reason);
  const char* GetReason() const { return m_szReason; }

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnAgree() { Answer(1); }
  void OnRefuse() { Answer(0); }
  DECLARE_MESSAGE_MAP()

 private:
  void ShowPortrait();
  void Answer(LPARAM agree);

  HWND m_hOwner = nullptr;
  IKitApplication* application_ = nullptr;
  CBitmap m_bmpPortrait;
  HBITMAP portrait_file_ = nullptr;  // ours while shown
  DWORD m_dwRequester = 0;
  char m_szReason[kReasonBytes] = {};
  CHyperLinkStatic m_stName;
  CHyperLinkStatic m_stRefuse;
  CHyperLinkStatic m_stAgree;
};
