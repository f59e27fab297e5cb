// The skin library's stand-in: what the framework hands the painting layer
// beside the program (load a skin.ini, switch to another, unload, paint a
// window, stop painting it) and the bitmaps the table client asks it for
// by name. It keeps the current skin and the windows it paints; painting
// here means the window's background in the skin's frame colour, and every
// painted window is redrawn when the skin changes. With no skin loaded the
// calls change nothing and windows keep their own look.
#pragma once

#include <mutex>
#include <set>
#include <string>

#include "platform/core/cstring.h"
#include "platform/gdi/gdi_types.h"

class CSkinLibrary {
 public:
  // The one library of the process, as a loaded library is.
  static CSkinLibrary& Instance();

  // Ordinal 3: windows created afterwards use this skin.
  void LoadSkin(const char* ini_path, int flag);
  // Ordinal 5: running windows switch to this skin.
  void ChangeSkin(const char* ini_path, int flag);
  // Ordinal 2.
  void UnloadSkin();
  // Ordinal 12: paint this window (and its children).
  void SkinWindow(HWND window, DWORD options);
  // Ordinal 39: stop painting it (it is about to be hidden).
  void StopSkinWindow(HWND window);

  // skinppGetBitmapRes: the skin's [BitmapResource] `name` image, loaded;
  // the caller owns it. Null when no skin is loaded or the file is missing.
  HBITMAP GetBitmapRes(const char* name);
  // The skin's background colour ([FRAMECOLOR] RightIn), CLR_INVALID when
  // no skin is loaded.
  COLORREF GetBackgroundColor();

  CString GetSkinPath();
  bool IsSkinned(HWND window);

 private:
  void RedrawSkinnedWindows();

  std::mutex lock_;
  std::string ini_path_;
  std::set<HWND> windows_;
};
