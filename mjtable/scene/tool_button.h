// CMJToolButton: a button of the table's system bar. Besides the plane
// button's own looks and click, it asks the scene for its tip when the
// mouse rests on it and to hide the tip when the rest ends.
#pragma once

#include <string>
#include <string_view>

#include "engine/widgets/advanced_button.h"

class CMJToolButton : public AdvancedButton {
 public:
  // Engine events the scene turns into showing and hiding the tip.
  static constexpr uint32_t kEventShowTip = 210051;
  static constexpr uint32_t kEventHideTip = 210052;

  void SetTipText(std::string_view text) { tip_.assign(text); }
  const std::string& TipText() const { return tip_; }
  // The tip events answer 1; every other event is the plane button's.
  int HandleEvent(EngineEvent* event) override;

 private:
  // The button owns its text: the tip event carries a pointer to it.
  std::string tip_;
};
