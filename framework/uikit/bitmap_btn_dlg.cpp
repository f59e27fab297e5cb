/*
 * Shows who is asking in a sliding popup and reports the click on either label to an owner window.
 * OnInitDialog takes the portrait and name from requester_, so the requester has to be set before
 * the dialog is created. Answer posts the reply and starts the hiding, while PostNcDestroy posts
 * the closing message once the window is destroyed. The owner is kept as a handle, which can still
 * be tested after its window has gone.
 */
#include "framework/uikit/bitmap_btn_dlg.h"

#include "platform/afx/resources.h"
#include "platform/core/files.h"
#include "platform/gdi/picture_file.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

BEGIN_MESSAGE_MAP(CBitmapBtnDlg, CSlidePopupDlg)
  ON_STN_CLICKED(CBitmapBtnDlg::kAgreeId, OnAgree)
  ON_STN_CLICKED(CBitmapBtnDlg::kRefuseId, OnRefuse)
END_MESSAGE_MAP()

CBitmapBtnDlg::CBitmapBtnDlg(CWnd* owner, IKitApplication* application)
    : owner_(owner ? owner->m_hWnd : nullptr), application_(application) {
  default_picture_.Attach(AfxLoadBitmap(kDefaultPicture));
}

CBitmapBtnDlg::~CBitmapBtnDlg() {
  if (portrait_) ::DeleteObject(portrait_);
}

void CBitmapBtnDlg::PostNcDestroy() {
  // Posted before the base deletes the object: the fields go with it.
  if (owner_ && ::IsWindow(owner_)) ::PostMessage(owner_, WM_SEEHAND_GONE, WPARAM(requester_), 0);
  CSlidePopupDlg::PostNcDestroy();
}

void CBitmapBtnDlg::DoDataExchange(CDataExchange* dx) {
  CSlidePopupDlg::DoDataExchange(dx);
  DDX_Control(dx, kNameId, name_);
  DDX_Control(dx, kRefuseId, refuse_);
  DDX_Control(dx, kAgreeId, agree_);
}

BOOL CBitmapBtnDlg::OnInitDialog() {
  CSlidePopupDlg::OnInitDialog();
  ShowPortrait();
  agree_.SetColours(kBlack, kBlack, kWhite);
  refuse_.SetColours(kBlack, kBlack, kWhite);
  name_.SetColours(kWhite, kWhite, kWhite);
  name_.SetLinkCursor(nullptr);
  if (application_) name_.SetWindowText(application_->GetNameByUserId(requester_));
  return TRUE;
}

void CBitmapBtnDlg::ShowPortrait() {
  HBITMAP picture = nullptr;
  if (application_) {
    CString path;
    // The folder has to bring its own separator: portrait 7 gives the folder followed directly by
    // "7_0.bmp".
    path.Format("%s%d_0.bmp", LPCSTR(application_->GetPortraitDir()), application_->GetPortraitId(requester_));
    const DWORD attributes = ::GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) picture = LoadPictureFile(path.GetString());
  }
  HBITMAP shown = picture ? picture : HBITMAP(default_picture_);
  ::SendMessage(::GetDlgItem(m_hWnd, kPortraitId), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
  // The old bitmap goes only after the control has been given its successor. portrait_ stays null
  // while the default picture is shown, so the default is never deleted here.
  if (portrait_) ::DeleteObject(portrait_);
  portrait_ = picture;
}

// A hovered label holds the mouse capture (CHyperLinkStatic::OnMouseMove), so it is given up
// before the popup starts to hide.
void CBitmapBtnDlg::Answer(LPARAM agree) {
  ::ReleaseCapture();
  if (application_) application_->PlaySoundResource(kAnswerSound);
  StartHide();
  if (owner_) ::PostMessage(owner_, WM_SEEHAND_ANSWER, WPARAM(requester_), agree);
}
