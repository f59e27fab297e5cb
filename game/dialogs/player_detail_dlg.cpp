/*
 * Shows one player's record in a modeless popup that is hidden on closing and used again for the
 * next player. CPlayerDetailPopup::Show copies the record, finds the living dialog or makes one,
 * places it beside the player list, fills it and repaints it. The dialog belongs to its window
 * once that exists, so the popup keeper holds a window handle and looks the object up anew each
 * time. A refresh click just posts a request to the hall; the fields change when FillPlayer next
 * runs.
 */
#include "game/dialogs/player_detail_dlg.h"

#include <memory>

#include "framework/skin_library.h"
#include "framework/text_utils.h"
#include "game/dialogs/dialogs.h"
#include "messaging/ozl_log.h"
#include "platform/afx/resources.h"
#include "platform/core/files.h"
#include "platform/gdi/picture_file.h"

namespace {

constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr char kYes[] = "是";

// Wins, losses and draws summed without wrapping: each is a full 32-bit count.
uint64_t GamesPlayed(const PlayerRecord& record) {
  return uint64_t(record.Wins()) + uint64_t(record.Losses()) + uint64_t(record.Draws());
}

// The whole must not be zero; both callers test for that first. For example, 3 of 8 gives
// "37.50%".
CString Percentage(uint32_t part, uint64_t whole) {
  CString text;
  text.Format("%.2f%%", double(part) / double(whole) * 100.0);
  return text;
}

CString Number(int64_t value) {
  CString text;
  text.Format("%lld", static_cast<long long>(value));
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPlayerDetailDlg, CDialog)
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_STN_CLICKED(CPlayerDetailDlg::kCloseLink, OnClose)
  ON_STN_CLICKED(CPlayerDetailDlg::kRefreshLink, OnRefresh)
END_MESSAGE_MAP()

CPlayerDetailDlg* CPlayerDetailDlg::Make(IPlayerDetailSite& site, HWND owner) {
  std::unique_ptr<CPlayerDetailDlg> dialog(new CPlayerDetailDlg(site));
  // Until the window stands, a failed creation leaves the object to us.
  if (!dialog->Create(kTemplateId, CWnd::FromHandle(owner))) {
    OzlLog("player detail popup %u cannot be made", kTemplateId);
    return nullptr;
  }
  // From here PostNcDestroy deletes the object, so the unique_ptr has to let go of it on the next
  // line, with nothing between that could destroy the window.
  dialog->owned_by_window_ = true;
  return dialog.release();
}

void CPlayerDetailDlg::PostNcDestroy() {
  // The flag is still false if a window is torn down during a failed Create. Make's unique_ptr
  // frees the object then, and deleting it here as well would free it twice.
  if (owned_by_window_) delete this;
}

void CPlayerDetailDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kRefreshLink, m_stRefresh);
  DDX_Control(dx, kCloseLink, m_stClose);
}

BOOL CPlayerDetailDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The popup paints its own white ground and portrait (OnEraseBkgnd).
  CSkinLibrary::Instance().SetDialogEraseBkgnd(m_hWnd, TRUE);
  // The list holds one picture at a time. It needs the mask plane because LoadPortrait adds
  // bitmaps with a transparent colour.
  m_imgPortrait.Create(kPortraitSize, kPortraitSize, ILC_COLOR32 | ILC_MASK, 1, 1);
  return TRUE;
}

CString CPlayerDetailDlg::FormatWinRate(const PlayerRecord& record) {
  const uint64_t games = GamesPlayed(record);
  return games ? Percentage(record.Wins(), games) : CString("100%");
}

CString CPlayerDetailDlg::FormatDisconnectRate(const PlayerRecord& record) {
  const uint64_t games = GamesPlayed(record);
  // Disconnects are measured against the finished games but are not counted among them: 1
  // disconnect beside 4 games gives "25.00%".
  return games ? Percentage(record.Disconnects(), games) : CString("0.00%");
}

void CPlayerDetailDlg::FillPlayer(const PlayerRecord& record) {
  // The copy is kept because OnRefresh later needs the user id of the player on show.
  m_player = record;
  LoadPortrait(int(m_player.PortraitId()));
  CString silver;
  silver.Format("%d两", m_player.Silver());
  SetDlgItemText(kNameEdit, m_player.Name());
  SetDlgItemText(kNicknameEdit, m_player.Nickname());
  SetDlgItemText(kWealthEdit, GetWealthTitle(m_player.Silver()));
  SetDlgItemText(kSilverEdit, silver);
  SetDlgItemText(kLevelEdit, m_player.LevelTitle());
  SetDlgItemText(kScoreEdit, Number(m_player.Score()));
  // The counts below are the record's 32-bit values as the hall signs them.
  SetDlgItemText(kExperienceEdit, Number(int32_t(m_player.Experience())));
  // The rates work on the unsigned counts, unlike the signed numbers shown around them.
  SetDlgItemText(kDisconnectRateEdit, FormatDisconnectRate(m_player));
  SetDlgItemText(kNetworkEdit, Number(int32_t(m_player.NetSpeed())));
  SetDlgItemText(kWinsEdit, Number(int32_t(m_player.Wins())));
  SetDlgItemText(kLossesEdit, Number(int32_t(m_player.Losses())));
  SetDlgItemText(kDrawsEdit, Number(int32_t(m_player.Draws())));
  SetDlgItemText(kWinRateEdit, FormatWinRate(m_player));
  SetDlgItemText(kFriendEdit, m_player.FriendMark() ? kYes : "");
  SetDlgItemText(kUnwelcomeEdit, m_player.UnwelcomeMark() ? kYes : "");
  SetDlgItemText(kWatchingEdit, m_player.WatchingText());
}

