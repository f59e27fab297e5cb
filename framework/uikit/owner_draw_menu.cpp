/*
 * Builds, edits, measures and draws menus whose items are owner-drawn from records. Each level
 * keeps its records in the same order as the items of its native menu, and the address of a record
 * is the item data the system hands back. Building runs from the public calls through InsertODMenu
 * and NewRecord to InsertRecord, which links the native item and its record. Measuring and drawing
 * go the other way: Owned turns the item data back into a record, and unknown data is ignored. A
 * process-wide set of handles, guarded by a mutex, answers whether a menu belongs to this class.
 */
#include "framework/uikit/owner_draw_menu.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/afx/resources.h"
#include "platform/core/gbk.h"
#include "platform/core/paths.h"
#include "platform/gdi/gdi.h"

// Wide copies one UTF-32 unit into one wchar_t; with a two-byte wchar_t, characters above 0xFFFF
// would be cut.
static_assert(sizeof(wchar_t) == 4, "wide text is UTF-32 here");

namespace {

// The state bits carried over when an item is rebuilt; LoadMenu takes them from the template,
// ModifyIn from the live menu.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MFT_RADIOCHECK;
constexpr int kTextIndent = 9;      // text starts this far right of the icon column
constexpr int kSelectIndent = 5;    // a classic selection spares the icon cell
constexpr int kRadioDot = 6;
// These factors go to LightenColor: 0.35 moves a component 35% of the way to 255, so 192 becomes
// 214.
constexpr double kFlatFaceLighten = 0.35;
constexpr double kFlatSelectLighten = 0.7;
constexpr double kFlatSelectLightenUnthemed = 0.85;
constexpr double kMarkBoxLighten = 0.85;
constexpr double kGrayLightenUnthemed = 0.55;

// Every menu handle that belongs to an owner-drawn menu object.
struct Registry {
  std::mutex lock;
  std::set<HMENU> menus;
};

// Created on first use and never deleted, so a menu object destroyed while the program exits can
// still unregister its handle.
Registry& Menus() {
  static Registry* registry = new Registry;
  return *registry;
}

// The set holds a handle once however often it is registered, so a single Unregister removes it.
void Register(HMENU menu) {
  std::lock_guard<std::mutex> hold(Menus().lock);
  Menus().menus.insert(menu);
}

void Unregister(HMENU menu) {
  std::lock_guard<std::mutex> hold(Menus().lock);
  Menus().menus.erase(menu);
}

// Null and empty text both give an empty string; a caller that must tell them apart has to test
// the pointer itself.
std::wstring Wide(LPCSTR text) {
  if (!text) return {};
  std::u32string wide = GbkToUtf32(text);
  return std::wstring(wide.begin(), wide.end());
}

// A memory DC with the menu font selected: text is measured as the menu
// draws it without needing a screen.
class MeasuringDc {
 public:
  // The members are initialised in the order of their declaration, and old_ needs both the DC and
  // the font, so that order must stay.
  MeasuringDc() : dc_(CreateCompatibleDC(nullptr)), font_(CreateMenuFont(false)), old_(SelectObject(dc_, font_)) {}
  ~MeasuringDc() {
    // The font has to leave the DC before it is deleted, and the DC goes last.
    SelectObject(dc_, old_);
    DeleteObject(font_);
    DeleteDC(dc_);
  }
  MeasuringDc(const MeasuringDc&) = delete;
  MeasuringDc& operator=(const MeasuringDc&) = delete;
  int Width(std::wstring_view text) const {
    // Starts at zero, so a failed measurement counts as width 0.
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.data(), int(text.size()), &size);
    return int(size.cx);
  }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void Frame(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FrameRect(dc, &rect, brush);
  DeleteObject(brush);
}

// Whether the desktop has a theme: its 3-D face differs from the menu colour.
bool Themed() { return GetSysColor(COLOR_3DFACE) != GetSysColor(COLOR_MENU); }

// BF_TOP draws just the upper edge of a two-pixel strip at mid-height: an item from 0 to 10 gets
// its line at 5.
void EtchedLine(HDC dc, const RECT& item, int left) {
  int middle = (item.top + item.bottom) / 2;
  RECT line{left, middle, item.right, middle + 2};
  DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
}

}  // namespace

COLORREF LightenColor(COLORREF colour, double factor) {
  // Written as a negated range test so that a NaN factor also leaves the colour alone.
  if (!(factor > 0.0 && factor <= 1.0)) return colour;
  // The result is truncated: 51 with factor 0.7 gives 51 + 142.8, stored as 193. 255 stays 255, so
  // no component can overflow.
  auto up = [factor](int c) { return int(c + (255 - c) * factor); };
  return RGB(up(GetRValue(colour)), up(GetGValue(colour)), up(GetBValue(colour)));
}

