// Owner-drawn menus: rebuilt from menu resources, changed by command or
// position, measured and drawn in both styles, tracked on the screen; the
// skin menu built from a list of skins.
#include "framework/uikit/owner_draw_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/afx_fixture.h"
#include "platform/afx/resources.h"
#include "platform/core/gbk.h"
#include "platform/display/display.h"
#include "platform/gdi/paint.h"
#include "support/pictures.h"
#include "support/shot_path.h"
#include "support/temp_folder.h"

namespace {

// Checks the owner-drawn menu class from its item records up to a menu tracked on the screen. The
// resource text below supplies menus 130, 131 and 133, which the fixtures load before a test
// builds a menu from them. The structural tests edit those menus and compare the item records with
// the native menu state. The drawing tests skip the menu loop and pass hand-filled draw structures
// to a canvas, where pixels are counted. The tracked tests must post their message before tracking
// starts, because tracking blocks until a row is clicked.
constexpr char8_t kMenus[] = u8R"(
menu 130
  popup "playerlist"
    item 1900 "hello"
    separator
    item 1901 "详细信息"
    item 1902 "级别"
    item 1903 "积分"
    separator
    item 1906 "允许看牌"
    item 1905 "呼叫玩家"
  end
end
menu 131
  popup "skin"
    item 32781 "更多皮肤..."
  end
end
menu 133
  popup "outer"
    item 1 "one"
    popup "inner"
      item 2 "two"
      item 3 "three"
    end
  end
end
)";

// Takes the expected text through GBK and back, so it meets the same character set as the menu's
// narrow strings. Each UTF-32 unit then becomes one wchar_t.
std::wstring W(const char8_t* utf8) {
  std::u32string wide = GbkToUtf32(Utf8ToGbk(reinterpret_cast<const char*>(utf8)));
  return std::wstring(wide.begin(), wide.end());
}

class MenuResources : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(afx::LoadResourceText(reinterpret_cast<const char*>(kMenus), "menus.rsrc")); }
};

// Walks the positions until ItemData returns null, which marks the end of the level. A separator
// has a record too and shows up as an empty string.
std::vector<std::wstring> Texts(const COwnerDrawMenu& menu) {
  std::vector<std::wstring> out;
  for (int i = 0; menu.ItemData(i); ++i) out.push_back(menu.ItemData(i)->text);
  return out;
}

// Menu 130 has a single top entry, the popup, and its caption must stay readable as ordinary menu
// text. The popup holds six commands and two separators, hence the count of 8, and separators are
// owner-drawn as well.
TEST_F(MenuResources, PopupLevelsAreOwnerDrawnAndTheTopLevelIsPlain) {
  COwnerDrawMenu menu;
  ASSERT_TRUE(menu.LoadMenu(130));
  EXPECT_FALSE(menu.GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW);
  CString caption;
  menu.GetMenuString(0, caption, MF_BYPOSITION);
  EXPECT_EQ(std::string(caption), "playerlist");
  COwnerDrawMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(COwnerDrawMenu::IsOwnerDrawMenu(popup->m_hMenu));
  ASSERT_EQ(popup->GetMenuItemCount(), 8u);
  for (UINT i = 0; i < 8; ++i) EXPECT_TRUE(popup->GetMenuState(i, MF_BYPOSITION) & MF_OWNERDRAW) << i;
  EXPECT_EQ(popup->ItemData(0)->text, L"hello");
  EXPECT_EQ(popup->ItemData(2)->text, W(u8"详细信息"));
  EXPECT_TRUE(popup->ItemData(1)->flags & MF_SEPARATOR);
  EXPECT_EQ(popup->GetMenuItemID(2), 1901u);

  // A missing number fails in both spellings, and a popup's caption does not count as a resource
  // name. The "#131" form then loads over menu 130 in the same object, so popup from above is not
  // used again.
  EXPECT_FALSE(menu.LoadMenu(999));
  EXPECT_FALSE(menu.LoadMenu("#999"));
  EXPECT_FALSE(menu.LoadMenu("playerlist"));
  EXPECT_TRUE(menu.LoadMenu("#131"));
  EXPECT_EQ(Texts(*menu.GetSubMenu(0)), std::vector<std::wstring>{W(u8"更多皮肤...")});
}