void CPlayerDetailDlg::LoadPortrait(int portrait_id) {
  if (!m_imgPortrait.GetSafeHandle()) return;
  // The old picture goes first so that the new one lands at index 0, which OnEraseBkgnd draws. If
  // neither a file nor the icon loads, the list stays empty and no portrait is painted.
  if (m_imgPortrait.GetImageCount() > 0) m_imgPortrait.Remove(0);
  CString path;
  // No separator is added, so the site's folder must end in one; portrait 7 is looked for as
  // "7_0.bmp" in it.
  path.Format("%s%d_0.bmp", LPCSTR(site_.GetPortraitDir()), portrait_id);
  const DWORD attributes = ::GetFileAttributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (HBITMAP picture = LoadPictureFile(path.GetString())) {
      // The image list copies the pixels, so the bitmap can be deleted straight afterwards. Pixels
      // of the mask colour become transparent.
      ImageList_AddMasked(m_imgPortrait, picture, kPortraitMask);
      ::DeleteObject(picture);
      return;
    }
  }
  // Reached when the file is missing, is a directory or cannot be read as a picture.
  if (HICON icon = AfxLoadIcon(kMissingPortraitIcon)) {
    m_imgPortrait.Add(icon);
    ::DestroyIcon(icon);
  }
}

BOOL CPlayerDetailDlg::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(&client, kBackground);
  if (m_imgPortrait.GetImageCount() > 0) m_imgPortrait.Draw(dc, 0, kPortraitAt, ILD_NORMAL);
  // TRUE tells Windows that the background is done, so it does not erase over the portrait.
  return TRUE;
}

HBRUSH CPlayerDetailDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  // The default first: the links colour themselves through it.
  HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
  if (kind != CTLCOLOR_STATIC) return brush;
  dc->SetBkMode(TRANSPARENT);
  // The hollow brush lets the white ground show behind the text. Read-only and disabled edit boxes
  // also ask for their colours as CTLCOLOR_STATIC.
  return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
}

void CPlayerDetailDlg::OnClose() {
  ::ReleaseCapture();
  site_.PlaySoundResource(kLinkSound);
  ShowWindow(SW_HIDE);
}

// Replaces the base handler, which would end the dialog; hiding keeps the window for the next
// Show.
void CPlayerDetailDlg::OnCancel() { ShowWindow(SW_HIDE); }

void CPlayerDetailDlg::OnRefresh() {
  ::ReleaseCapture();
  site_.PlaySoundResource(kLinkSound);
  HWND hall = site_.GetHallWindow();
  if (hall && ::IsWindow(hall)) {
    ::PostMessage(hall, WM_PLAYER_DETAIL_REFRESH, reinterpret_cast<WPARAM>(site_.GetMainWindow()),
                  LPARAM(m_player.UserId()));
  }
}

// ---- The application's one popup ----

CPlayerDetailPopup::~CPlayerDetailPopup() {
  // The popup asks the site for its folder and sounds: it goes first.
  if (CPlayerDetailDlg* popup = Find()) popup->DestroyWindow();
}

CPlayerDetailDlg* CPlayerDetailPopup::Find() const {
  // The window may have gone with its owner since the last call, leaving a stale handle here.
  if (!window_ || !::IsWindow(window_)) return nullptr;
  // A handle reused by another window does not pass for the popup.
  return dynamic_cast<CPlayerDetailDlg*>(CWnd::FromHandlePermanent(window_));
}

bool CPlayerDetailPopup::Show(const PlayerRecord& record) {
  PlayerRecord shown = record;
  // The watched player's name is looked up by chair at this moment and put into the copy, so the
  // caller's record stays as it was.
  if (shown.Watching()) shown.SetWatchingText(site_.GetPlayerNameByChair(shown.Chair()));
  CPlayerDetailDlg* popup = Find();
  if (!popup) {
    // Forgets the stale handle before trying, so that a failed Make leaves no window recorded.
    window_ = nullptr;
    popup = CPlayerDetailDlg::Make(site_, site_.GetMainWindow());
    if (!popup) return false;
    window_ = popup->m_hWnd;
  }
  Place(window_);
  popup->FillPlayer(shown);
  // Needed when the popup is already visible, since ShowWindow would not repaint it then. The
  // ground is erased along with the children because controls with a hollow brush do not clear
  // their old text.
  popup->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  popup->ShowWindow(SW_SHOW);
  return true;
}

void CPlayerDetailPopup::Place(HWND popup) {
  HWND list = site_.GetPlayerListPane();
  HWND view = site_.GetTableViewWindow();
  // Without both panes there is nothing to align with, and the popup stays where it is.
  if (!list || !view || !::IsWindow(list) || !::IsWindow(view)) return;
  RECT list_rect{}, view_rect{}, popup_rect{};
  ::GetWindowRect(list, &list_rect);
  ::GetWindowRect(view, &view_rect);
  ::GetWindowRect(popup, &popup_rect);
  // The popup's right edge ends 5 pixels left of the player list: with the list at x 800 and a
  // width of 300, it starts at 495.
  const int width = popup_rect.right - popup_rect.left;
  ::SetWindowPos(popup, HWND_TOP, list_rect.left - width - 5, view_rect.top, 0, 0, SWP_NOSIZE);
}
