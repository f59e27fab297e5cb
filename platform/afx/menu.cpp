/*
 * Implements menus and the tracking of popups. Handles are keys into one shared table of MenuData,
 * and the menu functions look up and change items there under one recursive lock. TrackPopupMenu
 * runs its own message loop with a Tracker holding one Level for each open popup; mouse and key
 * input moves the hot row, opens and closes sub-menus and finally sets the chosen command.
 * Owner-drawn items are measured and drawn through messages to the owner window. A CMenu is tied
 * to a table entry by the entry's owner pointer, which decides whether that object destroys the
 * menu.
 */
#include "platform/afx/menu.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/afx/resources.h"
#include "platform/afx/wnd.h"
#include "platform/gdi/gdi.h"
#include "platform/win/input.h"
#include "platform/gdi/paint.h"

namespace {

// An item has either a command id or a sub-menu, told apart by MF_POPUP. A popup item keeps id 0,
// so code that compares ids has to check the flag too.
struct MenuItem {
  UINT flags = 0;
  UINT id = 0;
  HMENU popup = nullptr;
  std::string text;       // GBK; empty for owner-drawn items
  ULONG_PTR data = 0;     // owner-drawn items: the value given as text
};

struct MenuData {
  std::vector<MenuItem> items;
  // A command id, not a position; UINT(-1) means that there is no default.
  UINT default_item = UINT(-1);
  CMenu* owner = nullptr;  // the permanent CMenu object, if any
};

// Menu handles are numbers that are never reused, so a stale handle is
// refused instead of reaching a destroyed menu.
struct MenuTable {
  // Recursive because public functions call each other while holding it, as GetMenuState does with
  // GetMenuItemCount and CMenu::DestroyMenu with ::DestroyMenu.
  std::recursive_mutex lock;
  // A MenuData stays at its address until its own menu is destroyed, so a pointer from Find
  // survives the making of other menus.
  std::map<uintptr_t, std::unique_ptr<MenuData>> menus;
  // Starts above zero, so a valid handle is never null.
  uintptr_t next = 0x1000;
};

MenuTable& Table() {
  // Never destroyed, so CMenu objects with static lifetime can still release their menus while the
  // program exits.
  static MenuTable* table = new MenuTable;
  return *table;
}

// The caller must hold the table's lock, and keep it for as long as the result is used.
MenuData* Find(HMENU menu) {
  auto it = Table().menus.find(reinterpret_cast<uintptr_t>(menu));
  return it == Table().menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu() {
  MenuTable& t = Table();
  std::lock_guard<std::recursive_mutex> hold(t.lock);
  uintptr_t handle = t.next++;
  t.menus[handle] = std::make_unique<MenuData>();
  return reinterpret_cast<HMENU>(handle);
}

// The level and position of an item named by id (searched depth first) or
// by position.
bool Locate(HMENU menu, UINT item, UINT flags, MenuData** level, size_t* index) {
  MenuData* data = Find(menu);
  if (!data) return false;
  // A position counts only within the given menu; sub-menus are not searched.
  if (flags & MF_BYPOSITION) {
    if (item >= data->items.size()) return false;
    *level = data;
    *index = item;
    return true;
  }
  // The first match in depth-first order wins: if the first item is a popup holding id 101 and a
  // later sibling also has id 101, the one inside the popup is found. Popups and separators cannot
  // be found by id. The outputs are written only on success.
  for (size_t i = 0; i < data->items.size(); ++i) {
    const MenuItem& it = data->items[i];
    if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == item) {
      *level = data;
      *index = i;
      return true;
    }
    if ((it.flags & MF_POPUP) && Locate(it.popup, item, flags, level, index)) return true;
  }
  return false;
}

MenuItem MakeItem(UINT flags, UINT_PTR item, LPCSTR text) {
  MenuItem made;
  // MF_BYPOSITION says how the caller named a place, not what the item is, so it is not stored.
  made.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP) {
    made.popup = reinterpret_cast<HMENU>(item);
  } else {
    made.id = UINT(item);
  }
  if (flags & MF_OWNERDRAW) {
    // For an owner-drawn item the pointer itself is the value. It is handed back in itemData and
    // not copied, so whatever it points to must live as long as the item.
    made.data = reinterpret_cast<ULONG_PTR>(text);
  } else if (text && !(flags & MF_SEPARATOR)) {
    made.text = text;
  }
  return made;
}