TEST_F(MenuResources, TextsChangeByCommandInAnyLevelOrByPosition) {
  COwnerDrawMenu menu;
  ASSERT_TRUE(menu.LoadMenu(133));
  // Position 1 of the outer popup, because the item "one" takes position 0.
  COwnerDrawMenu* inner = menu.GetSubMenu(0)->GetSubMenu(1);
  ASSERT_NE(inner, nullptr);
  // Starts at -1 so that the 1 checked below can only have been written by FindMenuOption, which
  // returns the level holding the command and gives the position in it through this argument.
  int at = -1;
  EXPECT_EQ(menu.FindMenuOption(3, at), inner);
  EXPECT_EQ(at, 1);
  // Called on the top level although command 3 sits two levels down: a change by command searches
  // the submenus.
  EXPECT_TRUE(menu.SetMenuText(3, "drei", MF_BYCOMMAND));
  EXPECT_EQ(inner->ItemData(1)->text, L"drei");
  EXPECT_FALSE(menu.SetMenuText(77, "none", MF_BYCOMMAND));
  // The inner level has positions 0 and 1, so 2 is the first one out of range, and the texts must
  // come through the refused calls unchanged.
  EXPECT_FALSE(inner->SetMenuText(2, "past the end", MF_BYPOSITION));
  EXPECT_EQ(Texts(*inner), (std::vector<std::wstring>{L"two", L"drei"}));
  EXPECT_TRUE(menu.ModifyODMenu("zwei", 2));
  EXPECT_EQ(inner->ItemData(0)->text, L"zwei");
  EXPECT_FALSE(menu.ModifyODMenu("x", 77));
  // In front of a command, in the level that holds it.
  EXPECT_TRUE(menu.InsertODMenu(3, "two and a half", MF_OWNERDRAW, 4));
  // The new item lands at position 1 and pushes "drei" to 2, and its command 4 is found at the
  // same position in the native menu.
  EXPECT_EQ(Texts(*inner), (std::vector<std::wstring>{L"zwei", L"two and a half", L"drei"}));
  EXPECT_EQ(inner->GetMenuItemID(1), 4u);
  EXPECT_FALSE(menu.InsertODMenu(77, "nowhere", MF_OWNERDRAW, 5));
}

// The records, the registry of owner-drawn menus and the native handles have to change together
// when a level goes away.
TEST_F(MenuResources, RemovingAPopupTakesEverythingBelowItAndLeavesTheRegistry) {
  COwnerDrawMenu menu;
  ASSERT_TRUE(menu.LoadMenu(133));
  COwnerDrawMenu* outer = menu.GetSubMenu(0);
  // Only the handle value is kept, since the submenu object goes with its popup. The registry and
  // the system are asked about that value afterwards.
  HMENU inner = outer->GetSubMenu(1)->m_hMenu;
  ASSERT_TRUE(COwnerDrawMenu::IsOwnerDrawMenu(inner));
  EXPECT_TRUE(outer->RemoveMenu(1, MF_BYPOSITION));
  EXPECT_FALSE(COwnerDrawMenu::IsOwnerDrawMenu(inner));
  EXPECT_FALSE(::IsMenu(inner));
  EXPECT_EQ(outer->GetMenuItemCount(), 1u);
  EXPECT_EQ(Texts(*outer), std::vector<std::wstring>{L"one"});
  // Command 2 lived in the removed popup, so the search from the top must no longer reach it.
  int at = 0;
  EXPECT_EQ(menu.FindMenuOption(2, at), nullptr);
  // By command, from the top.
  EXPECT_TRUE(menu.RemoveMenu(1, MF_BYCOMMAND));
  EXPECT_EQ(outer->GetMenuItemCount(), 0u);

  // Read before DestroyMenu, as outer must not be used once the menu that handed it out is
  // destroyed.
  HMENU outer_handle = outer->m_hMenu;
  menu.DestroyMenu();
  EXPECT_FALSE(COwnerDrawMenu::IsOwnerDrawMenu(outer_handle));
  EXPECT_FALSE(::IsMenu(outer_handle));
}

