/*
 * Fills the vote popup's controls and turns a click on either label into a message for the owner.
 * The requester and the reason have to be set before the window is made, because OnInitDialog
 * copies them into the controls once. Both labels end in Answer, which differs only in the flag it
 * passes on.
 */
#include "game/dialogs/exit_vote_dlg.h"

#include <algorithm>
#include <string_view>

#include "platform/afx/resources.h"
#include "platform/core/files.h"
#include "platform/core/gbk.h"
#include "platform/gdi/picture_file.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

BEGIN_MESSAGE_MAP(CExitVoteDlg, CSlidePopupDlg)
  ON_STN_CLICKED(CExitVoteDlg::kAgreeId, OnAgree)
  ON_STN_CLICKED(CExitVoteDlg::kRefuseId, OnRefuse)
END_MESSAGE_MAP()

CExitVoteDlg::CExitVoteDlg(CWnd* owner, IKitApplication* application)
    : m_hOwner(owner ? owner->GetSafeHwnd() : nullptr), application_(application) {
  m_bmpPortrait.Attach(AfxLoadBitmap(kDefaultPortrait));
}

CExitVoteDlg::~CExitVoteDlg() {
  if (portrait_file_) ::DeleteObject(portrait_file_);
}

void CExitVoteDlg::SetReason(std::span<const char> reason) {
  // Without a NUL the search ends at the span's end, so the whole field is the text.
  const std::string_view text(reason.data(), size_t(std::find(reason.begin(), reason.end(), '\0') - reason.begin()));
  // A field without its NUL is cut on a character boundary.
  const size_t length = GbkCutLength(text, kReasonBytes - 1);
  // Clearing the whole buffer ends the text and leaves no tail of a longer earlier reason: 64
  // bytes without a NUL give at most 63 copied.
  std::fill(std::begin(m_szReason), std::end(m_szReason), '\0');
  std::copy_n(text.begin(), length, m_szReason);
}

void CExitVoteDlg::DoDataExchange(CDataExchange* dx) {
  CSlidePopupDlg::DoDataExchange(dx);
  DDX_Control(dx, kNameId, m_stName);
  DDX_Control(dx, kRefuseId, m_stRefuse);
  DDX_Control(dx, kAgreeId, m_stAgree);
}

BOOL CExitVoteDlg::OnInitDialog() {
  CSlidePopupDlg::OnInitDialog();
  ShowPortrait();
  m_stAgree.SetColours(kBlack, kBlack, kWhite);
  m_stRefuse.SetColours(kBlack, kBlack, kWhite);
  m_stName.SetColours(kWhite, kWhite, kWhite);
  m_stName.SetLinkCursor(nullptr);
  if (application_) m_stName.SetWindowText(application_->GetNameByUserId(m_dwRequester));
  HWND reason = ::GetDlgItem(m_hWnd, kReasonId);
  ::SetWindowText(reason, m_szReason);
  ::EnableWindow(reason, FALSE);
  return TRUE;
}

void CExitVoteDlg::ShowPortrait() {
  HBITMAP picture = nullptr;
  if (application_) {
    CString path;
    // Portrait id 12 gives "12_0.bmp" in the portrait folder; a missing file leaves the default
    // portrait.
    path.Format("%s%d_0.bmp", LPCSTR(application_->GetPortraitDir()), application_->GetPortraitId(m_dwRequester));
    const DWORD attributes = ::GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) picture = LoadPictureFile(path.GetString());
  }
  HBITMAP shown = picture ? picture : HBITMAP(m_bmpPortrait);
  ::SendMessage(::GetDlgItem(m_hWnd, kPortraitId), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shown));
  // The old picture goes only after the control has the new one. The default bitmap is never
  // stored here, so it is never deleted as a file's picture.
  if (portrait_file_) ::DeleteObject(portrait_file_);
  portrait_file_ = picture;
}

void CExitVoteDlg::Answer(LPARAM agree) {
  ::ReleaseCapture();
  if (application_) application_->PlaySoundResource(kAnswerSound);
  StartHide();
  // Posting does not wait for the owner's handler, and the message carries the requester's id, so
  // the handler does not need the popup.
  if (m_hOwner && ::IsWindow(m_hOwner)) ::PostMessage(m_hOwner, WM_EXIT_VOTE_ANSWER, WPARAM(m_dwRequester), agree);
}
