// CMJGameFrameWnd: the main window of a mahjong table. The table pane
// fills the left; a column on the right holds, from the top, the operation
// pane, the advert pane, the player list and the chat. The sizes come from
// the game info's layout metrics. The frame hands the panes out, fans the
// ready message out to them, skins the splitter bars, and stands for the
// panes when the router and the scene talk to them.
#pragma once

#include <cstdint>
#include <span>

#include "framework/game_frame.h"
#include "framework/uikit/skin_splitter_wnd.h"
#include "mjtable/scene_link.h"
#include "mjtable/skin_bitmap.h"
#include "platform/afx/frame_wnd.h"

class CAdvertView;
class CGameTableView;
class CMJGameApp;
class CMJGameChatView;
class CMJGameInfo;
class CMJGamePlayerView;
class CMJOperateView;
class CMJTablePane;

class CMJGameFrameWnd : public CGameFrameWnd, public CMJPanesLink {
  DECLARE_DYNCREATE(CMJGameFrameWnd)

 public:
  static constexpr UINT kDialogBarTemplate = 141;
  static constexpr UINT kDialogBarId = 141;
  static constexpr DWORD kDialogBarStyle = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY;
  static constexpr int kSplitterDrawMode = 2;
  enum RightRow : int { kOperateRow = 0, kAdvertRow = 1, kPlayerRow = 2, kChatRow = 3, kRightRows = 4 };

  CMJGameFrameWnd();
  ~CMJGameFrameWnd() override;

  CDialogBar* GetDialogBar() override { return &m_wndDialogBar; }
  CGameTableViewLink* GetTableView() override;
  CGameChatPane* GetChatView() override;
  CGamePlayerPane* GetPlayerView() override;
  void ApplySkin() override;
  virtual CMJGameInfo* GetGameInfo();
  virtual CAdvertView* GetAdvertView();
  virtual CMJOperateView* GetOperateView();

  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  // Before the panes are placed: the right column keeps the width it has
  // on a whole screen and the table takes what the window leaves it.
  void RecalcLayout(BOOL notify = TRUE) override;
  // The smallest window in which the table and the column fit whole; never
  // more than the work area leaves it inside a window manager's frame.
  SIZE GetMinimumSize();
  // The client area of the largest window that stands whole, frame and
  // all, in the work area.
  static SIZE ClientRoom();
  // Where the frame stands restored, until the user sizes it: in the middle
  // of the work area, three quarters of it or the minimum size if larger.
  RECT DefaultRestoredRect();

  // The panes by their own classes; null when missing.
  CWnd* GetTablePane() const;
  CMJGameChatView* GetMJChatView();
  CMJGamePlayerView* GetMJPlayerView();
  CSkinSplitterWnd& OuterSplitter() { return m_wndSplitter; }
  CSkinSplitterWnd& RightColumn() { return m_wndRightColumn; }

  // CMJPanesLink.
  void ShowRoundHeader() override;
  void ShowHandResultText(std::span<const uint8_t> body) override;
  void ShowPlayerStarted(std::span<const uint8_t> body) override;
  void ShowSeeHandAnswer(std::span<const uint8_t> body) override;
  void UpdateResults(std::span<const uint8_t> body) override;
  void ShowPlayerCard(uint32_t user_id) override;
  void StartTickTimer() override;
  void StopTickTimer() override;
  void RestartTickTimer() override;
  void EnterTable() override;
  void RepaintTable() override;

 protected:
  // The pane classes the layout makes; the game layer and tests may name others.
  virtual const CRuntimeClass* GetGdiTableViewClass();
  virtual const CRuntimeClass* GetChatViewClass();
  virtual const CRuntimeClass* GetPlayerViewClass();

  int OnCreate(LPCREATESTRUCT cs);
  void OnGetMinMaxInfo(MINMAXINFO* limits);
  LRESULT OnGameReady(WPARAM, LPARAM);
  // wParam the hall's player record, lParam its length.
  LRESULT OnShowPlayerDetail(WPARAM record, LPARAM length);
  DECLARE_MESSAGE_MAP()

  CMJGameApp* MJApp();

 private:
  CGameTableView* TableViewBase() const;
  CMJTablePane* MJTablePane() const;
  BOOL CreateTablePane(CCreateContext* context, int width);
  BOOL CreateRightColumn(CCreateContext* context);

  CDialogBar m_wndDialogBar;
  CSkinSplitterWnd m_wndSplitter;
  CSkinSplitterWnd m_wndRightColumn;
  // The bars' pictures; the splitters only borrow them.
  CSkinBitmap m_verticalBar;
  CSkinBitmap m_horizontalBar;
};