COwnerDrawMenu::COwnerDrawMenu() = default;

COwnerDrawMenu::~COwnerDrawMenu() { COwnerDrawMenu::DestroyMenu(); }

bool COwnerDrawMenu::IsOwnerDrawMenu(HMENU menu) {
  std::lock_guard<std::mutex> hold(Menus().lock);
  return Menus().menus.count(menu) != 0;
}

// ---- Building ----

BOOL COwnerDrawMenu::LoadMenu(UINT id) {
  // Looked up before the old menu is destroyed, so an unknown id leaves the current menu as it
  // was.
  const afx::MenuTemplate* source = afx::FindMenuTemplate(int(id));
  if (!source) return FALSE;
  DestroyMenu();
  if (!CreateMenu()) return FALSE;
  // Only the top level is registered here; InsertRecord registers each pop-up as it is linked in.
  Register(m_hMenu);
  // Pop-ups open a level of their own; the reader bounds the depth.
  struct Builder {
    static void Fill(COwnerDrawMenu& level, const std::vector<afx::MenuItemTemplate>& items) {
      for (const afx::MenuItemTemplate& item : items) {
        UINT state = item.flags & kStateFlags;
        if (item.flags & MF_POPUP) {
          // The new level is already in submenus_ when its handle is appended below, so
          // AdoptSubmenu finds this object and does not wrap the handle a second time.
          COwnerDrawMenu* sub = level.NewSubmenu();
          if (!sub) continue;
          sub->loaded_submenu_ = TRUE;
          sub->checked_image_ = level.checked_image_;
          sub->unchecked_image_ = level.unchecked_image_;
          // Fills the level completely before its parent links to it.
          Fill(*sub, item.children);
          level.AppendODMenu(item.text.c_str(), MF_POPUP | MF_OWNERDRAW | state, reinterpret_cast<UINT_PTR>(sub->m_hMenu));
        } else if (item.flags & MF_SEPARATOR) {
          // The cast picks the wide overload; a bare nullptr would fit both text types.
          level.AppendODMenu(static_cast<const wchar_t*>(nullptr), MF_SEPARATOR | MF_OWNERDRAW, 0);
        } else {
          level.AppendODMenu(item.text.c_str(), MF_OWNERDRAW | state, item.id);
        }
      }
    }
  };
  Builder::Fill(*this, source->items);
  // Only the pop-up levels are owner-drawn: the top level shows plain text.
  for (size_t i = 0; i < source->items.size() && i < items_.size(); ++i) {
    const afx::MenuItemTemplate& item = source->items[i];
    // The handle is read back because ModifyMenu must be given it again for the item to stay a
    // pop-up. The records of the top level stay in items_, so lookups by position or command still
    // work there.
    HMENU popup = ::GetSubMenu(m_hMenu, int(i));
    UINT flags = MF_BYPOSITION | (item.flags & kStateFlags);
    if (popup) {
      ::ModifyMenu(m_hMenu, UINT(i), flags | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), item.text.c_str());
    } else if (item.flags & MF_SEPARATOR) {
      ::ModifyMenu(m_hMenu, UINT(i), flags | MF_SEPARATOR, 0, nullptr);
    } else {
      ::ModifyMenu(m_hMenu, UINT(i), flags | MF_STRING, item.id, item.text.c_str());
    }
  }
  return TRUE;
}

BOOL COwnerDrawMenu::LoadMenu(LPCSTR name) {
  if (!name) return FALSE;
  // "#130" and "130" both give 130. Text without digits, with anything after them, or with a value
  // outside 1 to 65535 is refused.
  const char* digits = name[0] == '#' ? name + 1 : name;
  char* end = nullptr;
  long id = std::strtol(digits, &end, 10);
  if (end == digits || *end != '\0' || id <= 0 || id > 0xFFFF) return FALSE;
  return LoadMenu(UINT(id));
}

// Returns FALSE when there is no native menu, but submenus and records are cleared even then.
// LoadMenu relies on this to start from an empty level.
BOOL COwnerDrawMenu::DestroyMenu() {
  for (const auto& sub : submenus_) Unregister(sub->m_hMenu);
  submenus_.clear();  // each destroys its own menu
  items_.clear();
  if (!m_hMenu) return FALSE;
  Unregister(m_hMenu);
  return CMenu::DestroyMenu();
}

// The object is owned by submenus_ but its pop-up is not yet part of the native menu; the caller
// has to append the handle. The returned pointer stays valid while the vector grows, since the
// vector holds pointers.
COwnerDrawMenu* COwnerDrawMenu::NewSubmenu() {
  auto sub = std::make_unique<COwnerDrawMenu>();
  if (!sub->CreatePopupMenu()) return nullptr;
  submenus_.push_back(std::move(sub));
  return submenus_.back().get();
}

