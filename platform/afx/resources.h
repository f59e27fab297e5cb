// The program's resources: what the resource files under the program
// folder's res/ describe, loaded once at start-up (before other threads
// look), and the calls that fetch them by id as Windows' resource functions
// do. Bitmaps and icons are picture files (BMP or PNG, picture_file.h).
#pragma once

#include <string>

#include "platform/afx/resource_file.h"
#include "platform/core/cstring.h"
#include "platform/gdi/gdi_types.h"

namespace afx {

// What refused a resource file: the file (or the folder that could not be
// read) and why.
struct ResourceRefusal {
  std::string file;
  std::string reason;
};

// Reads one resource file (merged over what is there) or every *.rsrc file
// of a folder. A malformed file is a log line and false, with the first
// refusal in `refusal` when given; nothing of the file is kept.
bool LoadResourceFile(const std::string& path, ResourceRefusal* refusal = nullptr);
bool LoadResourceFolder(const std::string& folder, ResourceRefusal* refusal = nullptr);
// Adds resources from text, as a file would (tests, built-in boxes).
bool LoadResourceText(std::string_view text, std::string_view name, std::string_view folder = {},
                      ResourceRefusal* refusal = nullptr);

const DialogTemplate* FindDialogTemplate(int id);
const MenuTemplate* FindMenuTemplate(int id);
const ToolbarTemplate* FindToolbarTemplate(int id);

}  // namespace afx

// The bitmap resource `id`; null when there is none.
HBITMAP AfxLoadBitmap(UINT id);
BOOL AfxLoadString(UINT id, CString& text);

// ---- Icons: a picture with per-pixel transparency ----
HICON AfxLoadIcon(UINT id);
// An icon from a picture file (a file path, not a program path: the
// resource files name them so); null, with the reason in `error` when
// given, when it cannot be read.
HICON AfxLoadIconFile(const std::string& path, std::string* error = nullptr);
// The system icons IDI_* (drawn by this layer).
constexpr int IDI_APPLICATION = 32512;
constexpr int IDI_HAND = 32513;
constexpr int IDI_QUESTION = 32514;
constexpr int IDI_EXCLAMATION = 32515;
constexpr int IDI_ASTERISK = 32516;
constexpr int IDI_ERROR = IDI_HAND;
constexpr int IDI_WARNING = IDI_EXCLAMATION;
constexpr int IDI_INFORMATION = IDI_ASTERISK;
HICON LoadSystemIcon(int idi);
BOOL DestroyIcon(HICON icon);
// Draws the icon at its own size (or scaled to width x height when both
// are positive), blending its transparent edges.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height);
inline BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0); }
SIZE IconSize(HICON icon);
// DrawState for icons (DST_ICON, its handle in `data`), at the icon's size
// or scaled to cx x cy. DSS_DISABLED draws the disabled look: the icon's
// shape (its opaque pixels that are not white) embossed, once in
// COLOR_3DHILIGHT one pixel right and down and once in COLOR_3DSHADOW in
// place.
constexpr UINT DST_ICON = 0x0003;
constexpr UINT DSS_NORMAL = 0x0000;
constexpr UINT DSS_DISABLED = 0x0020;
BOOL DrawState(HDC dc, HBRUSH brush, void* proc, LPARAM data, WPARAM wparam, int x, int y, int cx, int cy,
               UINT flags);
// A copy of the icon's picture on `background`, for image lists and menus.
HBITMAP IconToBitmap(HICON icon, COLORREF background);
// An icon from a 32-bit bitmap; pixels of `transparent` become clear
// (CLR_INVALID: none do).
HICON IconFromBitmap(HBITMAP bitmap, COLORREF transparent);
