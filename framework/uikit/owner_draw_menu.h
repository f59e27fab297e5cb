// The client's pop-up menus: every item of a pop-up level is owner-drawn
// from a record holding its wide text, flags, command and optional icon,
// drawn flat on a themed desktop and in the classic raised style otherwise.
// Menus built from a menu resource keep their top level as plain items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/controls.h"
#include "platform/afx/menu.h"

struct MenuItemData {
  std::wstring text;
  int image_offset = -1;
  int icon_index = -1;  // the toolbar resource the icon came from; -1 none
  UINT flags = 0;
  UINT command = 0;
  // Drawn in a row after the text; not owned.
  CImageList* row_images = nullptr;
  // The item's own icon (one image).
  std::unique_ptr<CImageList> icon;
  void* context = nullptr;
};

class COwnerDrawMenu : public CMenu {
 public:
  static constexpr int kRowMargin = 4;
  static constexpr int kRowSpacing = 4;
  static constexpr COLORREF kGrayText = 0x808080;

  COwnerDrawMenu();
  ~COwnerDrawMenu() override;

  // Rebuilds the menu resource with owner-drawn pop-up levels; 0 when the
  // resource does not exist.
  BOOL LoadMenu(UINT id) override;
  // A name of the form "#130" (or "130") names resource 130.
  virtual BOOL LoadMenu(LPCSTR name);
  BOOL DestroyMenu() override;

  // `id` is the pop-up's menu handle for MF_POPUP.
  BOOL AppendODMenu(const wchar_t* text, UINT flags = MF_OWNERDRAW, UINT_PTR id = 0, int icon = -1);
  BOOL AppendODMenu(LPCSTR text, UINT flags = MF_OWNERDRAW, UINT_PTR id = 0, int icon = -1);
  // With MF_BYPOSITION at `position` (-1: the end); else in front of the
  // item with command `position`, in whichever level holds it.
  BOOL InsertODMenu(UINT position, const wchar_t* text, UINT flags = MF_OWNERDRAW, UINT_PTR id = 0, int icon = -1);
  BOOL InsertODMenu(UINT position, LPCSTR text, UINT flags = MF_OWNERDRAW, UINT_PTR id = 0, int icon = -1);
  // Every item with command `id` in all levels; a null text keeps the text.
  BOOL ModifyODMenu(const wchar_t* text, UINT id, CImageList* images = nullptr, int image = -1);
  BOOL ModifyODMenu(LPCSTR text, UINT id, CImageList* images = nullptr, int image = -1);
  BOOL SetMenuText(UINT item, const wchar_t* text, UINT flags);
  BOOL SetMenuText(UINT item, LPCSTR text, UINT flags);
  BOOL RemoveMenu(UINT item, UINT flags);
  COwnerDrawMenu* GetSubMenu(int position) const;
  void SetDefaultItem(UINT id) { default_item_ = id; }
  UINT GetDefaultItem() const { return default_item_; }
  // The level holding command `id` (depth first) and its position there.
  COwnerDrawMenu* FindMenuOption(UINT id, int& position);
  // Pads the text before each tab so the accelerators of this level line up.
  void AlignAccelerators();

  // The record of the item at `position` of this level; null when none.
  const MenuItemData* ItemData(int position) const;
  // True for a menu handle that belongs to an object of this class.
  static bool IsOwnerDrawMenu(HMENU menu);

  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void DrawItemClassic(LPDRAWITEMSTRUCT item);
  void DrawItemFlat(LPDRAWITEMSTRUCT item);

 private:
  struct Layout;

  std::unique_ptr<MenuItemData> NewRecord(const wchar_t* text, UINT flags, UINT id, int icon);
  BOOL InsertRecord(size_t at, std::unique_ptr<MenuItemData> record, HMENU popup);
  COwnerDrawMenu* AdoptSubmenu(HMENU handle);
  COwnerDrawMenu* NewSubmenu();
  BOOL RemoveAt(UINT position);
  // The record for `data` in this menu or any level below; null when the
  // value is not one of ours.
  MenuItemData* Owned(ULONG_PTR data);
  void ModifyIn(const wchar_t* text, UINT id, CImageList* images, int image);
  void DrawMark(HDC dc, const RECT& box, const MenuItemData& item, bool flat, COLORREF box_colour) const;
  void DrawIcon(HDC dc, const MenuItemData& item, POINT at, bool disabled) const;
  void DrawRowImages(HDC dc, const MenuItemData& item, const RECT& text_rect, int text_width) const;
  void DrawTexts(HDC dc, const MenuItemData& item, RECT rect) const;

  std::vector<std::unique_ptr<MenuItemData>> items_;
  std::vector<std::unique_ptr<COwnerDrawMenu>> submenus_;
  int icon_width_ = 16;
  int icon_height_ = 15;
  COLORREF image_background_ = 0xC0C0C0;
  int checked_image_ = -1;
  int unchecked_image_ = -1;
  BOOL loaded_submenu_ = FALSE;
  UINT default_item_ = 0;
  COLORREF gray_ = kGrayText;
};

// Lightens each component c to c + (255 - c) x factor for a factor in
// (0, 1]; any other factor leaves the colour as it is.
COLORREF LightenColor(COLORREF colour, double factor);