// Looks for an existing object before making one, because a handle should have a single owner. An
// object of this class held elsewhere is returned but not entered in submenus_, so its holder
// keeps the ownership.
COwnerDrawMenu* COwnerDrawMenu::AdoptSubmenu(HMENU handle) {
  for (const auto& sub : submenus_) {
    if (sub->m_hMenu == handle) return sub.get();
  }
  if (auto* held = dynamic_cast<COwnerDrawMenu*>(CMenu::FromHandlePermanent(handle))) return held;
  // A plain pop-up handed in by the caller: this menu keeps an object for it.
  auto sub = std::make_unique<COwnerDrawMenu>();
  // An attached pop-up starts with no records for the items it already has, so items_ may be
  // shorter than the native menu.
  if (!sub->Attach(handle)) return nullptr;
  submenus_.push_back(std::move(sub));
  return submenus_.back().get();
}

// Always returns a record. Whatever fails while the icon is fetched, the item merely ends up
// without a picture.
std::unique_ptr<MenuItemData> COwnerDrawMenu::NewRecord(const wchar_t* text, UINT flags, UINT id, int icon) {
  auto record = std::make_unique<MenuItemData>();
  if (text) record->text = text;
  record->flags = flags;
  // For a pop-up the id is a menu handle cut to UINT, so it must not be kept as a command. With 0,
  // neither pop-ups nor separators can be taken for the default item.
  record->command = (flags & (MF_POPUP | MF_SEPARATOR)) ? 0 : id;
  if (icon == -1 || record->command == 0) return record;
  // The icon is the toolbar button of the same command, cut to the icon cell.
  const afx::ToolbarTemplate* bar = afx::FindToolbarTemplate(icon);
  if (!bar) return record;
  auto button = std::find(bar->buttons.begin(), bar->buttons.end(), id);
  if (button == bar->buttons.end()) return record;
  // Zero entries in the button list take no room in the picture strip, so they are not counted.
  // With buttons 10, 0, 11, 12 and id 12 the slot is 2, and at a button width of 16 the copy
  // starts at x = 32.
  int slot = int(std::count_if(bar->buttons.begin(), button, [](UINT b) { return b != 0; }));
  HBITMAP strip = LoadPictureFile(ToProgramPath(bar->image), image_background_);
  if (!strip) return record;
  HDC source = CreateCompatibleDC(nullptr);
  HDC cell_dc = CreateCompatibleDC(nullptr);
  HBITMAP cell = CreateCompatibleBitmap(nullptr, icon_width_, icon_height_);
  HGDIOBJ old_source = SelectObject(source, strip);
  HGDIOBJ old_cell = SelectObject(cell_dc, cell);
  // A button smaller than the cell leaves part of it uncovered; filled with the background colour,
  // that part becomes transparent in the masked image below.
  Fill(cell_dc, RECT{0, 0, icon_width_, icon_height_}, image_background_);
  BitBlt(cell_dc, 0, 0, std::min(icon_width_, bar->width), std::min(icon_height_, bar->height), source,
         slot * bar->width, 0, SRCCOPY);
  // A bitmap can be selected into only one DC at a time, so the cell leaves its DC before the
  // image list reads it.
  SelectObject(cell_dc, old_cell);
  SelectObject(source, old_source);
  DeleteDC(cell_dc);
  DeleteDC(source);
  auto images = std::make_unique<CImageList>();
  if (images->Create(icon_width_, icon_height_, ILC_COLOR32 | ILC_MASK, 1, 0) &&
      ImageList_AddMasked(*images, cell, image_background_) >= 0) {
    record->icon = std::move(images);
    record->icon_index = icon;
    record->image_offset = 0;
  }
  DeleteObject(cell);
  DeleteObject(strip);
  return record;
}

// Keeps the native menu and items_ in step: the native item is added first, and the record joins
// items_ at the same index only if that worked. On failure the record is freed and items_ is
// unchanged.
BOOL COwnerDrawMenu::InsertRecord(size_t at, std::unique_ptr<MenuItemData> record, HMENU popup) {
  if (!m_hMenu) return FALSE;
  // A position past the end means append.
  at = std::min(at, items_.size());
  // The position flag would be wrong for the append; it is added back for the insert alone.
  UINT flags = (record->flags | MF_OWNERDRAW) & ~MF_BYPOSITION;
  UINT_PTR item = record->command;
  if (flags & MF_POPUP) {
    if (!AdoptSubmenu(popup)) return FALSE;
    item = reinterpret_cast<UINT_PTR>(popup);
  }
  // The address remains valid after the move into items_, because only the owning pointer moves
  // and not the record.
  auto data = reinterpret_cast<LPCSTR>(record.get());
  BOOL done = at == items_.size() ? ::AppendMenu(m_hMenu, flags, item, data)
                                  : ::InsertMenu(m_hMenu, UINT(at), flags | MF_BYPOSITION, item, data);
  if (!done) return FALSE;
  // Registered here so that adopted pop-ups, too, are recognised by IsOwnerDrawMenu.
  if (flags & MF_POPUP) Register(reinterpret_cast<HMENU>(item));
  items_.insert(items_.begin() + std::ptrdiff_t(at), std::move(record));
  return TRUE;
}

