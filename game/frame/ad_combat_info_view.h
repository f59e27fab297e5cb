// CAdCombatInfoView: the pane under the operation buttons. Two pages behind
// a strip of drawn tabs: the platform's advert page, and a list that tallies
// each player's silver over the hands played since the client entered the
// table, one column per hand, the newest next to the totals. Pointing at or
// clicking the tally's tab shows it for a while; then the page comes back.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/panes/game_form_view.h"
#include "framework/uikit/html_ctrl.h"
#include "platform/afx/controls.h"
#include "platform/gdi/gdi_classes.h"

class CAdCombatInfoView : public CGameFormView {
  DECLARE_DYNCREATE(CAdCombatInfoView)

 public:
  static constexpr UINT kTemplateId = 132;
  static constexpr UINT kBrowserStaticId = 135;
  static constexpr UINT kTallyListId = 1097;
  static constexpr UINT_PTR kPageTimer = 19;
  static constexpr UINT kHoverShowMs = 10000;
  static constexpr UINT kClickShowMs = 5000;
  static constexpr int kTabHeight = 24;
  static constexpr int kTabPadding = 10;
  static constexpr COLORREF kActiveTabColour = 0x78AC54;
  static constexpr COLORREF kInactiveTabColour = 0x2B4B01;
  static constexpr COLORREF kStripColour = 0x293E08;
  static constexpr int kRowHeight = 22;
  static constexpr int kNameColumnWidth = 100;
  static constexpr int kTotalColumnWidth = 60;
  static constexpr int kHandColumnWidth = 60;
  static constexpr int kHandColumn = 2;
  // Hands shown in columns: more than a long evening's play; beyond it the
  // oldest column goes (the totals still count every hand).
  static constexpr int kMaxHandColumns = 200;
  enum Page : int { kNoTabs = -1, kWebPage = 0, kTallyPage = 1 };

  CAdCombatInfoView();
  ~CAdCombatInfoView() override;

  void OnInitialUpdate() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnDraw(CDC* dc) override;

  // One more hand: its column and the new totals (the hand-result record).
  void SetRoundNo(std::span<const uint8_t> hand_result);
  void FillSilverList();
  void AddTab(const char* caption);
  // The tab under the point, or the shown one when none is hit.
  int HitTestTab(int x, int y);

  int GetCurrentTab() const { return m_nCurTab; }
  int GetHandCount() const { return m_nHandCount; }
  int GetHandColumns() const { return m_nHandColumns; }
  int32_t GetTotal(int player) const { return player >= 0 && player < 4 ? m_nTotal[player] : 0; }
  CListCtrl& TallyList() { return m_listTally; }
  CHtmlCtrl& Browser() { return m_htmlPage; }

  // Message handlers; public so that a test can drive them like the window does.
  LRESULT OnGameReady(WPARAM page_address, LPARAM);
  void OnTimer(UINT_PTR id);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);

 protected:
  void CreateFonts();
  void DrawTab(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  // The trapezoid of a tab whose caption starts at `left` (width w).
  void TabOutline(int left, int w, POINT (&points)[4]) const;
  void DrawOneTab(CDC* dc, size_t tab, int left, COLORREF fill);
  void SelectTab(int tab, UINT show_ms, BOOL erase);
  void PlacePages();

  CDC m_dcMem;
  CBitmap m_bmpMem;
  int32_t m_nTotal[4] = {};
  int32_t m_nHandCount = 0;
  int32_t m_nHandColumns = 0;  // hand columns the list shows
  CListCtrl m_listTally;
  CHtmlCtrl m_htmlPage;
  CFont m_fontBold;
  CFont m_fontNormal;
  COLORREF m_crActiveTab = kActiveTabColour;
  COLORREF m_crInactiveTab = kInactiveTabColour;
  std::vector<DWORD> m_tabWidth;
  std::vector<CString> m_tabCaption;
  int32_t m_nCurTab = kNoTabs;
  int32_t m_nTabHeight = kTabHeight;
  // Rows 22 pixels high: the list's small image list of 1 x 22 images.
  CImageList m_rowHeight;
};
