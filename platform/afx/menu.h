// Menus: HMENU objects of this layer (items with text, command id, flags,
// item data and sub-menus), menus loaded from the resource files, and
// TrackPopupMenu, which shows a pop-up window and runs its own loop until
// an item is chosen or the menu is dismissed. Owner-drawn items
// (MF_OWNERDRAW) are measured and drawn by the owner window through
// WM_MEASUREITEM and WM_DRAWITEM (ODT_MENU; the DRAWITEMSTRUCT's hwndItem is
// the menu handle), which CWnd hands to the CMenu object of that menu.
#pragma once

#include "platform/afx/menu_flags.h"
#include "platform/afx/afx_messages.h"
#include "platform/core/cstring.h"

HMENU CreateMenu();
// The menu font of the non-client metrics (bold for the default item); the
// caller deletes it.
HFONT CreateMenuFont(bool bold);
HMENU CreatePopupMenu();
// Destroys the menu and its sub-menus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// `item` is a command id, or the sub-menu handle with MF_POPUP; `text`
// is the item's data for MF_OWNERDRAW.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text);
// RemoveMenu keeps a removed sub-menu; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position);
// The menu resource `id`; null when there is none.
HMENU LoadMenu(UINT id);
// Shows the pop-up at (x, y) in screen coordinates (placed by the TPM_
// alignment flags, kept on the screen) and tracks it. With TPM_RETURNCMD
// returns the chosen command (0 when none); otherwise posts WM_COMMAND to
// `owner` and returns non-zero when something was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

class CMenu {
 public:
  CMenu() = default;
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }  // NOLINT: as MFC
  HMENU GetSafeHmenu() const { return m_hMenu; }

  // The object attached to the menu; null when none is.
  static CMenu* FromHandlePermanent(HMENU menu);
  // The attached object or a temporary one (freed at idle time).
  static CMenu* FromHandle(HMENU menu);
  // The object of the menu level that holds command `id` in the menu being
  // tracked on this thread (for WM_MEASUREITEM, which names no menu).
  static CMenu* FromMenuItem(UINT id);

  BOOL Attach(HMENU menu);
  HMENU Detach();
  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  virtual BOOL LoadMenu(UINT id) { return Attach(::LoadMenu(id)); }
  virtual BOOL DestroyMenu();

  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::AppendMenu(m_hMenu, flags, id, text); }
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) {
    return ::InsertMenu(m_hMenu, position, flags, id, text);
  }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) {
    return ::ModifyMenu(m_hMenu, position, flags, id, text);
  }
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
  UINT GetMenuItemCount() const { return UINT(::GetMenuItemCount(m_hMenu)); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
  int GetMenuString(UINT id, CString& text, UINT flags) const;
  CMenu* GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
  UINT CheckMenuItem(UINT id, UINT check) { return UINT(::CheckMenuItem(m_hMenu, id, check)); }
  UINT EnableMenuItem(UINT id, UINT enable) { return UINT(::EnableMenuItem(m_hMenu, id, enable)); }
  BOOL SetDefaultItem(UINT id, BOOL by_position = FALSE) { return ::SetMenuDefaultItem(m_hMenu, id, by_position); }
  BOOL TrackPopupMenu(UINT flags, int x, int y, class CWnd* owner, LPCRECT rect = nullptr);

  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
};
