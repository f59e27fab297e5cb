// CPlayerDetailPopup and CPlayerDetailDlg: the popup with one player's
// details from the hall (dialog 146): portrait, name, nickname, wealth,
// silver, level, score, experience, disconnect rate, network value, wins,
// losses, draws, win rate, friend and unwelcome marks and whom he watches.
// "刷新" asks the hall for fresh details, "关闭" hides the popup.
//
// The application keeps one CPlayerDetailPopup. It holds the popup's window
// handle, not the dialog object: the dialog deletes itself when its window
// goes (with its owner, the main window), and a later Show makes a new one.
#pragma once

#include <cstdint>

#include "framework/table_records.h"
#include "framework/uikit/hyperlink_static.h"
#include "platform/afx/controls.h"
#include "platform/afx/dialog.h"

class IPlayerDetailSite;

// Sent to the hall: WPARAM the main window, LPARAM the shown player's user id.
constexpr UINT WM_PLAYER_DETAIL_REFRESH = 0x9108;

class CPlayerDetailDlg : public CDialog {
 public:
  static constexpr UINT kTemplateId = 146;
  static constexpr int kPortraitStatic = 1033;
  static constexpr int kCloseLink = 1034;
  static constexpr int kRefreshLink = 1035;
  static constexpr int kNameEdit = 1040;
  static constexpr int kNicknameEdit = 1042;
  static constexpr int kWealthEdit = 1043;
  static constexpr int kSilverEdit = 1044;
  static constexpr int kExperienceEdit = 1045;
  static constexpr int kNetworkEdit = 1046;
  static constexpr int kLevelEdit = 1047;
  static constexpr int kDisconnectRateEdit = 1048;
  static constexpr int kScoreEdit = 1049;
  static constexpr int kWinsEdit = 1050;
  static constexpr int kLossesEdit = 1051;
  static constexpr int kDrawsEdit = 1052;
  static constexpr int kWinRateEdit = 1053;
  static constexpr int kFriendEdit = 1054;
  static constexpr int kUnwelcomeEdit = 1055;
  static constexpr int kWatchingEdit = 1056;
  static constexpr UINT kMissingPortraitIcon = 151;
  static constexpr COLORREF kPortraitMask = 0x808000;
  static constexpr int kPortraitSize = 32;
  static constexpr POINT kPortraitAt{10, 4};
  static constexpr UINT kLinkSound = 29010;

  // Makes the popup as an owned window of `owner`, hidden. Null when it
  // cannot be made (logged); the object is gone then. Otherwise the window
  // owns the object. The site must outlive the window.
  static CPlayerDetailDlg* Make(IPlayerDetailSite& site, HWND owner);

  BOOL OnInitDialog() override;
  void FillPlayer(const PlayerRecord& record);
  void LoadPortrait(int portrait_id);
  const PlayerRecord& GetPlayer() const { return m_player; }
  int GetPortraitCount() const { return m_imgPortrait.GetImageCount(); }

  // The two rates as the popup shows them (games = wins + losses + draws).
  static CString FormatWinRate(const PlayerRecord& record);
  static CString FormatDisconnectRate(const PlayerRecord& record);

 protected:
  explicit CPlayerDetailDlg(IPlayerDetailSite& site) : CDialog(kTemplateId), site_(site) {}
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;
  void PostNcDestroy() override;
  BOOL OnEraseBkgnd(CDC* dc);
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
  void OnClose();
  void OnRefresh();
  DECLARE_MESSAGE_MAP()

 private:
  IPlayerDetailSite& site_;
  PlayerRecord m_player;
  CImageList m_imgPortrait;
  CHyperLinkStatic m_stRefresh;
  CHyperLinkStatic m_stClose;
  bool owned_by_window_ = false;
};

class CPlayerDetailPopup {
 public:
  explicit CPlayerDetailPopup(IPlayerDetailSite& site) : site_(site) {}
  ~CPlayerDetailPopup();
  CPlayerDetailPopup(const CPlayerDetailPopup&) = delete;
  CPlayerDetailPopup& operator=(const CPlayerDetailPopup&) = delete;

  // Places, fills and shows the popup, making it on first use or when its
  // window has gone. False when it cannot be made (logged).
  bool Show(const PlayerRecord& record);
  // The popup while its window lives, else null.
  CPlayerDetailDlg* Find() const;
  HWND GetWindow() const { return Find() ? window_ : nullptr; }

 private:
  void Place(HWND popup);

  IPlayerDetailSite& site_;
  HWND window_ = nullptr;
};
