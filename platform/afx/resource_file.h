// Our resource files: readable UTF-8 text describing dialogs, menus, string
// tables, toolbars, and the image files of bitmaps and icons. Texts become
// GBK when read. One statement per line; '#' starts a comment; texts are in
// double quotes with \" \\ \r \n \t escapes; style lists join names or
// numbers with '|'.
//
//   dialog 3002 0 0 186 89 "游戏退出"
//     style WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME
//     font 9 "宋体"
//     control -1 Static "游戏还没结束..." 14 10 158 28 SS_LEFT
//     control 3008 Edit "" 13 41 161 27 ES_MULTILINE|WS_BORDER|WS_TABSTOP
//     control 1 Button "强行退出" 68 72 37 14 BS_DEFPUSHBUTTON|WS_TABSTOP
//   end
//   menu 130
//     popup "playerlist"
//       item 1900 "hello"
//       separator
//       item 1906 "允许看牌" checked
//     end
//   end
//   string 29001 "正在连接游戏服务器......"
//   bitmap 162 "portrait.png"
//   icon 151 "game.png"
//   toolbar 200 16 15 "tools.png"
//     button 32781
//     separator
//   end
//
// Dialog rectangles are in dialog units; controls are WS_CHILD|WS_VISIBLE
// plus the listed styles. A file that breaks any rule (unknown word, number
// out of range, unterminated text, unclosed block, too many items) is
// refused as a whole with the line that broke it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/wintypes.h"

namespace afx {

struct DialogItemTemplate {
  int id = 0;
  std::string class_name;
  std::string text;  // GBK
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
  int id = 0;
  std::string caption;  // GBK
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  int point_size = 9;
  std::string face = "宋体";  // GBK once read
  std::vector<DialogItemTemplate> items;
};

struct MenuItemTemplate {
  UINT flags = 0;  // MF_POPUP, MF_SEPARATOR, MF_CHECKED, MF_GRAYED
  UINT id = 0;
  std::string text;  // GBK
  std::vector<MenuItemTemplate> children;
};

struct MenuTemplate {
  int id = 0;
  std::vector<MenuItemTemplate> items;
};

struct ToolbarTemplate {
  int id = 0;
  int width = 16;
  int height = 15;
  std::string image;    // path of the strip of button images
  std::vector<UINT> buttons;  // command ids; 0 is a separator
};

struct ResourceSet {
  std::map<int, DialogTemplate> dialogs;
  std::map<int, MenuTemplate> menus;
  std::map<UINT, std::string> strings;  // GBK
  std::map<int, std::string> bitmaps;   // image file paths
  std::map<int, std::string> icons;
  std::map<int, ToolbarTemplate> toolbars;

  // Adds everything of `other`, replacing entries of the same id.
  void Merge(ResourceSet&& other);
};

// Limits that keep a hostile file from costing much.
constexpr size_t kMaxResourceFileBytes = 4u << 20;
constexpr size_t kMaxDialogItems = 512;
constexpr size_t kMaxMenuItems = 1024;
constexpr int kMaxMenuDepth = 8;
constexpr size_t kMaxTextBytes = 4096;

// Reads one file's text. Image paths are taken relative to `folder`. False
// with `error` set ("<name>:<line>: <why>") when the text breaks a rule;
// `out` is then left as it was.
bool ParseResourceText(std::string_view text, std::string_view name, std::string_view folder,
                       ResourceSet& out, std::string* error);

// The value of a style name ("WS_CHILD", "BS_DEFPUSHBUTTON"...); false for
// an unknown name.
bool StyleValue(std::string_view name, DWORD* value);

}  // namespace afx
