// CMJGameChatView: the chat pane with the table's own lines: the state
// text and round header when the table is entered, the hand result, a
// player who pressed start and a see-hand permission. CMJChatView2 is the
// empty white pane that stands in when the chat cannot be made.
#pragma once

#include <cstdint>
#include <span>

#include "framework/panes/game_chat_view.h"

class CMJGameChatView : public CGameChatView {
  DECLARE_DYNCREATE(CMJGameChatView)

 public:
  static constexpr UINT kTemplateId = 147;
  static constexpr int kLayoutMode = 1;
  static constexpr UINT kFaceIcon = 152;
  static constexpr COLORREF kStartedColour = 0x808080;
  static constexpr COLORREF kSeeHandColour = 0x2C5858;

  CMJGameChatView();

  void OnInitialUpdate() override;
  virtual void ShowRoundHeader();
  // The hand result's text comes from the game info; the record is not read.
  virtual void ShowHandResultText(std::span<const uint8_t> record);
  // The start notification: the user id in word 0.
  virtual void ShowPlayerStarted(std::span<const uint8_t> record);
  // The see-hand answer's layout: the player in word 0, the watcher in
  // word 4, the permission in word 5.
  virtual void ShowSeeHandAnswer(std::span<const uint8_t> record);

 protected:
  LRESULT OnMJGameReady(WPARAM wparam, LPARAM lparam);
  DECLARE_MESSAGE_MAP()
};

class CMJChatView2 : public CGameFormView {
  DECLARE_DYNCREATE(CMJChatView2)

 public:
  static constexpr UINT kTemplateId = 138;
  static constexpr COLORREF kWhite = 0xFFFFFF;

  CMJChatView2() : CGameFormView(kTemplateId) {}

 protected:
  BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()
};