BOOL COwnerDrawMenu::AppendODMenu(const wchar_t* text, UINT flags, UINT_PTR id, int icon) {
  // UINT(-1) together with the position flag stands for the end of this level.
  return InsertODMenu(UINT(-1), text, flags | MF_BYPOSITION, id, icon);
}

BOOL COwnerDrawMenu::AppendODMenu(LPCSTR text, UINT flags, UINT_PTR id, int icon) {
  return AppendODMenu(Wide(text).c_str(), flags, id, icon);
}

BOOL COwnerDrawMenu::InsertODMenu(UINT position, const wchar_t* text, UINT flags, UINT_PTR id, int icon) {
  // Without the position flag, `position` is a command. The level that holds it is found first,
  // then the call is repeated there with the index, so it recurses once at most.
  if (!(flags & MF_BYPOSITION)) {
    int at = 0;
    COwnerDrawMenu* level = FindMenuOption(position, at);
    return level ? level->InsertODMenu(UINT(at), text, flags | MF_BYPOSITION, id, icon) : FALSE;
  }
  // The record keeps neither flag; InsertRecord sets them itself for the native call.
  auto record = NewRecord(text, flags & ~(MF_BYPOSITION | MF_OWNERDRAW), UINT(id), icon);
  // A pop-up's "id" is its menu handle.
  HMENU popup = (flags & MF_POPUP) ? reinterpret_cast<HMENU>(id) : nullptr;
  size_t at = position == UINT(-1) ? items_.size() : size_t(position);
  return InsertRecord(at, std::move(record), popup);
}

BOOL COwnerDrawMenu::InsertODMenu(UINT position, LPCSTR text, UINT flags, UINT_PTR id, int icon) {
  return InsertODMenu(position, Wide(text).c_str(), flags, id, icon);
}

// ---- Changing ----

COwnerDrawMenu* COwnerDrawMenu::FindMenuOption(UINT id, int& position) {
  // A pop-up is searched but never matches by itself, and separators are skipped, so id 0 cannot
  // hit either. `position` is written only on success; with duplicate commands the first in
  // depth-first order wins.
  for (size_t i = 0; i < items_.size(); ++i) {
    const MenuItemData& item = *items_[i];
    if (item.flags & MF_POPUP) {
      if (COwnerDrawMenu* sub = GetSubMenu(int(i))) {
        if (COwnerDrawMenu* found = sub->FindMenuOption(id, position)) return found;
      }
    } else if (!(item.flags & MF_SEPARATOR) && item.command == id) {
      position = int(i);
      return this;
    }
  }
  return nullptr;
}

// Changes the record alone, which is where drawing and measuring read the text. Unlike
// ModifyODMenu, a null text clears it.
BOOL COwnerDrawMenu::SetMenuText(UINT item, const wchar_t* text, UINT flags) {
  if (flags & MF_BYPOSITION) {
    if (item >= items_.size()) return FALSE;
    items_[item]->text = text ? text : L"";
    return TRUE;
  }
  int at = 0;
  COwnerDrawMenu* level = FindMenuOption(item, at);
  return level ? level->SetMenuText(UINT(at), text, MF_BYPOSITION) : FALSE;
}

BOOL COwnerDrawMenu::SetMenuText(UINT item, LPCSTR text, UINT flags) {
  return SetMenuText(item, Wide(text).c_str(), flags);
}

