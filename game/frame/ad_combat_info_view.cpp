/*
 * Shows a web page and a running silver tally as two pages under hand-drawn tabs. WM_GAME_READY
 * loads the page address and rebuilds the tally from the game's state; after that, SetRoundNo adds
 * one column per hand result and moves the totals on. Hovering over or clicking a tab changes
 * m_nCurTab and invalidates the view, and the next OnDraw paints the strip and swaps the child
 * windows. The tally page is temporary: a timer brings the web page back.
 */
#include "game/frame/ad_combat_info_view.h"

#include "framework/game_app.h"
#include "framework/panes/pane_messages.h"
#include "game/qorv_game_info.h"
#include "game/rules/game_records.h"
#include "mjtable/mj_game_app.h"
#include "platform/afx/data_exchange.h"

IMPLEMENT_DYNCREATE(CAdCombatInfoView, CGameFormView)

BEGIN_MESSAGE_MAP(CAdCombatInfoView, CGameFormView)
  ON_WM_SIZE()
  ON_MESSAGE(WM_GAME_READY, OnGameReady)
  ON_WM_TIMER()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr int kBoldWeight = 700;
constexpr DWORD kGridLines = LVS_EX_GRIDLINES;
constexpr int kPlayers = 4;

// Null when there is no application object or it is of another type; callers test for that.
CMJGameApp* MJApp() { return dynamic_cast<CMJGameApp*>(GetGameApp()); }

}  // namespace

CAdCombatInfoView::CAdCombatInfoView() : CGameFormView(kTemplateId) {}

CAdCombatInfoView::~CAdCombatInfoView() = default;

void CAdCombatInfoView::DoDataExchange(CDataExchange* dx) {
  CGameFormView::DoDataExchange(dx);
  DDX_Control(dx, kTallyListId, m_listTally);
}

void CAdCombatInfoView::OnInitialUpdate() {
  CGameFormView::OnInitialUpdate();
  // The check keeps a repeated initial update from creating the browser a second time.
  if (!m_htmlPage.m_hWnd) m_htmlPage.CreateFromStatic(kBrowserStaticId, this);
  CreateFonts();
}

void CAdCombatInfoView::CreateFonts() {
  HFONT dialog_font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0));
  LOGFONT log{};
  // Without a dialog font the structure stays zeroed, and Windows picks default faces for both
  // fonts.
  if (dialog_font) ::GetObject(dialog_font, sizeof log, &log);
  m_fontNormal.DeleteObject();
  m_fontBold.DeleteObject();
  m_fontNormal.CreateFontIndirect(&log);
  log.lfWeight = kBoldWeight;
  m_fontBold.CreateFontIndirect(&log);
  m_crActiveTab = kActiveTabColour;
  m_crInactiveTab = kInactiveTabColour;
  // The first AddTab turns this into kWebPage. The tabs must be added in the order of the page
  // constants, because m_nCurTab serves both as an index into the tab vectors and as the page to
  // show.
  m_nCurTab = kNoTabs;
  m_nTabHeight = kTabHeight;
  m_tabWidth.clear();
  m_tabCaption.clear();
  AddTab("Qiruvo");
  AddTab("银子榜");
}

void CAdCombatInfoView::AddTab(const char* caption) {
  CSize extent(0, 0);
  if (CDC* dc = m_hWnd ? GetDC() : nullptr) {
    // Measured in bold, the wider use of the caption, so that a tab keeps its width and its
    // neighbours their places when it is selected.
    CFont* old = dc->SelectObject(&m_fontBold);
    extent = dc->GetTextExtent(caption, int(strlen(caption)));
    dc->SelectObject(old);
    ReleaseDC(dc);
  }
  m_tabWidth.push_back(DWORD(extent.cx + kTabPadding));
  m_tabCaption.push_back(CString(caption));
  if (m_tabWidth.size() == 1) m_nCurTab = kWebPage;
}

// ---- The tally ----

LRESULT CAdCombatInfoView::OnGameReady(WPARAM page_address, LPARAM) {
  // The message carries a heap buffer, and the unique_ptr takes it over so that it is freed on
  // every path. An empty address skips navigation, but the tally is still filled.
  std::unique_ptr<char[]> copy = TakeAdvertAddress(page_address);
  const CString address(copy ? copy.get() : "");
  copy.reset();
  if (m_htmlPage.m_hWnd && address.GetLength() > 0) m_htmlPage.NavigatePost(address);
  FillSilverList();
  return 0;
}

