// The sliding popup that asks whether a watcher may look at the player's
// tiles: the asker's portrait and name, and two labels that answer. Each
// click on a label posts WM_SEEHAND_ANSWER (asker, 1 agree / 0 refuse) to
// the owner and starts the popup sinking; once its window has gone,
// answered or not, the owner gets WM_SEEHAND_GONE (asker).
#pragma once

#include "framework/uikit/hyperlink_static.h"
#include "framework/uikit/kit_application.h"
#include "framework/uikit/slide_popup_dlg.h"
#include "platform/gdi/gdi_classes.h"

constexpr UINT WM_SEEHAND_ANSWER = 0x8D1E;
constexpr UINT WM_SEEHAND_GONE = 0x8D1F;

class CBitmapBtnDlg : public CSlidePopupDlg {
 public:
  static constexpr UINT kTemplateId = 148;
  static constexpr UINT kDefaultPicture = 162;
  static constexpr int kPortraitId = 1016;
  static constexpr int kNameId = 1015;
  static constexpr int kAgreeId = 1017;
  static constexpr int kRefuseId = 1018;
  static constexpr UINT kAnswerSound = 29010;

  // `application` may be null: no name, the default picture, no sound.
  explicit CBitmapBtnDlg(CWnd* owner, IKitApplication* application = nullptr);
  ~CBitmapBtnDlg() override;

  void SetRequester(DWORD user) { requester_ = user; }
  DWORD GetRequester() const { return requester_; }

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void PostNcDestroy() override;
  void ShowPortrait();
  void OnAgree() { Answer(1); }
  void OnRefuse() { Answer(0); }
  DECLARE_MESSAGE_MAP()

 private:
  void Answer(LPARAM agree);

  HWND owner_ = nullptr;
  IKitApplication* application_ = nullptr;
  CBitmap default_picture_;
  HBITMAP portrait_ = nullptr;  // ours while shown
  DWORD requester_ = 0;
  CHyperLinkStatic name_;
  CHyperLinkStatic refuse_;
  CHyperLinkStatic agree_;
};