// Goes on after a match, so every item with the command is changed, in this level and in those
// below.
void COwnerDrawMenu::ModifyIn(const wchar_t* text, UINT id, CImageList* images, int image) {
  for (size_t i = 0; i < items_.size(); ++i) {
    MenuItemData& item = *items_[i];
    if (item.flags & MF_POPUP) {
      if (COwnerDrawMenu* sub = GetSubMenu(int(i))) sub->ModifyIn(text, id, images, image);
      continue;
    }
    if ((item.flags & MF_SEPARATOR) || item.command != id) continue;
    if (text) item.text = text;
    // The old icon goes in any case: a call without a valid image removes it.
    item.icon.reset();
    item.icon_index = item.image_offset = -1;
    if (images && image >= 0 && image < images->GetImageCount()) {
      auto own = std::make_unique<CImageList>();
      // ExtractIcon makes a new icon and the image list stores a copy, so it is destroyed below
      // whether or not the copy worked.
      HICON picture = images->ExtractIcon(image);
      if (picture && own->Create(icon_width_, icon_height_, ILC_COLOR32 | ILC_MASK, 1, 0) && own->Add(picture) >= 0) {
        item.icon = std::move(own);
        item.image_offset = 0;
      }
      if (picture) ::DestroyIcon(picture);
    }
    // ModifyMenu replaces the item's flags, so the present state is read and passed back;
    // otherwise a checked or grayed item would lose its state.
    UINT state = ::GetMenuState(m_hMenu, UINT(i), MF_BYPOSITION) & kStateFlags;
    ::ModifyMenu(m_hMenu, UINT(i), MF_BYPOSITION | MF_OWNERDRAW | state, id, reinterpret_cast<LPCSTR>(&item));
  }
}

BOOL COwnerDrawMenu::ModifyODMenu(const wchar_t* text, UINT id, CImageList* images, int image) {
  int at = 0;
  // Serves only as a test that the command exists; ModifyIn then finds all its items again.
  if (!FindMenuOption(id, at)) return FALSE;
  ModifyIn(text, id, images, image);
  return TRUE;
}

BOOL COwnerDrawMenu::ModifyODMenu(LPCSTR text, UINT id, CImageList* images, int image) {
  std::wstring wide = Wide(text);
  // Null must stay null here, since it means that the text is kept, while the converted string
  // would be empty and erase it.
  return ModifyODMenu(text ? wide.c_str() : nullptr, id, images, image);
}

// Goes by the native handle and not by submenus_, so it also finds pop-ups whose object is held
// elsewhere. Null for a plain item or a pop-up without an object of this class.
COwnerDrawMenu* COwnerDrawMenu::GetSubMenu(int position) const {
  HMENU handle = ::GetSubMenu(m_hMenu, position);
  return handle ? dynamic_cast<COwnerDrawMenu*>(CMenu::FromHandlePermanent(handle)) : nullptr;
}

BOOL COwnerDrawMenu::RemoveAt(UINT position) {
  // An item added outside this class, such as one in an attached pop-up, may have no record, so
  // only the native item is removed.
  if (position >= items_.size()) return ::RemoveMenu(m_hMenu, position, MF_BYPOSITION);
  // Read before the removal, because afterwards the position no longer leads to the pop-up.
  // RemoveMenu detaches a pop-up without destroying it.
  HMENU popup = (items_[position]->flags & MF_POPUP) ? ::GetSubMenu(m_hMenu, int(position)) : nullptr;
  BOOL removed = ::RemoveMenu(m_hMenu, position, MF_BYPOSITION);
  items_.erase(items_.begin() + std::ptrdiff_t(position));
  if (!popup) return removed;
  // The pop-up goes with everything below it.
  auto owned = std::find_if(submenus_.begin(), submenus_.end(), [popup](const auto& s) { return s->m_hMenu == popup; });
  if (owned != submenus_.end()) {
    // Emptied from the front, recursing into deeper pop-ups, before erasing the object destroys
    // its menu.
    COwnerDrawMenu& sub = **owned;
    while (!sub.items_.empty()) sub.RemoveAt(0);
    Unregister(popup);
    submenus_.erase(owned);
  } else {
    // The object belongs to another holder, so only the registration ends here.
    Unregister(popup);
  }
  return removed;
}

BOOL COwnerDrawMenu::RemoveMenu(UINT item, UINT flags) {
  if (flags & MF_BYPOSITION) return RemoveAt(item);
  int at = 0;
  if (COwnerDrawMenu* level = FindMenuOption(item, at)) return level->RemoveAt(UINT(at));
  // No record has this command; the native call still reaches items that were added without one.
  return ::RemoveMenu(m_hMenu, item, flags);
}

const MenuItemData* COwnerDrawMenu::ItemData(int position) const {
  return position >= 0 && size_t(position) < items_.size() ? items_[size_t(position)].get() : nullptr;
}

// The first pass finds the widest front part plus one space, the second pads each front with
// spaces up to it. With fronts of 30 and 50 pixels and a 4-pixel space the goal is 54: six spaces
// for the first, one for the second. Items without a tab are left alone.
void COwnerDrawMenu::AlignAccelerators() {
  MeasuringDc dc;
  int widest = 0;
  for (const auto& item : items_) {
    size_t tab = item->text.find(L'\t');
    if (tab != std::wstring::npos) widest = std::max(widest, dc.Width(item->text.substr(0, tab) + L' '));
  }
  for (const auto& item : items_) {
    size_t tab = item->text.find(L'\t');
    if (tab == std::wstring::npos) continue;
    std::wstring front = item->text.substr(0, tab);
    // Bounded: every space widens the front part.
    while (dc.Width(front) < widest && front.size() < item->text.size() + 256) front += L' ';
    item->text = front + item->text.substr(tab);
  }
}

