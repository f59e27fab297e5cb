/*
 * Shows a skinned wait window with a moving bar and a line of text, optionally for a limited time.
 * On creation OnInitDialog sends the dialog its own WM_SKIN_SELECTED, so the first look and later
 * skin changes take one path through OnSkinSelected and LoadSkinLook. ShowText and Hide toggle the
 * window, and its visibility starts and stops the bar. OnDestroy releases the background bitmap
 * and the timer and clears their fields, so that nothing is released twice.
 */
#include "framework/path_utils.h"
#include "framework/comm_wait_dlg.h"

#include <cstring>
#include <memory>

#include "framework/game_app.h"
#include "framework/text_utils.h"
#include "messaging/text_path.h"
#include "platform/afx/resources.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/gdi/picture_file.h"

BEGIN_MESSAGE_MAP(CCommWaitDlg, CDialog)
  ON_MESSAGE(WM_SKIN_SELECTED, OnSkinSelected)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

// The buffer must come from new[], because OnSkinSelected takes it over and frees it with
// delete[]. A null path gives an empty text.
char* HeapPathCopy(const char* path) {
  char* copy = new char[CCommWaitDlg::kSkinPathBytes]();
  if (path) OzlStrCopy(copy, path, int(CCommWaitDlg::kSkinPathBytes - 1));
  return copy;
}

}  // namespace

CCommWaitDlg::CCommWaitDlg() : CDialog(IDD_COMM_WAIT) {}

CCommWaitDlg::~CCommWaitDlg() {
  if (m_hBackground) DeleteObject(m_hBackground);
  // m_owner borrows the thread's window; left attached, its destructor would destroy that window.
  if (m_owner.m_hWnd) m_owner.Detach();
}

BOOL CCommWaitDlg::Create(HWND parent) {
  // A permanent link rather than a temporary one: this thread has no idle
  // time in which temporaries would be freed.
  if (parent && !CWnd::FromHandlePermanent(parent)) m_owner.Attach(parent);
  return CDialog::Create(IDD_COMM_WAIT, parent ? CWnd::FromHandlePermanent(parent) : nullptr);
}

BOOL CCommWaitDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_waitBar.SubclassDlgItem(IDC_WAIT_BAR, this);
  m_waitBar.Start(kWaitBarStepMs);
  CGameApp* app = GetGameApp();
  SendMessage(WM_SKIN_SELECTED, reinterpret_cast<WPARAM>(HeapPathCopy(app ? app->GetSkinIniPath() : "")), 0);
  return TRUE;
}

LRESULT CCommWaitDlg::OnSkinSelected(WPARAM path, LPARAM) {
  std::unique_ptr<char[]> copy(reinterpret_cast<char*>(path));
  m_strSkinIni = copy ? copy.get() : "";
  LoadSkinLook();
  Invalidate();
  return 1;
}

void CCommWaitDlg::LoadSkinLook() {
  if (m_hBackground) DeleteObject(m_hBackground);
  // Cleared so that a skin that names no bitmap falls back to the plain fill in PaintBackground.
  m_hBackground = nullptr;
  char text[MAX_PATH] = {};
  if (!m_strSkinIni.IsEmpty()) {
    GetPrivateProfileString("BitmapResource", "CommDlgBK", "", text, sizeof text, m_strSkinIni);
    if (*TrimSpaces(text)) {
      m_hBackground = LoadPictureFile((FolderOfPath(m_strSkinIni) + text).GetString());
    }
  }
  COLORREF colors[2] = {kDefaultBarFore, kDefaultBarBack};
  const char* keys[2] = {"WaitBarfg", "WaitBarbg"};
  for (int i = 0; i < 2; ++i) {
    text[0] = '\0';
    if (!m_strSkinIni.IsEmpty()) GetPrivateProfileString("CommColors", keys[i], "", text, sizeof text, m_strSkinIni);
    colors[i] = ParseColorString(TrimSpaces(text), colors[i]);
  }
  m_waitBar.SetColors(colors[0], colors[1]);
}

void CCommWaitDlg::ShowText(const char* text, int seconds) {
  // The text control paints no background of its own (see OnCtlColor), so the dialog must repaint
  // to wipe the old text.
  Invalidate();
  SetDlgItemText(IDC_WAIT_TEXT, text);
  SetForegroundWindow();
  ShowWindow(SW_SHOWNORMAL);
  // Otherwise an earlier text's timer would hide this one too soon. A value of 5 seconds sets 5000
  // ms; 0 or less sets no timer and leaves the field 0.
  if (m_nAutoHideTimer) KillTimer(m_nAutoHideTimer);
  m_nAutoHideTimer = seconds > 0 ? SetTimer(kAutoHideTimer, UINT(seconds) * 1000, nullptr) : 0;
}

void CCommWaitDlg::Hide() {
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void CCommWaitDlg::Destroy() {
  if (m_hWnd) DestroyWindow();
  if (m_owner.m_hWnd) m_owner.Detach();
}

void CCommWaitDlg::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  if (show)
    m_waitBar.Start(kWaitBarStepMs);
  else
    m_waitBar.Stop();
}

void CCommWaitDlg::PaintBackground(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  BITMAP info{};
  if (m_hBackground && GetObject(m_hBackground, sizeof info, &info)) {
    CDC memory;
    memory.CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory.m_hDC, m_hBackground);
    dc->StretchBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // The bitmap has to leave the memory DC again, as GDI does not delete a bitmap that is still
    // selected and the next skin change must delete this one.
    SelectObject(memory.m_hDC, old);
  } else {
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  }
}

BOOL CCommWaitDlg::OnEraseBkgnd(CDC* dc) {
  PaintBackground(dc);
  return TRUE;
}

void CCommWaitDlg::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  PaintBackground(CDC::FromHandle(dc));
  EndPaint(m_hWnd, &paint);
  // The background was painted for the whole client area, the bar's place included, so the bar has
  // to draw again.
  if (m_waitBar.GetSafeHwnd()) m_waitBar.Invalidate(FALSE);
}

void CCommWaitDlg::OnTimer(UINT_PTR id) {
  if (id != kAutoHideTimer) {
    CDialog::OnTimer(id);
    return;
  }
  // A tick queued before a later text replaced the timed one hides nothing.
  if (!m_nAutoHideTimer) return;
  KillTimer(kAutoHideTimer);
  m_nAutoHideTimer = 0;
  ShowWindow(SW_HIDE);
}

void CCommWaitDlg::OnDestroy() {
  if (m_hBackground) DeleteObject(m_hBackground);
  m_hBackground = nullptr;
  if (m_nAutoHideTimer) KillTimer(m_nAutoHideTimer);
  m_nAutoHideTimer = 0;
  CDialog::OnDestroy();
}

HBRUSH CCommWaitDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
  if (kind == CTLCOLOR_STATIC) {
    // Transparent mode and a hollow brush let the skin's background show behind static texts.
    dc->SetBkMode(TRANSPARENT);
    return HBRUSH(GetStockObject(NULL_BRUSH));
  }
  return CDialog::OnCtlColor(dc, control, kind);
}
