// COperateView: the game's operation pane: the mahjong layer's four
// buttons at a fixed 48 x 36, close always shown, then settings, then
// rules; the button without an action only where all four fit.
#pragma once

#include "mjtable/panes/mj_operate_view.h"

class COperateView : public CMJOperateView {
  DECLARE_DYNCREATE(COperateView)

 public:
  static constexpr int kButtonWidth = 48;
  static constexpr int kButtonHeight = 36;
  // Where a button that does not fit goes: past the right edge.
  static constexpr int kHiddenOffset = 10;

  struct Placement {
    int close, settings, rules, spare;  // x of each button
  };
  // The buttons' x positions for a pane `cx` wide.
  static Placement PlaceButtons(int cx);

  void LayoutButtons(int cx, int cy) override;
};