// ---- Measuring and drawing ----

MenuItemData* COwnerDrawMenu::Owned(ULONG_PTR data) {
  // Only compares addresses and never follows `data`, so a value from a foreign item does no harm
  // and yields null.
  for (const auto& item : items_) {
    if (reinterpret_cast<ULONG_PTR>(item.get()) == data) return item.get();
  }
  for (const auto& sub : submenus_) {
    if (MenuItemData* found = sub->Owned(data)) return found;
  }
  return nullptr;
}

void COwnerDrawMenu::MeasureItem(LPMEASUREITEMSTRUCT measure) {
  if (!measure) return;
  const MenuItemData* item = Owned(measure->itemData);
  if (!item) return;
  if (item->flags & MF_SEPARATOR) {
    // A separator asks for no width of its own and half the height of a normal item.
    measure->itemWidth = 0;
    measure->itemHeight = UINT(GetSystemMetrics(SM_CYMENU) / 2);
    return;
  }
  MeasuringDc dc;
  // The two icon widths cover the icon column on the left and the space DrawTexts keeps free on
  // the right; with 16-pixel icons this adds 33.
  int width = dc.Width(item->text) + 2 * icon_width_ + 1;
  if (item->row_images && item->row_images->GetImageCount() > 0) {
    int count = item->row_images->GetImageCount(), image_width = 0, image_height = 0;
    ImageList_GetIconSize(*item->row_images, &image_width, &image_height);
    // Three images of 16 pixels add 2 x 4 between them, 48 for themselves and 4 in front, 60 in
    // all.
    width += (count - 1) * kRowSpacing + count * image_width + kRowMargin;
  }
  measure->itemWidth = UINT(width);
  // The icon cell drawn later is icon_height_ + 4 high, so the item is never lower than that.
  measure->itemHeight = UINT(std::max(GetSystemMetrics(SM_CYMENU), icon_height_ + 4));
}

void COwnerDrawMenu::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (!draw || !draw->hDC || !Owned(draw->itemData)) return;
  // Palette displays get the classic look even on a themed desktop, as the flat one depends on
  // blended colours.
  bool classic = (GetDeviceCaps(draw->hDC, RASTERCAPS) & RC_PALETTE) || !Themed();
  classic ? DrawItemClassic(draw) : DrawItemFlat(draw);
}

void COwnerDrawMenu::DrawIcon(HDC dc, const MenuItemData& item, POINT at, bool disabled) const {
  if (!item.icon || item.image_offset < 0) return;
  if (!disabled) {
    ImageList_Draw(*item.icon, item.image_offset, dc, at.x, at.y, ILD_TRANSPARENT);
    return;
  }
  // Embossed: the image's shape once in the highlight one pixel down and
  // right, once in the shadow in place.
  HDC shape = CreateCompatibleDC(nullptr);
  HBITMAP bits = CreateCompatibleBitmap(nullptr, icon_width_, icon_height_);
  HGDIOBJ old = SelectObject(shape, bits);
  // The drawing is compared with this colour pixel by pixel: whatever differs counts as the icon's
  // shape, and icon pixels of exactly this colour are left out.
  Fill(shape, RECT{0, 0, icon_width_, icon_height_}, image_background_);
  ImageList_Draw(*item.icon, item.image_offset, shape, 0, 0, ILD_TRANSPARENT);
  const COLORREF inks[] = {GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW)};
  // The shadow pass comes second so that it covers the highlight where the two overlap.
  for (int pass = 0; pass < 2; ++pass) {
    int shift = pass == 0 ? 1 : 0;
    for (int y = 0; y < icon_height_; ++y) {
      for (int x = 0; x < icon_width_; ++x) {
        if (GetPixel(shape, x, y) != image_background_) SetPixelV(dc, at.x + x + shift, at.y + y + shift, inks[pass]);
      }
    }
  }
  SelectObject(shape, old);
  DeleteObject(bits);
  DeleteDC(shape);
}