void CAdCombatInfoView::FillSilverList() {
  CMJGameApp* app = MJApp();
  CMJGameInfo* info = app ? app->GetGameInfo() : nullptr;
  m_nHandCount = 0;
  m_nHandColumns = 0;
  for (int32_t& total : m_nTotal) total = 0;
  if (info) {
    // While the status word is nonzero, the current hand is left out of the count. In hand 5 this
    // gives 4, and the SetRoundNo for that hand then titles its column 5.
    m_nHandCount = info->GetHandNumber() - (info->GetStatusWord() != 0 ? 1 : 0);
    if (auto* qorv = dynamic_cast<CQorvGameInfo*>(info))
      for (int i = 0; i < kPlayers; ++i) m_nTotal[i] = qorv->Snapshot().SilverTotal(i);
  }
  // The count and totals are already set by now, so SetRoundNo can carry on from them even without
  // a list window.
  if (!m_listTally.GetSafeHwnd()) return;
  m_listTally.SetExtendedStyle(m_listTally.GetExtendedStyle() | kGridLines);
  // This image list holds no pictures; its height forces the height of the rows. It is made once
  // and kept for later refills.
  if (!m_rowHeight.GetSafeHandle()) m_rowHeight.Create(1, kRowHeight, ILC_COLOR, 1, 1);
  m_listTally.SetImageList(&m_rowHeight, LVSIL_SMALL);
  m_listTally.DeleteAllItems();
  // Deletes from the front until no column is left, which also removes the hand columns of an
  // earlier table.
  while (m_listTally.DeleteColumn(0)) {
  }
  m_listTally.InsertColumn(0, "用户名", LVCFMT_LEFT, kNameColumnWidth);
  m_listTally.InsertColumn(1, "累计银子", LVCFMT_LEFT, kTotalColumnWidth);
  for (int i = 0; i < kPlayers; ++i) {
    const CString name = app ? app->GetTableState().Player(i).Name() : CString();
    m_listTally.InsertItem(i, name);
    CString total;
    total.Format("%d", int(m_nTotal[i]));
    m_listTally.SetItemText(i, 1, total);
  }
}

void CAdCombatInfoView::SetRoundNo(std::span<const uint8_t> hand_result) {
  HandResultRecord result;
  // A record that is too short is dropped before any state changes. Bytes beyond the record's size
  // are ignored.
  if (hand_result.size() < result.bytes().size()) return;
  std::copy_n(hand_result.begin(), result.bytes().size(), result.bytes().begin());
  ++m_nHandCount;
  const bool list = m_listTally.GetSafeHwnd() != nullptr;
  if (list) {
    CString title;
    title.Format("  第%d局", int(m_nHandCount));
    // The newest hand goes in at the same place each time and pushes older ones right, so after
    // three hands the columns read 3, 2, 1.
    m_listTally.InsertColumn(kHandColumn, title, LVCFMT_LEFT, kHandColumnWidth);
    // Once the limit is reached, the column just pushed past it, the oldest hand, is removed and
    // the count stays put.
    if (m_nHandColumns < kMaxHandColumns) ++m_nHandColumns;
    else m_listTally.DeleteColumn(kHandColumn + kMaxHandColumns);
  }
  for (int i = 0; i < kPlayers; ++i) {
    const int32_t delta = result.Silver(i);
    // Silver amounts stay far inside 32 bits; wrap rather than overflow on a bad record.
    const int32_t total = int32_t(uint32_t(m_nTotal[i]) + uint32_t(delta));
    if (list) {
      CString text;
      text.Format("%d", int(total));
      m_listTally.SetItemText(i, 1, text);
      text.Format("%d", int(delta));
      m_listTally.SetItemText(i, kHandColumn, text);
    }
    // Kept even without a list, so the next hand adds to the right sum.
    m_nTotal[i] = total;
  }
}

// ---- The tabs ----

void CAdCombatInfoView::TabOutline(int left, int w, POINT (&points)[4]) const {
  // The slopes reach half a tab height beyond the caption on each side. With height 20, left 10
  // and width 60, the foot runs from 0 to 80; the next tab has left 80 and its foot starts at 70,
  // so the two overlap.
  const int h = m_nTabHeight;
  points[0] = {left - h / 2, h};
  points[1] = {left, 0};
  points[2] = {left + w, 0};
  points[3] = {left + w + h / 2, h};
}

int CAdCombatInfoView::HitTestTab(int x, int y) {
  if (m_tabWidth.empty()) return kNoTabs;
  const int h = m_nTabHeight;
  int left = h / 2;
  for (size_t i = 0; i < m_tabWidth.size(); ++i) {
    const int w = int(m_tabWidth[i]);
    if (int(i) != m_nCurTab) {
      // The right side is cut back where the next tab's slope crosses it, so a point in the
      // overlap belongs to one tab. With height 20, left 10 and width 60, the edge turns at (75,
      // 10) and returns to (70, 20).
      const POINT shape[6] = {{left - h / 2, h}, {left, 0},     {left + w, 0},
                              {left + w + h / 4, h / 2}, {left + w, h}, {left - h / 2, h}};
      CRgn region;
      if (region.CreatePolygonRgn(shape, 6, ALTERNATE) && region.PtInRegion(x, y)) return int(i);
    }
    left += w + h / 2;
  }
  // A miss counts as the current tab, so SelectTab does nothing and the page stays when the mouse
  // leaves the tabs.
  return m_nCurTab;
}