void Destroy(HMENU menu) {
  auto it = Table().menus.find(reinterpret_cast<uintptr_t>(menu));
  if (it == Table().menus.end()) return;
  // The entry leaves the table before the sub-menus are visited. A menu reached a second time,
  // even through a cycle, is no longer found, so the recursion ends.
  std::unique_ptr<MenuData> data = std::move(it->second);
  Table().menus.erase(it);
  // The CMenu object outlives its menu; with a null handle its own destructor does nothing more.
  if (data->owner) data->owner->m_hMenu = nullptr;
  for (const MenuItem& item : data->items) {
    if (item.flags & MF_POPUP) Destroy(item.popup);
  }
}

void Build(HMENU menu, const std::vector<afx::MenuItemTemplate>& items) {
  for (const afx::MenuItemTemplate& item : items) {
    if (item.flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      Build(sub, item.children);
      // The sub-menu must exist before this call, since AppendMenu refuses a dead popup handle. Of
      // the template's flags only the greyed and checked states are carried over for a popup.
      AppendMenu(menu, MF_POPUP | (item.flags & (MF_GRAYED | MF_CHECKED)), reinterpret_cast<UINT_PTR>(sub),
                 item.text.c_str());
    } else {
      AppendMenu(menu, item.flags, item.id, item.text.c_str());
    }
  }
}

}  // namespace

HFONT CreateMenuFont(bool bold) {
  NONCLIENTMETRICS metrics;
  metrics.cbSize = sizeof metrics;
  LOGFONT log{};
  if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) log = metrics.lfMenuFont;
  // Covers both a failed query and a font without a height. A negative height asks for the
  // character height, without internal leading.
  if (log.lfHeight == 0) log.lfHeight = -12;
  if (bold) log.lfWeight = FW_BOLD;
  return CreateFontIndirect(&log);
}

HMENU CreateMenu() { return NewMenu(); }
HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  if (!Find(menu)) return FALSE;
  Destroy(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  return Find(menu) != nullptr;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* data = Find(menu);
  if (!data) return FALSE;
  // A popup item must name a live menu, so a stale handle cannot enter through this call.
  if ((flags & MF_POPUP) && !Find(reinterpret_cast<HMENU>(item))) return FALSE;
  data->items.push_back(MakeItem(flags, item, text));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* level = Find(menu);
  if (!level) return FALSE;
  if ((flags & MF_POPUP) && !Find(reinterpret_cast<HMENU>(item))) return FALSE;
  // The default place is the end, used by position when the position is -1 or too large. With
  // items A, B, C, position 1 gives A, new, B, C, and position 9 puts the new item after C.
  size_t index = level->items.size();
  if (flags & MF_BYPOSITION) {
    if (position != UINT(-1) && position < level->items.size()) index = position;
  } else if (!Locate(menu, position, flags, &level, &index)) {
    return FALSE;
  }
  level->items.insert(level->items.begin() + std::ptrdiff_t(index), MakeItem(flags, item, text));
  return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* level = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, flags, &level, &index)) return FALSE;
  MenuItem& old = level->items[index];
  // When a popup item becomes a plain one, nothing in this menu refers to its sub-menu any longer,
  // so that is destroyed.
  if ((old.flags & MF_POPUP) && !(flags & MF_POPUP)) Destroy(old.popup);
  old = MakeItem(flags, item, text);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* level = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, flags, &level, &index)) return FALSE;
  // Unlike DeleteMenu, this leaves a sub-menu alive: its handle stays valid and the caller has to
  // destroy it or attach it elsewhere.
  level->items.erase(level->items.begin() + std::ptrdiff_t(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* level = nullptr;
  size_t index = 0;
  if (!Locate(menu, position, flags, &level, &index)) return FALSE;
  // Read before the erase, which ends the life of the item.
  HMENU sub = (level->items[index].flags & MF_POPUP) ? level->items[index].popup : nullptr;
  level->items.erase(level->items.begin() + std::ptrdiff_t(index));
  if (sub) Destroy(sub);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* data = Find(menu);
  return data ? int(data->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* data = Find(menu);
  if (!data || position < 0 || size_t(position) >= data->items.size()) return UINT(-1);
  const MenuItem& item = data->items[size_t(position)];
  // A popup has no command id, so it answers -1 like a position out of range; a separator answers
  // 0.
  if (item.flags & MF_POPUP) return UINT(-1);
  return item.flags & MF_SEPARATOR ? 0 : item.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* data = Find(menu);
  if (!data || position < 0 || size_t(position) >= data->items.size()) return nullptr;
  const MenuItem& item = data->items[size_t(position)];
  return (item.flags & MF_POPUP) ? item.popup : nullptr;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* level = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, flags, &level, &index)) return UINT(-1);
  const MenuItem& it = level->items[index];
  UINT state = it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_OWNERDRAW | MF_POPUP |
                           MFT_RADIOCHECK);
  // For a popup the item count sits above the low byte: 5 items add 5 << 8, which is 0x500.
  if (it.flags & MF_POPUP) state |= UINT(GetMenuItemCount(it.popup)) << 8;
  return state;
}