void COwnerDrawMenu::DrawMark(HDC dc, const RECT& box, const MenuItemData& item, bool flat, COLORREF box_colour) const {
  // Pen and brush share one colour, so the radio dot comes out solid.
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_MENUTEXT));
  HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_MENUTEXT));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  if (flat) {
    Fill(dc, box, LightenColor(box_colour, kMarkBoxLighten));
    Frame(dc, box, box_colour);
  } else {
    Fill(dc, box, box_colour);
    // DrawEdge takes a rectangle it may write to, and `box` is const.
    RECT edge = box;
    DrawEdge(dc, &edge, BDR_SUNKENINNER, BF_RECT);
  }
  if (item.flags & MFT_RADIOCHECK) {
    int x = box.left + 5, y = box.top + 4;
    Ellipse(dc, x, y, x + kRadioDot, y + kRadioDot);
  } else {
    // A tick of three strokes, each three pixels thick.
    int x = box.left + (flat ? 5 : 4), y = box.top + 4;
    // For a flat box at (1, 0) the first stroke runs from (6, 6) over (8, 8) towards (13, 3);
    // LineTo leaves out the end point. The next two repeat it one pixel lower each.
    for (int k = 0; k < 3; ++k) {
      MoveToEx(dc, x, y + 2 + k, nullptr);
      LineTo(dc, x + 2, y + 4 + k);
      LineTo(dc, x + 7, y - 1 + k);
    }
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void COwnerDrawMenu::DrawRowImages(HDC dc, const MenuItemData& item, const RECT& text_rect, int text_width) const {
  if (!item.row_images) return;
  int count = item.row_images->GetImageCount(), width = 0, height = 0;
  ImageList_GetIconSize(*item.row_images, &width, &height);
  // `text_width` must be the width of the front part alone, as TextWidth gives it, so that the
  // images follow directly after the label.
  int x = text_rect.left + text_width + kRowMargin;
  int y = (text_rect.top + text_rect.bottom - height) / 2;
  for (int i = 0; i < count; ++i, x += width + kRowSpacing) ImageList_Draw(*item.row_images, i, dc, x, y, ILD_TRANSPARENT);
}

// The part before the first tab on the left, the part after the last one
// right-aligned short of the right edge by the icon width.
void COwnerDrawMenu::DrawTexts(HDC dc, const MenuItemData& item, RECT rect) const {
  const std::wstring& text = item.text;
  size_t first = text.find(L'\t');
  // Without a tab `first` is npos and the front part is the whole text.
  std::wstring front = text.substr(0, first);
  DrawTextW(dc, front.c_str(), int(front.size()), &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (first == std::wstring::npos) return;
  // Anything between the first and the last tab is not drawn: "a\tb\tc" shows a and c.
  std::wstring back = text.substr(text.rfind(L'\t') + 1);
  RECT right = rect;
  right.right -= icon_width_;
  DrawTextW(dc, back.c_str(), int(back.size()), &right, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

namespace {

// Selects the menu font (bold for the default item) for one item's drawing.
class ItemFont {
 public:
  // The font stays selected for the lifetime of the object, which therefore has to end before the
  // DC is deleted.
  ItemFont(HDC dc, bool bold) : dc_(dc), font_(CreateMenuFont(bold)), old_(SelectObject(dc, font_)) {}
  ~ItemFont() {
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  ItemFont(const ItemFont&) = delete;
  ItemFont& operator=(const ItemFont&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

// Measures with the font now selected in the DC, so it must be called while the ItemFont is alive;
// a bold default item is wider.
int TextWidth(HDC dc, const std::wstring& text) {
  std::wstring front = text.substr(0, text.find(L'\t'));
  SIZE size{};
  GetTextExtentPoint32W(dc, front.c_str(), int(front.size()), &size);
  return int(size.cx);
}

}  // namespace

// Paints in layers straight into the menu's DC: face, selection, icon or mark, then text and row
// images. Each layer covers the one before, so the order matters.
void COwnerDrawMenu::DrawItemClassic(LPDRAWITEMSTRUCT draw) {
  const MenuItemData* item = Owned(draw->itemData);
  if (!item) return;
  HDC dc = draw->hDC;
  const RECT& r = draw->rcItem;
  const COLORREF background = GetSysColor(COLOR_3DFACE);
  Fill(dc, r, background);
  if (item->flags & MF_SEPARATOR) {
    EtchedLine(dc, r, r.left);
    return;
  }
  const bool selected = draw->itemState & ODS_SELECTED;
  const bool grayed = draw->itemState & (ODS_GRAYED | ODS_DISABLED);
  const bool checked = draw->itemState & ODS_CHECKED;
  const bool has_icon = item->icon != nullptr;
  if (selected) {
    RECT lit = r;
    // With 16-pixel icons the highlight starts 21 pixels from the left, exactly where the icon
    // cell ends.
    if (has_icon || checked) lit.left += icon_width_ + kSelectIndent;
    Fill(dc, lit, GetSysColor(COLOR_HIGHLIGHT));
  }
  // Centres the cell in the item: with icons 15 high the cell is 19, and an item from 0 to 22 has
  // it from 1 to 20.
  const int cell_top = (r.top + r.bottom - (icon_height_ + 4)) / 2;
  RECT cell{r.left + 1, cell_top, r.left + 1 + icon_width_ + 4, cell_top + icon_height_ + 4};
  if (has_icon) {
    DrawIcon(dc, *item, POINT{cell.left + 2, cell.top + 2}, grayed);
    if (selected && !grayed) DrawEdge(dc, &cell, BDR_RAISEDINNER, BF_RECT);
  } else if (checked) {
    DrawMark(dc, cell, *item, false, GetSysColor(selected ? COLOR_MENU : COLOR_3DLIGHT));
  }
  // The test against 0 keeps separators and pop-ups from turning bold while no default item is
  // set.
  ItemFont font(dc, item->command != 0 && item->command == default_item_);
  SetBkMode(dc, TRANSPARENT);
  RECT text{r.left + icon_width_ + kTextIndent, r.top + 1, r.right, r.bottom - 1};
  // The highlight copy lies one pixel down and right and is drawn first; the gray text then goes
  // over it and looks engraved.
  if (grayed && !selected) {
    RECT raised = text;
    OffsetRect(&raised, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    DrawTexts(dc, *item, raised);
    SetTextColor(dc, gray_);
  } else if (grayed) {
    // On the dark selection the engraving is dropped and the text takes the face colour.
    SetTextColor(dc, background);
  } else {
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  }
  DrawTexts(dc, *item, text);
  DrawRowImages(dc, *item, text, TextWidth(dc, item->text));
}

void COwnerDrawMenu::DrawItemFlat(LPDRAWITEMSTRUCT draw) {
  const MenuItemData* item = Owned(draw->itemData);
  if (!item) return;
  // DrawItem comes here only on a themed desktop; the unthemed colours serve direct calls of this
  // method.
  const bool themed = Themed();
  COLORREF face = GetSysColor(COLOR_3DFACE);
  COLORREF background = GetSysColor(COLOR_MENU);
  if (!themed) {
    face = LightenColor(face, kFlatFaceLighten);
    background = RGB(255, 255, 255);
  }
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF selection = LightenColor(highlight, themed ? kFlatSelectLighten : kFlatSelectLightenUnthemed);
  const bool grayed = draw->itemState & (ODS_GRAYED | ODS_DISABLED);
  // A grayed item is not lit when selected here, unlike in the classic style.
  const bool selected = (draw->itemState & ODS_SELECTED) && !grayed;
  const bool checked = draw->itemState & ODS_CHECKED;
  // Drawn off-screen at the item's size, then copied in one go.
  const RECT& target = draw->rcItem;
  const int width = target.right - target.left, height = target.bottom - target.top;
  // Leaves before any GDI object exists, so there is nothing to release.
  if (width <= 0 || height <= 0) return;
  HDC dc = CreateCompatibleDC(draw->hDC);
  HBITMAP canvas = CreateCompatibleBitmap(draw->hDC, width, height);
  HGDIOBJ old_canvas = SelectObject(dc, canvas);
  const RECT r{0, 0, width, height};
  const int column = icon_width_ + 6;
  Fill(dc, r, background);
  Fill(dc, RECT{0, 0, column, height}, face);
  if (item->flags & MF_SEPARATOR) {
    // Starts to the right of the icon column: with 16-pixel icons the column is 22 wide and the
    // line begins at 25.
    EtchedLine(dc, r, icon_width_ + kTextIndent);
  } else {
    if (selected) {
      // Covers the icon column as well, so the icon and mark must be drawn after it.
      Fill(dc, r, selection);
      Frame(dc, r, highlight);
    }
    const int cell_top = (height - (icon_height_ + 4)) / 2;
    RECT cell{1, cell_top, 1 + icon_width_ + 4, cell_top + icon_height_ + 4};
    // The icon takes precedence: a checked item that has one shows no mark.
    if (item->icon) {
      DrawIcon(dc, *item, POINT{cell.left + 2, cell.top + 2}, grayed);
    } else if (checked) {
      DrawMark(dc, cell, *item, true, highlight);
    }
    // Lives only in this block, so the old font is back before the off-screen DC is deleted.
    ItemFont font(dc, item->command != 0 && item->command == default_item_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, grayed ? (themed ? gray_ : LightenColor(gray_, kGrayLightenUnthemed)) : GetSysColor(COLOR_MENUTEXT));
    RECT text{icon_width_ + kTextIndent, 1, width, height - 1};
    DrawTexts(dc, *item, text);
    DrawRowImages(dc, *item, text, TextWidth(dc, item->text));
  }
  BitBlt(draw->hDC, target.left, target.top, width, height, dc, 0, 0, SRCCOPY);
  // The canvas must be out of the DC before it can be deleted.
  SelectObject(dc, old_canvas);
  DeleteObject(canvas);
  DeleteDC(dc);
}
