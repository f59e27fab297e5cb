/*
 * Binds four owner-drawn buttons and keeps them placed inside whatever size the pane has. Once the
 * controls are bound, OnInitialUpdate and OnSize pass the client size to LayoutButtons, which uses
 * the button size LoadSkin may have changed. Painting is separate: OnEraseBkgnd fills the ground
 * from the skin's bitmap or the table pane's colour, and OnDrawItem paints a single button. The
 * command handlers hand the work to the app or the main window.
 */
#include "mjtable/panes/mj_operate_view.h"

#include <algorithm>

#include "framework/game_app.h"
#include "framework/game_skin.h"
#include "framework/panes/game_table_view.h"
#include "framework/panes/pane_messages.h"
#include "framework/skin_library.h"
#include "framework/uikit/skin_splitter_wnd.h"
#include "mjtable/game_info.h"
#include "mjtable/mj_game_app.h"
#include "platform/afx/data_exchange.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/wait_cursor.h"

IMPLEMENT_DYNCREATE(CMJOperateView, CGameFormView)

BEGIN_MESSAGE_MAP(CMJOperateView, CGameFormView)
  ON_WM_ERASEBKGND()
  ON_WM_DRAWITEM()
  ON_WM_SIZE()
  ON_MESSAGE(WM_GAME_READY, OnGameReady)
  ON_COMMAND(CMJOperateView::kRulesButton, OnRulesButton)
  ON_COMMAND(CMJOperateView::kSettingsButton, OnSettingsButton)
  ON_COMMAND(CMJOperateView::kSpareButton, OnSpareButton)
  ON_COMMAND(CMJOperateView::kCloseButton, OnCloseButton)
END_MESSAGE_MAP()

namespace {

constexpr char kBackgroundName[] = "OperateBK";
// The buttons' own face where no skin paints them: warm, lit from above.
constexpr int kFaceTop[3] = {236, 214, 168};
// The face loses just under this much of each channel from top to foot. It must stay below the
// smallest part of kFaceTop, 168, or the blue would wrap round in RGB.
constexpr int kFaceFall = 56;
constexpr COLORREF kFaceLight = RGB(252, 240, 210), kFaceDark = RGB(120, 92, 48);
constexpr COLORREF kCaption = RGB(80, 30, 10), kCaptionDisabled = RGB(160, 140, 110);

CMJGameApp* MJApp() { return dynamic_cast<CMJGameApp*>(GetGameApp()); }

}  // namespace

CMJOperateView::CMJOperateView() : CGameFormView(kTemplateId) {}

CButton& CMJOperateView::Button(UINT id) {
  switch (id) {
    case kRulesButton: return m_btnRules;
    case kSettingsButton: return m_btnSettings;
    case kSpareButton: return m_btnSpare;
    default: return m_btnClose;
  }
}

void CMJOperateView::DoDataExchange(CDataExchange* dx) {
  CGameFormView::DoDataExchange(dx);
  DDX_Control(dx, int(kRulesButton), m_btnRules);
  DDX_Control(dx, int(kSettingsButton), m_btnSettings);
  DDX_Control(dx, int(kSpareButton), m_btnSpare);
  // Bound last, so a window handle on m_btnClose tells OnInitialUpdate and OnSize that the other
  // three are bound as well.
  DDX_Control(dx, int(kCloseButton), m_btnClose);
}

void CMJOperateView::OnInitialUpdate() {
  CGameFormView::OnInitialUpdate();
  SetScrollSizes(MM_TEXT, SIZE{0, 0});
  // The pane may have its size already: the buttons, which it has only
  // now, take their places without waiting for the next.
  CRect client;
  GetClientRect(&client);
  if (client.Width() != 0 && m_btnClose.GetSafeHwnd()) LayoutButtons(client.Width(), client.Height());
}

// Takes in the new sizes but moves nothing; they show at the next LayoutButtons. The bitmap is
// replaced even when the app has no skin object.
void CMJOperateView::LoadSkin() {
  m_background.Reset(CSkinLibrary::Instance().GetBitmapRes(kBackgroundName));
  CGameApp* app = GetGameApp();
  CGameSkin* skin = app ? app->GetSkin() : nullptr;
  if (!skin) return;
  // A skin without the size keeps the one the buttons have.
  if (const int w = skin->GetButtonWidth(); w > 0) m_nButtonWidth = w;
  if (const int h = skin->GetButtonHeight(); h > 0) m_nButtonHeight = h;
}