int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* level = nullptr;
  size_t index = 0;
  if (!Locate(menu, item, flags, &level, &index)) return 0;
  const std::string& text = level->items[index].text;
  // Without a buffer the answer is the full length, not counting the terminator, so a caller can
  // size one first.
  if (!buffer || size <= 0) return int(text.size());
  // One byte is kept for the terminator: a text of 5 bytes with size 4 gives 3 bytes and a null,
  // and returns 3.
  size_t n = std::min(text.size(), size_t(size - 1));
  text.copy(buffer, n);
  buffer[n] = '\0';
  return int(n);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* level = nullptr;
  size_t index = 0;
  // `check` does two jobs: it says how `item` is named and carries the new state.
  if (!Locate(menu, item, check, &level, &index)) return DWORD(-1);
  MenuItem& it = level->items[index];
  DWORD previous = it.flags & MF_CHECKED;
  // MF_UNCHECKED is zero, so leaving out MF_CHECKED is what clears the mark.
  it.flags = (it.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* level = nullptr;
  size_t index = 0;
  // -1 tells a missing item apart from 0, which means that it was enabled before.
  if (!Locate(menu, item, enable, &level, &index)) return -1;
  MenuItem& it = level->items[index];
  BOOL previous = BOOL(it.flags & (MF_GRAYED | MF_DISABLED));
  // Both bits are replaced together, so enabling an item clears grey and disabled alike.
  it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return previous;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_position) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* data = Find(menu);
  if (!data) return FALSE;
  if (by_position && item != UINT(-1)) {
    if (item >= data->items.size()) return FALSE;
    // Stored as an id, so the default stays with its item when others are inserted before it. An
    // id given directly is not checked against the items.
    item = data->items[item].id;
  }
  data->default_item = item;
  return TRUE;
}

HMENU LoadMenu(UINT id) {
  const afx::MenuTemplate* t = afx::FindMenuTemplate(int(id));
  if (!t) return nullptr;
  // The caller owns the new menu; destroying it takes the sub-menus made by Build with it.
  HMENU menu = CreateMenu();
  Build(menu, t->items);
  return menu;
}

// ---- Tracking ----

