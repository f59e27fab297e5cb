// The program's resources: what the resource files under the program
// folder's res/ describe, loaded once at start-up (before other threads
// look), and the calls that fetch them by id as Windows' resource functions
// do. Bitmaps and icons are PNG files.
#pragma once

#include <string>

#include "platform/afx/resource_file.h"
#include "platform/core/cstring.h"
#include "platform/gdi/gdi_types.h"

namespace afx {

// Reads one resource file (merged over what is there) or every *.rsrc file
// of a folder. A malformed file is a log line and false; nothing of it is
// kept.
bool LoadResourceFile(const std::string& path);
bool LoadResourceFolder(const std::string& folder);
// Adds resources from text, as a file would (tests, built-in boxes).
bool LoadResourceText(std::string_view text, std::string_view name, std::string_view folder = {});

const DialogTemplate* FindDialogTemplate(int id);
const MenuTemplate* FindMenuTemplate(int id);
const ToolbarTemplate* FindToolbarTemplate(int id);

// A 32-bit bitmap of a PNG file (alpha dropped: transparent pixels take
// `background`); null when the file is missing or not a PNG.
HBITMAP LoadImageFile(const std::string& path, COLORREF background = 0x00C0C0C0);

}  // namespace afx

// The bitmap resource `id`; null when there is none.
HBITMAP AfxLoadBitmap(UINT id);
BOOL AfxLoadString(UINT id, CString& text);

// ---- Icons: a picture with per-pixel transparency ----
HICON AfxLoadIcon(UINT id);
// An icon from a PNG file; null when it cannot be read.
HICON AfxLoadIconFile(const std::string& path);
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
// A copy of the icon's picture on `background`, for image lists and menus.
HBITMAP IconToBitmap(HICON icon, COLORREF background);
// An icon from a 32-bit bitmap; pixels of `transparent` become clear
// (CLR_INVALID: none do).
HICON IconFromBitmap(HBITMAP bitmap, COLORREF transparent);
