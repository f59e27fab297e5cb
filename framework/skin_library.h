// The skin library's stand-in: what the framework hands the painting layer
// beside the program (load a skin.ini, switch to another, unload, paint a
// window, stop painting it) and the bitmaps the table client asks it for
// by name. It keeps the current skin and the windows it paints; painting
// here means the window's background: a painted window, and a dialog that
// SetDialogEraseBkgnd leaves to the library, erase to the skin's background
// colour; a window whose background was handed over with SetBackgroundDC
// erases to that picture. Every painted window is redrawn when the skin
// changes. With no skin loaded windows keep their own look (a handed
// picture excepted). A control bar made from a dialog on a painted window
// (the frame's dialog bar) takes the skin's bar look, and the plain push
// buttons on it lie flat on that bar: the library hears of them as they are
// made, as it paints every window of the program.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/cstring.h"
#include "platform/gdi/gdi_types.h"
#include "platform/win/extension.h"
#include "platform/win/window.h"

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
  // skinppSetDialogEraseBkgnd: TRUE lets the dialog erase its own
  // background (the portrait popup paints its own ground); FALSE gives it
  // the skin's background colour.
  void SetDialogEraseBkgnd(HWND dialog, BOOL erase_itself);
  // skinppSetBackgroundDC: the picture `dc` holds (its whole bitmap) is the
  // window's background from now on: kept, and drawn when the window's
  // background is erased.
  void SetBackgroundDC(HWND window, HDC dc);

  // skinppGetBitmapRes: the skin's [BitmapResource] `name` image, loaded;
  // the caller owns it. Null when no skin is loaded or the file is missing.
  HBITMAP GetBitmapRes(const char* name);
  // The skin's background colour ([FRAMECOLOR] RightIn), CLR_INVALID when
  // no skin is loaded.
  COLORREF GetBackgroundColor();

  CString GetSkinPath();

  // The skin's bar: its ground, the lit top row and the border row at its
  // bottom ([FRAMECOLOR] RightIn, LeftOut and LeftIn).
  struct BarColours {
    COLORREF ground, light, border;
  };
  // CLR_INVALID in each when no skin is loaded.
  BarColours GetBarColours();

 private:
  enum class Look { kOwn, kBar, kFlatButton };
  // How the library paints one window's background.
  struct Painted {
    WNDPROC own_proc = nullptr;  // the window's procedure before the library's
    bool skin_colour = false;    // erased to the skin's colour
    Look look = Look::kOwn;
    int width = 0, height = 0;   // the handed picture, top row first
    std::vector<uint32_t> picture;
  };
  static LRESULT CALLBACK PaintProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The window's entry, its procedure taken over on first use; null for no window.
  Painted* Paint(HWND window);
  // Erases the window's background into `dc`; false when the library has
  // nothing to paint there.
  bool EraseBackground(HWND window, HDC dc);
  void RedrawSkinnedWindows();
  // A window just made: a bar on a painted window, or a button on such a bar.
  void Adopt(HWND window);
  // Draws the bar whose client area lies at `bar` in `dc`; false with no
  // skin loaded.
  bool DrawBar(HDC dc, RECT bar);
  bool PaintFlatButton(HWND button);

  class Watcher : public win::WindowObserver {
   public:
    void OnWindowChanged(HWND window, win::WindowChange change) override;
  };
  Watcher watcher_;
  bool watching_ = false;

  std::mutex lock_;
  std::string ini_path_;
  std::set<HWND> windows_;
  std::map<HWND, Painted> painted_;
};