namespace {

constexpr const char* kPopupClass = "#32768";
constexpr int kCheckColumn = 20;  // room for the check mark left of the text
constexpr int kArrowColumn = 20;  // room right of the text
constexpr int kBorder = 3;

// One line of an open popup. The item is a copy, so changing the menu while it is shown does not
// disturb the rows on screen.
struct Row {
  RECT rect{};  // popup client coordinates
  MenuItem item;
};

// One open popup window with its rows. `hot` is an index into rows, or -1 when no row is
// highlighted.
struct Level {
  HMENU menu = nullptr;
  HWND window = nullptr;
  std::vector<Row> rows;
  UINT default_item = UINT(-1);
  int hot = -1;
};

// The state of one tracking run, a local of TrackPopupMenu. levels[0] is the root popup, and each
// later level is the sub-menu of the hot row in the level before it. `chosen` stays 0 when the
// menu is dismissed.
struct Tracker {
  HMENU root = nullptr;
  HWND owner = nullptr;
  UINT flags = 0;
  std::vector<Level> levels;
  UINT chosen = 0;
  bool done = false;
  HFONT font = nullptr;
  HFONT bold = nullptr;
};

// Lets PopupProc and FromMenuItem reach the running Tracker, and makes a second TrackPopupMenu on
// the same thread fail while one is running.
thread_local Tracker* tracking = nullptr;

bool Selectable(const MenuItem& item) { return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

std::vector<Row> Measure(Tracker& t, HMENU menu, HWND popup_dc_window) {
  std::vector<MenuItem> items;
  {
    std::lock_guard<std::recursive_mutex> hold(Table().lock);
    // Copied so that the lock is free while the owner answers WM_MEASUREITEM, whose handler may
    // itself use the menu functions.
    if (MenuData* data = Find(menu)) items = data->items;
  }
  HDC dc = GetDC(popup_dc_window);
  HGDIOBJ old = SelectObject(dc, t.font);
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  // With a system menu height of 19 and a font 16 high, a row is max(19, 16 + 6) = 22 pixels.
  int line = std::max<int>(GetSystemMetrics(SM_CYMENU), metrics.tmHeight + 6);
  std::vector<Row> rows;
  int y = kBorder;
  int widest = 0;
  for (const MenuItem& item : items) {
    Row row;
    row.item = item;
    int width = 0, height = line;
    if (item.flags & MF_OWNERDRAW) {
      MEASUREITEMSTRUCT measure;
      measure.CtlType = ODT_MENU;
      measure.itemID = item.id;
      measure.itemData = item.data;
      SendMessage(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
      width = int(measure.itemWidth);
      height = int(measure.itemHeight);
    } else if (item.flags & MF_SEPARATOR) {
      height = line / 2;
    } else {
      SIZE extent{};
      GetTextExtentPoint32(dc, item.text.c_str(), int(item.text.size()), &extent);
      // A text 50 pixels wide needs 20 + 50 + 20 = 90, with room for a tick and an arrow whether
      // or not the item has them.
      width = kCheckColumn + extent.cx + kArrowColumn;
    }
    widest = std::max(widest, width);
    row.rect = RECT{kBorder, y, 0, y + height};
    y += height;
    rows.push_back(row);
  }
  // The right edge waits for the widest row, so that highlights span the whole popup: with rows 60
  // and 90 wide, every right edge is 3 + 90 = 93.
  for (Row& row : rows) row.rect.right = kBorder + widest;
  SelectObject(dc, old);
  ReleaseDC(popup_dc_window, dc);
  return rows;
}

void PaintLevel(Tracker& t, Level& level, HDC dc) {
  RECT all;
  GetClientRect(level.window, &all);
  // The whole popup is filled here because PopupProc does no erasing of its own on WM_ERASEBKGND.
  FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
  RECT edge = all;
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < level.rows.size(); ++i) {
    const Row& row = level.rows[i];
    const MenuItem& item = row.item;
    bool hot = int(i) == level.hot;
    if (item.flags & MF_OWNERDRAW) {
      DRAWITEMSTRUCT draw;
      draw.CtlType = ODT_MENU;
      draw.itemID = item.id;
      draw.itemAction = ODA_DRAWENTIRE;
      draw.itemState = (hot ? ODS_SELECTED : 0) | ((item.flags & MF_GRAYED) ? ODS_GRAYED : 0) |
                       ((item.flags & MF_DISABLED) ? ODS_DISABLED : 0) | ((item.flags & MF_CHECKED) ? ODS_CHECKED : 0);
      // For menus this field carries the menu handle instead of a window, as Win32 defines it.
      draw.hwndItem = reinterpret_cast<HWND>(level.menu);
      draw.hDC = dc;
      draw.rcItem = row.rect;
      draw.itemData = item.data;
      // The owner may select fonts or change colours; restoring the context keeps that from
      // reaching the next rows.
      int saved = SaveDC(dc);
      SendMessage(t.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
      RestoreDC(dc, saved);
      continue;
    }
    RECT r = row.rect;
    if (item.flags & MF_SEPARATOR) {
      RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    bool enabled = Selectable(item);
    if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    COLORREF ink = !enabled ? GetSysColor(COLOR_GRAYTEXT)
                            : hot ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT);
    SetTextColor(dc, ink);
    // The popup test matters because popup items have id 0 and would match a default id of 0.
    SelectObject(dc, (item.id == level.default_item && !(item.flags & MF_POPUP)) ? t.bold : t.font);
    RECT text{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
    DrawText(dc, item.text.c_str(), int(item.text.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // The tick and the arrow use the text's ink, so they turn grey or highlighted together with
    // it.
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ old = SelectObject(dc, pen);
    int cy = (r.top + r.bottom) / 2;
    if (item.flags & MF_CHECKED) {  // a tick
      MoveToEx(dc, r.left + 6, cy, nullptr);
      LineTo(dc, r.left + 8, cy + 3);
      LineTo(dc, r.left + 14, cy - 3);
      // The same stroke one pixel lower, which makes the tick two pixels thick.
      MoveToEx(dc, r.left + 6, cy + 1, nullptr);
      LineTo(dc, r.left + 8, cy + 4);
      LineTo(dc, r.left + 14, cy - 2);
    }
    if (item.flags & MF_POPUP) {  // an arrow to the sub-menu
      // Four vertical lines make a triangle pointing right. LineTo leaves out its end point, so
      // their heights are 7, 5, 3 and 1.
      for (int k = 0; k < 4; ++k) {
        MoveToEx(dc, r.right - 12 + k, cy - 3 + k, nullptr);
        LineTo(dc, r.right - 12 + k, cy + 4 - k);
      }
    }
    // The pen must leave the context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT && tracking) {
    for (Level& level : tracking->levels) {
      if (level.window != window) continue;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      PaintLevel(*tracking, level, dc);
      EndPaint(window, &ps);
      return 0;
    }
  }
  // Claims the erase as done, which avoids a flash before PaintLevel fills the background.
  if (message == WM_ERASEBKGND) return 1;
  // The owner window stays active while the popup is clicked.
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProc(window, message, wparam, lparam);
}

void RegisterPopupClass() {
  WNDCLASS info;
  // The class is registered once; later menus find it and return here.
  if (GetClassInfo(nullptr, kPopupClass, &info)) return;
  info = WNDCLASS{};
  info.style = CS_SAVEBITS | CS_DBLCLKS;
  info.lpfnWndProc = &PopupProc;
  info.hCursor = LoadCursor(nullptr, IDC_ARROW);
  info.lpszClassName = kPopupClass;
  RegisterClass(&info);
}

// Opens a level for `menu` with its top-left (or, per flags, another
// corner) at `at`.
bool OpenLevel(Tracker& t, HMENU menu, POINT at, UINT flags) {
  // Sent before the menu is read, so that the owner can still enable, check or add items. The
  // emptiness test comes afterwards for the same reason.
  SendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(WORD(t.levels.size()), 0));
  Level level;
  level.menu = menu;
  {
    std::lock_guard<std::recursive_mutex> hold(Table().lock);
    MenuData* data = Find(menu);
    if (!data || data->items.empty()) return false;
    level.default_item = data->default_item;
  }
  level.rows = Measure(t, menu, t.owner);
  // Rows begin after the border and end at their right edge, so only one more border is added: a
  // right edge of 93 gives a width of 96.
  int width = level.rows.empty() ? 0 : level.rows.back().rect.right + kBorder;
  int height = level.rows.empty() ? 0 : level.rows.back().rect.bottom + kBorder;
  int x = at.x, y = at.y;
  if (flags & TPM_RIGHTALIGN) {
    x -= width;
  } else if (flags & TPM_CENTERALIGN) {
    x -= width / 2;
  }
  if (flags & TPM_BOTTOMALIGN) {
    y -= height;
  } else if (flags & TPM_VCENTERALIGN) {
    y -= height / 2;
  }
  SIZE screen = gdi::GetScreenSize();
  // Pushes the popup back onto the screen: on a screen 800 wide, a popup 200 wide asked for at x
  // 700 opens at 600. One wider than the screen starts at 0, so its left part shows.
  x = std::max(0, std::min(x, int(screen.cx) - width));
  y = std::max(0, std::min(y, int(screen.cy) - height));
  level.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kPopupClass, "", WS_POPUP, x, y, width, height,
                                t.owner, nullptr, nullptr, nullptr);
  if (!level.window) return false;
  // Must come before the window is shown, since PopupProc finds what to paint by looking for the
  // window among the levels.
  t.levels.push_back(level);
  ShowWindow(level.window, SW_SHOWNOACTIVATE);
  UpdateWindow(level.window);  // a menu appears at once, before any input is read
  return true;
}

void CloseLevelsFrom(Tracker& t, size_t first) {
  while (t.levels.size() > first) {
    // Deepest first, so that no sub-menu window is left without the level it came from.
    DestroyWindow(t.levels.back().window);
    t.levels.pop_back();
  }
}

void SetHot(Tracker& t, size_t level_index, int hot) {
  Level& level = t.levels[level_index];
  // Moving within the same row ends here, which keeps its open sub-menu from being closed and
  // opened again.
  if (level.hot == hot) return;
  level.hot = hot;
  InvalidateRect(level.window, nullptr, FALSE);
  // Deeper levels belong to the row that was hot before. A hot row of -1, as on the border, closes
  // them too.
  CloseLevelsFrom(t, level_index + 1);
  if (hot >= 0 && (level.rows[size_t(hot)].item.flags & MF_POPUP) && Selectable(level.rows[size_t(hot)].item)) {
    RECT window;
    GetWindowRect(level.window, &window);
    const RECT& r = level.rows[size_t(hot)].rect;
    // The sub-menu overlaps its parent by 2 pixels, and its first row lines up with the hot row:
    // with the window at y 100 and the row at 25 it opens at 122, and its border of 3 brings the
    // first row to 125. OpenLevel may move the levels vector, so `level` and `r` must not be used
    // after this call.
    OpenLevel(t, level.rows[size_t(hot)].item.popup, POINT{window.right - 2, window.top + r.top - kBorder}, 0);
  }
}

// The deepest level and row under a screen point.
bool HitTest(Tracker& t, POINT screen, size_t* level_index, int* row) {
  // Deepest first, because a sub-menu lies over its parent and must win where they overlap.
  for (size_t i = t.levels.size(); i-- > 0;) {
    RECT window;
    GetWindowRect(t.levels[i].window, &window);
    if (!PtInRect(&window, screen)) continue;
    *level_index = i;
    *row = -1;
    // The popup has no caption or system border, so window and client coordinates are the same. A
    // point on the drawn border hits the level but no row.
    POINT p{screen.x - window.left, screen.y - window.top};
    for (size_t k = 0; k < t.levels[i].rows.size(); ++k) {
      if (PtInRect(&t.levels[i].rows[k].rect, p)) *row = int(k);
    }
    return true;
  }
  return false;
}

void Choose(Tracker& t, size_t level_index, int row) {
  if (row < 0) return;
  const MenuItem& item = t.levels[level_index].rows[size_t(row)].item;
  // Separators, greyed items and popups do not end the tracking; the menu stays open.
  if (!Selectable(item) || (item.flags & MF_POPUP)) return;
  t.chosen = item.id;
  t.done = true;
}

void OnMouse(Tracker& t, const MSG& msg) {
  // The screen position is used because the root popup has the capture and receives the messages
  // for every level.
  POINT screen = msg.pt;
  size_t level_index = 0;
  int row = -1;
  bool inside = HitTest(t, screen, &level_index, &row);
  bool right_ok = (t.flags & TPM_RIGHTBUTTON) != 0;
  switch (msg.message) {
    case WM_MOUSEMOVE:
      // Outside all levels the hot row is kept, so a sub-menu stays open while the pointer is off
      // the menu.
      if (inside) SetHot(t, level_index, row);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (!inside) t.done = true;  // a click elsewhere dismisses the menu
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // Choosing happens on release. A release outside does nothing, so letting go of the button
      // that opened the menu does not close it.
      if (inside && (msg.message == WM_LBUTTONUP || right_ok)) {
        // A release may come without a move before it, so the row is made hot first.
        SetHot(t, level_index, row);
        Choose(t, level_index, row);
      }
      break;
    default:
      break;
  }
}

int NextSelectable(const Level& level, int from, int step) {
  int n = int(level.rows.size());
  for (int k = 1; k <= n; ++k) {
    // Wraps at both ends. From -1 a step down tries row 0 first and a step up the last row; with 4
    // rows, going down from 2 tries 3, 0, 1 and then 2 itself. Adding n * 2 keeps the left side of
    // % from being negative.
    int i = ((from < 0 ? (step > 0 ? -1 : 0) : from) + step * k + n * 2) % n;
    if (Selectable(level.rows[size_t(i)].item)) return i;
  }
  // No row can be selected, or there are no rows at all; SetHot takes -1 as no highlight.
  return -1;
}

void OnKey(Tracker& t, UINT key) {
  size_t deepest = t.levels.size() - 1;
  // Keys act on the deepest open level. The tracking loop checks that there is at least one.
  Level& level = t.levels[deepest];
  switch (key) {
    case VK_ESCAPE:
      if (deepest == 0) {
        t.done = true;
      } else {
        CloseLevelsFrom(t, deepest);
      }
      break;
    case VK_LEFT:
      // The parent's row stays hot, so the arrows go on from there. At the root the key does
      // nothing.
      if (deepest > 0) CloseLevelsFrom(t, deepest);
      break;
    case VK_UP:
      SetHot(t, deepest, NextSelectable(level, level.hot, -1));
      break;
    case VK_DOWN:
      SetHot(t, deepest, NextSelectable(level, level.hot, +1));
      break;
    case VK_RIGHT:
    case VK_RETURN:
      if (level.hot >= 0) {
        const MenuItem& item = level.rows[size_t(level.hot)].item;
        if ((item.flags & MF_POPUP) && t.levels.size() > deepest + 1) {
          SetHot(t, deepest + 1, NextSelectable(t.levels[deepest + 1], -1, +1));
        } else if (key == VK_RETURN) {
          Choose(t, deepest, level.hot);
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!IsMenu(menu) || !IsWindow(owner) || tracking) return FALSE;
  RegisterPopupClass();
  Tracker t;
  t.root = menu;
  t.owner = owner;
  t.flags = flags;
  t.font = CreateMenuFont(false);
  t.bold = CreateMenuFont(true);
  // Set before OpenLevel, which paints the first popup at once through PopupProc.
  tracking = &t;
  bool opened = OpenLevel(t, menu, POINT{x, y}, flags);
  if (opened) {
    // With the capture, clicks elsewhere reach this loop too and can dismiss the menu.
    SetCapture(t.levels[0].window);
    // The owner is checked on each turn, since a dispatched message may have destroyed it.
    while (!t.done && IsWindow(owner) && !t.levels.empty()) {
      MSG msg;
      BOOL got = GetMessage(&msg, nullptr, 0, 0);
      if (got == 0) {
        // The quit message has been taken from the queue here; posting it again lets the caller's
        // loop end too.
        PostQuitMessage(int(msg.wParam));
        break;
      }
      if (got == -1) continue;
      if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
        OnMouse(t, msg);
        continue;
      }
      if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        OnKey(t, UINT(msg.wParam));
        continue;
      }
      // The key presses were used by the menu, so their releases and characters are dropped as
      // well and do not reach the focused window.
      if (msg.message == WM_KEYUP || msg.message == WM_CHAR || msg.message == WM_SYSKEYUP) continue;
      if (msg.message == WM_CAPTURECHANGED && msg.hwnd == t.levels[0].window) break;
      DispatchMessage(&msg);
      if (GetCapture() != t.levels[0].window) break;  // someone took the mouse away
    }
    if (GetCapture() == (t.levels.empty() ? nullptr : t.levels[0].window)) ReleaseCapture();
  }
  // The popups must go while `tracking` still points to t, because the window procedure reads it.
  CloseLevelsFrom(t, 0);
  tracking = nullptr;
  DeleteObject(t.font);
  DeleteObject(t.bold);
  if (!opened) return FALSE;
  // The command id is the result here and nothing is posted; 0 means that nothing was chosen.
  if (flags & TPM_RETURNCMD) return BOOL(t.chosen);
  // Posted, not sent, so the command runs after this function has cleaned up and the menu is gone
  // from the screen.
  if (t.chosen && !(flags & TPM_NONOTIFY)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(WORD(t.chosen), 0), 0);
  return t.chosen != 0;
}

// ---- CMenu ----

namespace {
// Wrappers for menus without a CMenu of their own, one per handle and thread. As handles are never
// reused, a kept wrapper cannot come to stand for another menu.
thread_local std::map<HMENU, std::unique_ptr<CMenu>>* temporary_menus = nullptr;
}

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* data = Find(menu);
  return data ? data->owner : nullptr;
}

CMenu* CMenu::FromHandle(HMENU menu) {
  if (!menu) return nullptr;
  // A permanent object goes first, so that code sees the same CMenu that owns the menu.
  if (CMenu* permanent = FromHandlePermanent(menu)) return permanent;
  if (!IsMenu(menu)) return nullptr;
  if (!temporary_menus) temporary_menus = new std::map<HMENU, std::unique_ptr<CMenu>>;
  auto& slot = (*temporary_menus)[menu];
  if (!slot) {
    slot = std::make_unique<CMenu>();
    slot->m_hMenu = menu;  // not attached: never destroys the menu
  }
  return slot.get();
}

CMenu* CMenu::FromMenuItem(UINT id) {
  if (!tracking) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  // Levels are measured before they open, so the search starts at the root.
  MenuData* found = nullptr;
  size_t index = 0;
  // The answer is the object of the level that holds the item; if that level has no permanent
  // object, the root's owner is used instead.
  if (Locate(tracking->root, id, MF_BYCOMMAND, &found, &index) && found->owner) return found->owner;
  MenuData* root = Find(tracking->root);
  return root ? root->owner : nullptr;
}

BOOL CMenu::Attach(HMENU menu) {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* data = Find(menu);
  // A menu has one owner at most, and an object one menu. Taking over a second menu would lose
  // track of the first.
  if (!data || m_hMenu || data->owner) return FALSE;
  data->owner = this;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  HMENU menu = m_hMenu;
  // The owner is cleared only if it is this object, so detaching a temporary wrapper does not cut
  // another object's link.
  if (MenuData* data = Find(menu); data && data->owner == this) data->owner = nullptr;
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  std::lock_guard<std::recursive_mutex> hold(Table().lock);
  MenuData* data = Find(m_hMenu);
  if (!data || data->owner != this) {
    m_hMenu = nullptr;  // a temporary object owns nothing
    return FALSE;
  }
  // Detach clears the link first and hands over the handle; the free function then destroys the
  // menu with its sub-menus.
  return ::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
  // Longer item texts are cut to 1023 bytes.
  char buffer[1024];
  int n = ::GetMenuString(m_hMenu, id, buffer, sizeof buffer, flags);
  text = buffer;
  if (n == 0) text = "";
  return n;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  // A null owner becomes a null window, which the tracking function refuses with FALSE.
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