// The part before the tab is padded with spaces until the fronts are about equally wide. Even the
// longest front gets one space, so "Longer\tX" becomes "Longer \tX", while a text without a tab is
// left as it was.
TEST(OwnerDrawMenu, AcceleratorsLineUp) {
  COwnerDrawMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendODMenu("A\tCtrl+A", MF_OWNERDRAW, 1);
  menu.AppendODMenu("Longer\tX", MF_OWNERDRAW, 2);
  menu.AppendODMenu("plain", MF_OWNERDRAW, 3);
  menu.AlignAccelerators();
  Canvas canvas(10, 10);
  NONCLIENTMETRICS metrics;
  metrics.cbSize = sizeof metrics;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  // The fronts have to be measured in the system's menu font, because widths in the canvas's
  // default font would say nothing about the alignment.
  HFONT font = CreateFontIndirect(&metrics.lfMenuFont);
  SelectObject(canvas.dc(), font);
  auto front = [&](int i) {
    std::wstring text = menu.ItemData(i)->text;
    SIZE size{};
    GetTextExtentPoint32W(canvas.dc(), text.c_str(), int(text.find(L'\t')), &size);
    return int(size.cx);
  };
  SIZE space{};
  GetTextExtentPoint32W(canvas.dc(), L" ", 1, &space);
  EXPECT_GT(front(0), 0);
  // Padding moves in steps of a whole space, so the two fronts can be expected to agree only to
  // within one space width.
  EXPECT_LE(std::abs(front(0) - front(1)), space.cx);
  EXPECT_EQ(menu.ItemData(1)->text, L"Longer \tX");
  EXPECT_EQ(menu.ItemData(2)->text, L"plain");
  // A font must not be deleted while a device context has it selected, so a stock font takes its
  // place first.
  SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

// Each component moves towards 255 by the given share of the distance and the fraction is dropped.
// For 128 at 0.55 that is 128 + 127 * 0.55 = 197.85, giving 197. A factor outside 0 to 1 returns
// the colour unchanged.
TEST(OwnerDrawMenu, Lighten) {
  struct Case {
    COLORREF in;
    double factor;
    COLORREF out;
  };
  const Case cases[] = {
      {RGB(10, 36, 106), 0.7, RGB(181, 189, 210)},
      {RGB(0, 0, 0), 1.0, RGB(255, 255, 255)},
      {RGB(128, 128, 128), 0.55, RGB(197, 197, 197)},
      {RGB(1, 2, 3), 0.0, RGB(1, 2, 3)},
      {RGB(1, 2, 3), 1.5, RGB(1, 2, 3)},
      {RGB(1, 2, 3), -0.5, RGB(1, 2, 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(LightenColor(c.in, c.factor), c.out) << c.factor;
}

// One popup level of items drawn into a canvas, one row each.
class MenuDrawing : public ::testing::Test {
 protected:
  // The canvas is exactly one row in size, so whatever item is drawn, its rectangle starts at 0,
  // 0.
  static constexpr int kWidth = 200, kRow = 22;

  void SetUp() override {
    ASSERT_TRUE(menu.CreatePopupMenu());
    // The order fixes the positions passed to Draw: 0 is a plain text, 1 the separator and 2 a
    // text with an accelerator.
    menu.AppendODMenu("hello", MF_OWNERDRAW, 1900);
    // The cast gives the null text a definite type, as the same call is also used with narrow
    // strings.
    menu.AppendODMenu(static_cast<const wchar_t*>(nullptr), MF_SEPARATOR, 0);
    menu.AppendODMenu("hello\tCtrl+H", MF_OWNERDRAW, 1901);
  }
  // Draws item `position` in `state` into a fresh canvas row.
  void Draw(int position, UINT state, bool flat = false) {
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_MENU;
    draw.itemID = menu.GetMenuItemID(position);
    draw.itemState = state;
    // For a menu item this field carries the menu handle instead of a window.
    draw.hwndItem = reinterpret_cast<HWND>(menu.m_hMenu);
    draw.hDC = canvas.dc();
    // The canvas is shared by the draws of a test and not cleared here, so a pixel the item does
    // not paint keeps its colour from the draw before.
    draw.rcItem = RECT{0, 0, kWidth, kRow};
    // The item's record travels as a plain integer, and the drawing code gets its text and flags
    // back from it.
    draw.itemData = reinterpret_cast<ULONG_PTR>(menu.ItemData(position));
    flat ? menu.DrawItemFlat(&draw) : menu.DrawItem(&draw);
  }
  int Count(const RECT& r, COLORREF colour) const { return canvas.Count(r, colour); }
  // Pixels not of the background: text is smoothed, so its exact colour is rare.
  int Ink(const RECT& r, COLORREF background) const { return Area(r) - Count(r, background); }
  // Pixels within 48 of `colour` in every component.
  int Near(const RECT& r, COLORREF colour) const {
    int n = 0;
    // The limit is inclusive and applies to each component on its own, so one that is 49 away
    // rules the pixel out.
    auto close = [](int a, int b) { return std::abs(a - b) <= 48; };
    for (int y = int(r.top); y < int(r.bottom); ++y) {
      for (int x = int(r.left); x < int(r.right); ++x) {
        COLORREF c = canvas.At(x, y);
        n += close(GetRValue(c), GetRValue(colour)) && close(GetGValue(c), GetGValue(colour)) &&
             close(GetBValue(c), GetBValue(colour));
      }
    }
    return n;
  }
  int Area(const RECT& r) const { return int((r.right - r.left) * (r.bottom - r.top)); }

  COwnerDrawMenu menu;
  Canvas canvas{kWidth, kRow};
  TempFolder shots;
};

// A separator asks for no width and half the menu height. A text item asks for its text plus two
// icon columns of 16 and one pixel, so a 40 pixel text gives 73.
TEST_F(MenuDrawing, MeasuresTextIconColumnsAndSeparators) {
  MEASUREITEMSTRUCT measure;
  measure.CtlType = ODT_MENU;
  measure.itemData = reinterpret_cast<ULONG_PTR>(menu.ItemData(1));
  menu.MeasureItem(&measure);
  EXPECT_EQ(measure.itemWidth, 0u);
  EXPECT_EQ(int(measure.itemHeight), GetSystemMetrics(SM_CYMENU) / 2);
  measure.itemData = reinterpret_cast<ULONG_PTR>(menu.ItemData(0));
  menu.MeasureItem(&measure);
  NONCLIENTMETRICS metrics;
  metrics.cbSize = sizeof metrics;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirect(&metrics.lfMenuFont);
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  SIZE text{};
  GetTextExtentPoint32W(canvas.dc(), L"hello", 5, &text);
  SelectObject(canvas.dc(), old);
  DeleteObject(font);
  EXPECT_EQ(int(measure.itemWidth), int(text.cx) + 2 * 16 + 1);
  // The icon needs 15 + 4 = 19 pixels, so the system's menu height counts only where it is larger.
  EXPECT_EQ(int(measure.itemHeight), std::max(GetSystemMetrics(SM_CYMENU), 15 + 4));
  // A value that is not one of its records is left alone.
  MEASUREITEMSTRUCT stranger;
  // No record lives at this value, so MeasureItem has to reject it without following it as a
  // pointer.
  stranger.itemData = 12345;
  menu.MeasureItem(&stranger);
  EXPECT_EQ(stranger.itemWidth, 0u);
}

// The draws all go to one canvas, so the checks of a state must come before the next Draw.
TEST_F(MenuDrawing, ClassicStates) {
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const RECT icon_cell{0, 0, 16 + 5, kRow};
  const RECT text_area{16 + 9, 1, kWidth, kRow - 1};
  // The right half, x 100 to 199, lies beyond the short caption and so shows the bare background.
  const RECT right_part{kWidth / 2, 0, kWidth, kRow};

  Draw(0, 0);
  EXPECT_EQ(Count(icon_cell, face), Area(icon_cell));
  EXPECT_GT(Near(text_area, GetSysColor(COLOR_MENUTEXT)), 10);
  EXPECT_EQ(Count(right_part, face), Area(right_part));
  canvas.SavePng(ShotPath(shots, "menu_item_normal.png"));

  // Selected without icon or mark: lit across the whole item.
  Draw(0, ODS_SELECTED);
  EXPECT_EQ(Count(icon_cell, highlight), Area(icon_cell));
  EXPECT_GT(Near(text_area, GetSysColor(COLOR_HIGHLIGHTTEXT)), 10);

  // Checked and selected: the mark's cell keeps the background.
  Draw(0, ODS_SELECTED | ODS_CHECKED);
  EXPECT_EQ(Count(RECT{0, 0, 1, kRow}, face), kRow);
  // The lit part starts at x 21, right of the mark's cell. The text covers some of it, so more
  // than half of the 179 x 22 pixels is asked for instead of all.
  EXPECT_EQ(Count(RECT{16 + 5, 0, kWidth, kRow}, highlight) > Area(RECT{16 + 5, 0, kWidth, kRow}) / 2, true);
  EXPECT_GT(Count(RECT{1, 0, 21, kRow}, GetSysColor(COLOR_MENUTEXT)), 5);  // the tick
  canvas.SavePng(ShotPath(shots, "menu_item_checked.png"));

  // Grayed, unselected: embossed in the light colour and the grey.
  Draw(0, ODS_GRAYED);
  EXPECT_GT(Near(text_area, GetSysColor(COLOR_3DHILIGHT)), 5);
  EXPECT_GT(Near(text_area, COwnerDrawMenu::kGrayText), 5);
  // Holds because the embossing grey is more than 48 away from the menu text colour in at least
  // one component.
  EXPECT_EQ(Near(text_area, GetSysColor(COLOR_MENUTEXT)), 0);
  // Grayed and selected: written in the background colour on the highlight.
  Draw(0, ODS_GRAYED | ODS_SELECTED);
  EXPECT_GT(Near(text_area, face), 5);
  EXPECT_EQ(Near(text_area, GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);

  // The separator: an etched line at mid-height across the item.
  Draw(1, 0);
  // With a row of 22 the shadow line is at y 11 and the light line at y 12, each running the full
  // 200 pixels.
  EXPECT_EQ(Count(RECT{0, kRow / 2, kWidth, kRow / 2 + 1}, GetSysColor(COLOR_3DSHADOW)), kWidth);
  EXPECT_EQ(Count(RECT{0, kRow / 2 + 1, kWidth, kRow / 2 + 2}, GetSysColor(COLOR_3DHILIGHT)), kWidth);

  // The accelerator stands right-aligned short of the icon width.
  Draw(2, 0);
  // Covers x 144 to 183. The last 16 columns, from 184 on, must stay background.
  const RECT accelerator{kWidth - 16 - 40, 0, kWidth - 16, kRow};
  EXPECT_GT(Ink(accelerator, face), 10);
  EXPECT_EQ(Count(RECT{kWidth - 16, 0, kWidth, kRow}, face), 16 * kRow);
}

// The same item is drawn before and after it becomes the default, so the weight of the font is the
// only difference. Bold must give over a fifth more ink: with 100 plain pixels, at least 121.
TEST_F(MenuDrawing, TheDefaultItemIsBold) {
  const COLORREF ink = GetSysColor(COLOR_MENUTEXT);
  const RECT all{0, 0, kWidth, kRow};
  Draw(0, 0);
  int plain = Near(all, ink);
  menu.SetDefaultItem(1900);
  Draw(0, 0);
  canvas.SavePng(ShotPath(shots, "menu_item_default.png"));
  EXPECT_GT(Near(all, ink), plain + plain / 5);
}

TEST_F(MenuDrawing, FlatStates) {
  // The flat style picks its colours by whether the menu and face colours differ, and the expected
  // values below follow the same choice.
  const bool themed = GetSysColor(COLOR_3DFACE) != GetSysColor(COLOR_MENU);
  const COLORREF background = themed ? GetSysColor(COLOR_MENU) : RGB(255, 255, 255);
  const COLORREF selection = LightenColor(GetSysColor(COLOR_HIGHLIGHT), themed ? 0.7 : 0.85);
  const RECT column{0, 0, 16 + 6, kRow};
  const RECT far_right{kWidth - 30, 2, kWidth - 2, kRow - 2};
  Draw(0, 0, true);
  // A factor of 0 leaves the face colour as it is, so only the other case lightens the column.
  EXPECT_EQ(Count(column, LightenColor(GetSysColor(COLOR_3DFACE), themed ? 0 : 0.35)), Area(column));
  EXPECT_EQ(Count(far_right, background), Area(far_right));
  Draw(0, ODS_SELECTED, true);
  // The area is inset by 2 pixels, which keeps the frame checked next out of the count.
  EXPECT_EQ(Count(far_right, selection), Area(far_right));
  EXPECT_EQ(canvas.At(0, 0), GetSysColor(COLOR_HIGHLIGHT));  // framed
  canvas.SavePng(ShotPath(shots, "menu_item_flat_selected.png"));
  // Grayed items are never shown selected.
  Draw(0, ODS_SELECTED | ODS_GRAYED, true);
  EXPECT_EQ(Count(far_right, background), Area(far_right));
  EXPECT_GT(Near(RECT{16 + 9, 0, kWidth, kRow}, themed ? 0x808080 : LightenColor(0x808080, 0.55)), 5);
  EXPECT_EQ(Near(RECT{16 + 9, 0, kWidth, kRow}, GetSysColor(COLOR_MENUTEXT)), 0);
  // The separator starts right of the icon column.
  Draw(1, 0, true);
  // At mid-height x 25 is on the line, while x 21 is the last pixel of the icon column and keeps
  // its colour.
  EXPECT_NE(canvas.At(16 + 9, kRow / 2), background);
  EXPECT_EQ(canvas.At(16 + 5, kRow / 2), LightenColor(GetSysColor(COLOR_3DFACE), themed ? 0 : 0.35));
}

// Posted to the owner before tracking starts and delivered by the menu's own message loop.
constexpr UINT kAct = WM_APP + 9;

// Owns the menu while it is tracked; once the menu loop runs it saves the
// pop-up's picture, keeps a copy of its pixels and clicks the asked row.
class CMenuOwner : public CWnd {
 public:
  // Top of the row to click, counted from the first item without the pop-up's border.
  int row_top = 0;
  std::string picture;
  bool saved = false;
  std::unique_ptr<Canvas> shot;
  LRESULT OnAct(WPARAM, LPARAM) {
    // This is the system's window class for pop-up menus. Without such a window no shot is made,
    // which the tests notice.
    HWND popup = ::FindWindow("#32768", nullptr);
    if (!popup) return 0;
    if (!picture.empty()) saved = display::SavePng(popup, picture);
    RECT r{};
    ::GetWindowRect(popup, &r);
    if (auto surface = win::TopLevelSurface(popup)) {
      // The pop-up is gone once tracking returns, so its pixels are copied while it is still open.
      shot = std::make_unique<Canvas>(r.right - r.left, r.bottom - r.top);
      for (int y = 0; y < r.bottom - r.top; ++y) {
        for (int x = 0; x < r.right - r.left; ++x) {
          uint32_t p = surface->Row(y)[x];
          // The surface keeps red in the high byte and a COLORREF in the low one, so the
          // components are taken apart and put together again.
          SetPixelV(shot->dc(), x, y, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
      }
    }
    // Aims at the middle of a 20 pixel row below the 3 pixel border: a row_top of 30 gives y 43.
    // It comes last because the click ends the menu.
    afx_test::ClickAt(POINT{r.left + 40, r.top + 3 + row_top + 10});
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuOwner, CWnd)
  ON_MESSAGE(kAct, OnAct)
END_MESSAGE_MAP()

class TrackedMenus : public afx_test::Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    ASSERT_TRUE(afx::LoadResourceText(reinterpret_cast<const char*>(kMenus), "menus.rsrc"));
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
  }
  void TearDown() override {
    owner.DestroyWindow();
    Screen::TearDown();
  }
  TempFolder pictures;
  CMenuOwner owner;
};

TEST_F(TrackedMenus, ThePlayerMenuIsDrawnByItsItemsAndReturnsTheClickedCommand) {
  COwnerDrawMenu menu;
  ASSERT_TRUE(menu.LoadMenu(130));
  COwnerDrawMenu* popup = menu.GetSubMenu(0);
  popup->SetDefaultItem(1901);
  popup->CheckMenuItem(1906, MF_CHECKED);
  popup->EnableMenuItem(1905, MF_GRAYED);
  owner.picture = ShotPath(pictures, "player_menu.png");
  owner.row_top = 20 + 10;  // below hello (20) and a separator (10)
  // Posting returns at once and leaves the message for the menu loop. Sent directly, it would run
  // before any pop-up exists.
  owner.PostMessage(kAct);
  // TPM_RETURNCMD makes the call return the chosen command itself, so the clicked row can be read
  // from the result.
  EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, 100, 100, &owner), 1901);
  ASSERT_TRUE(owner.shot);
  // Rows from the top border (3): hello, separator, 1901 (bold), 1902, 1903,
  // separator, 1906 (checked), 1905 (grey).
  const Canvas& shot = *owner.shot;
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  auto row = [](int top, int height, int left, int right) { return RECT{left, 3 + top, right, 3 + top + height}; };
  auto ink = [&](const RECT& r) { return int((r.right - r.left) * (r.bottom - r.top)) - shot.Count(r, face); };
  EXPECT_GT(ink(row(0, 20, 25, 80)), 10);                   // hello
  // The separator begins at 20 and is 10 high, so its line lies 5 lower, at y 28 with the border.
  // From x 3 to 59 that is 57 pixels.
  EXPECT_EQ(shot.Count(row(20 + 5, 1, 3, 60), GetSysColor(COLOR_3DSHADOW)), 57);  // etched separator
  EXPECT_GT(ink(row(30, 20, 25, 100)), ink(row(50, 20, 25, 100)));  // bold 详细信息 over 级别
  // The checked item starts at 100: two separators of 10 and four rows of 20 stand above it.
  EXPECT_GT(ink(row(100, 20, 4, 22)), 20);                  // the check mark's box
  EXPECT_EQ(ink(row(120, 20, 4, 22)), 0);                   // no box on the grey item
  EXPECT_GT(shot.Count(row(120, 20, 25, 100), COwnerDrawMenu::kGrayText), 0);

  EXPECT_TRUE(owner.saved);
}

// The resource brings only the "more" entry. The skins are appended behind it, then it is removed
// and added again after a separator, so it ends up last and under command 20000.
TEST_F(TrackedMenus, TheSkinMenuListsTheSkinsThenTheMoreEntry) {
  const std::vector<std::string> skins = {"经典", "蓝天", "夜色"};
  const size_t current = 1;
  COwnerDrawMenu menu;
  ASSERT_TRUE(menu.LoadMenu(131));
  COwnerDrawMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  for (size_t i = 0; i < skins.size(); ++i) {
    // Commands count up from 20001 in list order, so the current skin, index 1, is 20002 and
    // carries the check.
    popup->AppendODMenu(skins[i].c_str(), MF_OWNERDRAW | (i == current ? MF_CHECKED : 0), 20001 + i);
  }
  popup->AppendODMenu(static_cast<const wchar_t*>(nullptr), MF_SEPARATOR, 0);
  popup->RemoveMenu(32781, MF_BYCOMMAND);
  popup->AppendODMenu("更多皮肤...", MF_OWNERDRAW, 20000);
  EXPECT_EQ(Texts(*popup),
            (std::vector<std::wstring>{W(u8"经典"), W(u8"蓝天"), W(u8"夜色"), L"", W(u8"更多皮肤...")}));
  EXPECT_EQ(popup->GetMenuState(20002, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(popup->GetMenuState(20001, MF_BYCOMMAND) & MF_CHECKED, 0u);
  owner.picture = ShotPath(pictures, "skin_menu.png");
  // The third row, so the click must return 20003. The menu is right-aligned at x 400, but the
  // click is worked out from the pop-up's real rectangle.
  owner.row_top = 40;
  owner.PostMessage(kAct);
  EXPECT_EQ(popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTALIGN, 400, 100, &owner), 20003);
  ASSERT_TRUE(owner.shot);
  // The current skin's row carries the mark; the others do not.
  const RECT mark{4, 3 + 20, 22, 3 + 40}, none{4, 3, 22, 3 + 20};
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  // The mark's cell has 18 x 20 = 360 pixels, of which more than 20 must differ from the
  // background. In the unchecked row above, all 360 must match it.
  EXPECT_GT(18 * 20 - owner.shot->Count(mark, face), 20);
  EXPECT_EQ(owner.shot->Count(none, face), 18 * 20);
  EXPECT_TRUE(owner.saved);
}

}  // namespace
