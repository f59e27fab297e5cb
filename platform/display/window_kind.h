// What a top-level window is to a Linux desktop, told by its styles, its
// owner and its class: the type its X window announces, whether the window
// manager frames it or leaves it alone, and whether it may hold the
// keyboard focus.
#pragma once

#include <string_view>

#include "platform/core/wintypes.h"

namespace display {

enum class WindowKind {
  kNormal,     // a window of its own (the main window)
  kDialog,     // a dialog, above its owner
  kNotice,     // a caption-less dialog of nobody's (a sliding notice)
  kDropdown,   // a caption-less pop-up that a window opens over itself
  kPopupMenu,  // a tracked menu level
  kCombo,      // a combo box's drop-down list
  kTooltip,
};

struct WindowTraits {
  const char* x_type;  // the _NET_WM_WINDOW_TYPE it announces
  bool unmanaged;      // override-redirect: placed, stacked and never framed by the window manager
  bool framed;         // the window manager gives it a title bar
  bool focusable;      // may hold the X keyboard focus
};

// `owned`: the window has an owner; `class_name`: its window class.
WindowKind KindOf(DWORD style, bool owned, std::string_view class_name);
WindowKind KindOf(HWND window);
WindowTraits TraitsOf(WindowKind kind, DWORD style);

}  // namespace display