void CMJOperateView::LayoutButtons(int cx, int cy) {
  const int w = m_nButtonWidth, h = m_nButtonHeight;
  CButton* order[] = {&m_btnRules, &m_btnSettings, &m_btnSpare, &m_btnClose};
  POINT at[4];
  CMJGameApp* app = MJApp();
  CMJGameInfo* info = app ? app->GetGameInfo() : nullptr;
  if (info && info->GetTableMode() == kColumnTableMode && app->IsSmallScreen()) {
    // Top down: settings, close, rules, the spare one.
    at[1] = {0, 0};
    at[3] = {0, h};
    at[0] = {0, 2 * h};
    at[2] = {0, 3 * h};
  } else {
    // A gap narrower than nothing lets the buttons overlap from the left.
    const int y = (cy - h) / 2;
    // With cx 240 and w 50 the gap is 8 and the buttons start at 8, 66, 124 and 182. With cx 180
    // it is -4, so they start at -4, 42, 88 and 134 and overlap by 4 pixels.
    const int gap = (cx - 4 * w) / 5;
    for (int i = 0; i < 4; ++i) at[i] = {(i + 1) * gap + i * w, y};
  }
  for (int i = 0; i < 4; ++i) {
    if (!order[i]->GetSafeHwnd()) continue;
    order[i]->MoveWindow(at[i].x, at[i].y, w, h, TRUE);
    order[i]->Invalidate();
  }
}

// Both paths fill the whole client area, hence TRUE. Without a skin bitmap the pane takes the
// table's colour, or black when the frame or the table pane cannot be reached.
BOOL CMJOperateView::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (m_background.Get()) {
    TileBitmap(dc->GetSafeHdc(), m_background.Get(), client);
    return TRUE;
  }
  COLORREF colour = 0;
  CMJGameApp* app = MJApp();
  CGameFrameLink* frame = app ? app->GetMainFrame() : nullptr;
  if (auto* table = frame ? dynamic_cast<CGameTableView*>(frame->GetTableView()) : nullptr)
    colour = table->GetBackgroundColour();
  dc->FillSolidRect(&client, colour);
  return TRUE;
}

void CMJOperateView::OnDrawItem(int, LPDRAWITEMSTRUCT item) {
  if (!item || !item->hDC) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  const RECT& r = item->rcItem;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  // A raised face that darkens toward its foot, and the button's caption.
  const int height = std::max<int>(1, r.bottom - r.top);
  for (int y = r.top; y < r.bottom; ++y) {
    // On a button 36 pixels high the shade runs from 0 on the first line to 35 * 56 / 36 = 54 on
    // the last.
    const int shade = (y - r.top) * kFaceFall / height;
    const RECT line{r.left, y, r.right, y + 1};
    dc->FillSolidRect(&line, RGB(kFaceTop[0] - shade, kFaceTop[1] - shade, kFaceTop[2] - shade));
  }
  dc->Draw3dRect(&r, pressed ? kFaceDark : kFaceLight, pressed ? kFaceLight : kFaceDark);
  char caption[32] = {};
  ::GetWindowText(item->hwndItem, caption, int(sizeof caption));
  RECT text = r;
  if (pressed) ::OffsetRect(&text, 1, 1);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessage(item->hwndItem, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? ::SelectObject(item->hDC, font) : nullptr;
  ::SetBkMode(item->hDC, TRANSPARENT);
  ::SetTextColor(item->hDC, disabled ? kCaptionDisabled : kCaption);
  ::DrawText(item->hDC, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) ::SelectObject(item->hDC, old);
}

void CMJOperateView::OnSize(UINT type, int cx, int cy) {
  CGameFormView::OnSize(type, cx, cy);
  RECT all{0, 0, cx, cy};
  InvalidateRect(&all);
  // A size can arrive before the controls are bound; OnInitialUpdate then does the first layout.
  if (cx != 0 && m_btnClose.GetSafeHwnd()) LayoutButtons(cx, cy);
}

void CMJOperateView::OnRulesButton() {
  CGameApp* app = GetGameApp();
  if (!app) return;
  CWaitCursor wait;
  app->OpenUrl(app->GetRulesUrl());
}

void CMJOperateView::OnSettingsButton() {
  if (CMJGameApp* app = MJApp()) app->DoSettingsDialog();
}

void CMJOperateView::OnCloseButton() {
  // Goes through the main window's own close handling, which decides what happens. This pane may
  // be gone when the send returns, so nothing follows it.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_CLOSE);
}
