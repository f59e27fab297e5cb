// Registration of the standard control classes, one per file.
#pragma once

namespace afx::controls {
void RegisterButton();
void RegisterStatic();
void RegisterEdit();
void RegisterComboBox();
void RegisterHeader();
void RegisterListView();
void RegisterRichEdit();
void RegisterToolTip();
}  // namespace afx::controls
