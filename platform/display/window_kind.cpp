/*
 * Sorts a top-level window into one kind and turns that kind into what its X window needs. The
 * KindOf that takes a window reads its style, owner and class name and hands them to the other,
 * which decides from those values alone; TraitsOf then takes the kind, plus the style for the
 * frame. Nothing is stored, so a changed style can change the answer between two calls.
 */
#include "platform/display/window_kind.h"

#include "platform/win/win.h"

namespace display {

namespace {

// The system's own window classes, by the names Windows gives them.
constexpr std::string_view kDialogClass = "#32770";
constexpr std::string_view kMenuClass = "#32768";
constexpr std::string_view kComboListClass = "ComboLBox";
constexpr std::string_view kTooltipClass = "tooltips_class32";

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME: comparing with the whole mask keeps a window
// with a mere border from passing as captioned.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

}  // namespace

WindowKind KindOf(DWORD style, bool owned, std::string_view class_name) {
  if (class_name == kTooltipClass) return WindowKind::kTooltip;
  if (class_name == kMenuClass) return WindowKind::kPopupMenu;
  if (class_name == kComboListClass) return WindowKind::kCombo;
  const bool popup = (style & WS_POPUP) != 0;
  if (HasCaption(style)) return owned || popup ? WindowKind::kDialog : WindowKind::kNormal;
  if (!popup) return WindowKind::kNormal;
  // Left here are pop-ups without a caption: class #32770 gives kDialog with an owner and kNotice
  // without, any other class kDropdown or kNormal.
  if (class_name == kDialogClass) return owned ? WindowKind::kDialog : WindowKind::kNotice;
  return owned ? WindowKind::kDropdown : WindowKind::kNormal;
}

WindowKind KindOf(HWND window) {
  char name[64] = {};
  GetClassName(window, name, sizeof name);
  return KindOf(DWORD(GetWindowLong(window, GWL_STYLE)), GetWindow(window, GW_OWNER) != nullptr, name);
}

WindowTraits TraitsOf(WindowKind kind, DWORD style) {
  switch (kind) {
    case WindowKind::kNormal: return {"_NET_WM_WINDOW_TYPE_NORMAL", false, HasCaption(style), true};
    case WindowKind::kDialog: return {"_NET_WM_WINDOW_TYPE_DIALOG", false, HasCaption(style), true};
    case WindowKind::kNotice: return {"_NET_WM_WINDOW_TYPE_NOTIFICATION", false, false, false};
    case WindowKind::kDropdown: return {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", true, false, false};
    case WindowKind::kPopupMenu: return {"_NET_WM_WINDOW_TYPE_POPUP_MENU", true, false, false};
    case WindowKind::kCombo: return {"_NET_WM_WINDOW_TYPE_COMBO", true, false, false};
    case WindowKind::kTooltip: return {"_NET_WM_WINDOW_TYPE_TOOLTIP", true, false, false};
  }
  return {"_NET_WM_WINDOW_TYPE_NORMAL", false, true, true};
}

}  // namespace display
