#include "platform/afx/controls.h"

#include <mutex>

#include "platform/afx/controls/classes.h"

namespace afx {

void RegisterStandardControls() {
  // Classes belong to the process; registering twice is refused anyway,
  // but once is cheaper.
  static std::once_flag once;
  std::call_once(once, [] {
    controls::RegisterButton();
    controls::RegisterStatic();
    controls::RegisterEdit();
    controls::RegisterHeader();
    controls::RegisterListView();
    controls::RegisterComboBox();
    controls::RegisterRichEdit();
    controls::RegisterToolTip();
  });
}

}  // namespace afx