void CAdCombatInfoView::SelectTab(int tab, UINT show_ms, BOOL erase) {
  if (tab == m_nCurTab) return;
  m_nCurTab = tab;
  // Setting the timer again under the same id replaces one that is still running. Going back to
  // the web page leaves it running, and OnTimer then finds nothing to change.
  if (tab == kTallyPage) SetTimer(kPageTimer, show_ms, nullptr);
  Invalidate(erase);
}

void CAdCombatInfoView::OnMouseMove(UINT, CPoint point) { SelectTab(HitTestTab(point.x, point.y), kHoverShowMs, FALSE); }

void CAdCombatInfoView::OnLButtonDown(UINT, CPoint point) {
  SelectTab(HitTestTab(point.x, point.y), kClickShowMs, FALSE);
}

void CAdCombatInfoView::OnTimer(UINT_PTR id) {
  if (id != kPageTimer) return;
  // Windows timers repeat, so this one is stopped at its first tick.
  KillTimer(kPageTimer);
  if (m_nCurTab == kWebPage) return;
  m_nCurTab = kWebPage;
  Invalidate(TRUE);
}

void CAdCombatInfoView::OnSize(UINT type, int cx, int cy) {
  CGameFormView::OnSize(type, cx, cy);
  // The pages get their new size from the repaint, since OnDraw is what calls PlacePages.
  Invalidate(TRUE);
}

// ---- Painting ----

void CAdCombatInfoView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  const int h = m_nTabHeight;
  const int width = client.Width();
  if (width > 0) {
    // The buffer is rebuilt on each paint to match the present width. The tabs are drawn off
    // screen and copied in one step, which avoids flicker.
    m_dcMem.DeleteDC();
    m_bmpMem.DeleteObject();
    if (m_dcMem.CreateCompatibleDC(dc) && m_bmpMem.CreateCompatibleBitmap(dc, width, h)) {
      CBitmap* old = m_dcMem.SelectObject(&m_bmpMem);
      const RECT strip{0, 0, width, h};
      m_dcMem.FillSolidRect(&strip, kStripColour);
      DrawTab(&m_dcMem);
      dc->BitBlt(0, 0, width, h, &m_dcMem, 0, 0, SRCCOPY);
      // A bitmap still selected into a device context cannot be deleted, and the next paint has to
      // delete this one.
      m_dcMem.SelectObject(old);
    }
  }
  PlacePages();
}

void CAdCombatInfoView::PlacePages() {
  CRect client;
  GetClientRect(&client);
  const RECT page{client.left, client.top + m_nTabHeight, client.right, client.bottom};
  CWnd* shown = &m_listTally;
  CWnd* hidden = &m_htmlPage;
  // Any tab value other than kWebPage shows the tally. Either child may lack a window, hence the
  // handle checks below.
  if (m_nCurTab == kWebPage) std::swap(shown, hidden);
  if (shown->GetSafeHwnd()) {
    shown->MoveWindow(page.left, page.top, page.right - page.left, page.bottom - page.top);
    shown->ShowWindow(SW_SHOW);
  }
  if (hidden->GetSafeHwnd()) hidden->ShowWindow(SW_HIDE);
}

void CAdCombatInfoView::DrawOneTab(CDC* dc, size_t tab, int left, COLORREF fill) {
  const int h = m_nTabHeight;
  const int w = int(m_tabWidth[tab]);
  POINT outline[4];
  TabOutline(left, w, outline);
  CRgn region;
  CBrush brush(fill);
  if (region.CreatePolygonRgn(outline, 4, ALTERNATE)) dc->FillRgn(&region, &brush);
  RECT caption{left, 0, left + w, h};
  dc->DrawText(m_tabCaption[tab], &caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Drawn after the fill so that it stays visible. The line is open between the two foot points,
  // so no border separates the tab from its page.
  dc->Polyline(outline, 4);
}

void CAdCombatInfoView::DrawTab(CDC* dc) {
  if (m_tabWidth.empty()) return;
  const int h = m_nTabHeight;
  CFont* old = dc->SelectObject(&m_fontNormal);
  dc->SetBkMode(TRANSPARENT);
  // Start and step must match those in HitTestTab, or clicks would land on a different tab from
  // the one drawn.
  int left = h / 2;
  int shown_left = -1;
  for (size_t i = 0; i < m_tabWidth.size(); ++i) {
    if (int(i) == m_nCurTab)
      shown_left = left;
    else
      DrawOneTab(dc, i, left, m_crInactiveTab);
    left += int(m_tabWidth[i]) + h / 2;
  }
  // The shown tab last, so that it lies over its neighbours.
  if (shown_left >= 0) {
    dc->SelectObject(&m_fontBold);
    DrawOneTab(dc, size_t(m_nCurTab), shown_left, m_crActiveTab);
  }
  // Puts the earlier font back so that m_fontNormal and m_fontBold are free to be deleted by
  // CreateFonts.
  dc->SelectObject(old);
}
