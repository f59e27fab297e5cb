/*
 * Paints window backgrounds, tool bars and their flat buttons in the colours of a skin's ini file.
 * SkinWindow registers a window, and an observer then adopts dialogs created inside it as bars and
 * push buttons on those as flat buttons. Paint replaces a window's procedure with PaintProc, which
 * answers the erase and paint messages and passes the rest to the window's own procedure. One lock
 * guards the skin path and both window tables; it is not recursive, so it is released before
 * drawing, sending messages or calling methods that lock again.
 */
#include "framework/path_utils.h"
#include "framework/skin_library.h"

#include <cstring>
#include <vector>

#include "framework/text_utils.h"
#include "messaging/text_path.h"
#include "platform/afx/control_styles.h"
#include "platform/afx/dialog_manager.h"
#include "platform/afx/resources.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/paint.h"
#include "platform/gdi/picture_file.h"
#include "platform/win/window.h"

namespace {

COLORREF ReadFrameColour(const CString& ini, const char* key, COLORREF missing) {
  char text[260] = {};
  GetPrivateProfileString("FRAMECOLOR", key, "", text, sizeof text, ini);
  return ParseColorString(TrimSpaces(text), missing);
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

}  // namespace

CSkinLibrary& CSkinLibrary::Instance() {
  // Never destroyed: painted windows and the windows of other threads may
  // reach it while the process ends.
  static CSkinLibrary* library = new CSkinLibrary;
  return *library;
}

void CSkinLibrary::LoadSkin(const char* ini_path, int) {
  std::lock_guard<std::mutex> hold(lock_);
  // A missing file counts as no skin. The path is only stored here; repainting is left to
  // ChangeSkin.
  ini_path_ = ini_path && IsExistingFile(ini_path) ? ini_path : "";
}

void CSkinLibrary::ChangeSkin(const char* ini_path, int flag) {
  LoadSkin(ini_path, flag);
  RedrawSkinnedWindows();
}

void CSkinLibrary::UnloadSkin() {
  {
    // The inner block ends the lock before RedrawSkinnedWindows takes it again.
    std::lock_guard<std::mutex> hold(lock_);
    ini_path_.clear();
  }
  RedrawSkinnedWindows();
}

// Existing children are not searched, so a window has to be registered before its bars are
// created.
void CSkinLibrary::SkinWindow(HWND window, DWORD) {
  if (!window) return;
  std::lock_guard<std::mutex> hold(lock_);
  windows_.insert(window);
  Paint(window);
  // One observer serves all windows; the flag, read and set under the lock, keeps it from being
  // added twice.
  if (!watching_) {
    watching_ = true;
    win::AddWindowObserver(&watcher_);
  }
}

void CSkinLibrary::Watcher::OnWindowChanged(HWND window, win::WindowChange change) {
  if (change == win::WindowChange::kCreated) Instance().Adopt(window);
}

// Runs for each created window the observer reports. A dialog directly inside a registered window
// becomes a bar, a push button directly on a bar becomes flat, and other windows are left alone.
void CSkinLibrary::Adopt(HWND window) {
  const auto child = [](HWND w) { return (::GetWindowLong(w, GWL_STYLE) & WS_CHILD) != 0; };
  const auto of_class = [](HWND w, const char* name) {
    char type[32] = {};
    ::GetClassName(w, type, sizeof type);
    return std::strcmp(type, name) == 0;
  };
  const auto push_button = [&](HWND w) {
    // Check boxes, radio buttons and group boxes share the "Button" class, so the type bits have
    // to tell push buttons apart.
    const DWORD type = DWORD(::GetWindowLong(w, GWL_STYLE)) & BS_TYPEMASK;
    return child(w) && of_class(w, "Button") && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
  };
  if (!child(window)) return;
  HWND parent = ::GetParent(window);
  std::lock_guard<std::mutex> hold(lock_);
  if (windows_.count(parent) && of_class(window, kDialogClass)) {
    if (Painted* bar = Paint(window)) bar->look = Look::kBar;
    // Controls the bar made before it was heard of lie on it too.
    for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (Painted* button = push_button(c) ? Paint(c) : nullptr) button->look = Look::kFlatButton;
    return;
  }
  const auto found = painted_.find(parent);
  if (found != painted_.end() && found->second.look == Look::kBar && push_button(window))
    if (Painted* button = Paint(window)) button->look = Look::kFlatButton;
}

void CSkinLibrary::StopSkinWindow(HWND window) {
  std::lock_guard<std::mutex> hold(lock_);
  // Only the registration goes. The replaced procedure and the painted entry stay until the window
  // is destroyed.
  windows_.erase(window);
}

void CSkinLibrary::SetDialogEraseBkgnd(HWND dialog, BOOL erase_itself) {
  std::lock_guard<std::mutex> hold(lock_);
  // The flag is inverted: FALSE means the dialog does not erase itself, so the skin's colour is
  // used.
  if (Painted* painted = Paint(dialog)) painted->skin_colour = erase_itself == FALSE;
}

void CSkinLibrary::SetBackgroundDC(HWND window, HDC dc) {
  // The picture is copied before the lock: the caller may reuse its DC at once.
  BITMAP size{};
  HBITMAP bitmap = dc ? static_cast<HBITMAP>(::GetCurrentObject(dc, OBJ_BITMAP)) : nullptr;
  if (!bitmap || !::GetObject(bitmap, sizeof size, &size) || size.bmWidth <= 0 || size.bmHeight <= 0) return;
  // One 32-bit value per pixel needs no row padding: 100 by 50 pixels take 5000 entries.
  std::vector<uint32_t> picture(size_t(size.bmWidth) * size_t(size.bmHeight));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.bmWidth;
  info.bmiHeader.biHeight = -size.bmHeight;  // the top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (::GetDIBits(dc, bitmap, 0, UINT(size.bmHeight), picture.data(), &info, DIB_RGB_COLORS) != size.bmHeight)
    return;
  std::lock_guard<std::mutex> hold(lock_);
  if (Painted* painted = Paint(window)) {
    painted->width = size.bmWidth;
    painted->height = size.bmHeight;
    painted->picture = std::move(picture);
  }
}

// Gives a window its painted entry and, the first time, PaintProc. The caller must hold the lock,
// and the pointer is good only while it does, because PaintProc erases the entry when the window
// goes.
CSkinLibrary::Painted* CSkinLibrary::Paint(HWND window) {
  if (!::IsWindow(window)) return nullptr;
  auto [entry, made] = painted_.try_emplace(window);
  // Replacing the procedure a second time would store PaintProc as the window's own and make it
  // call itself without end.
  if (made) {
    // Messages may reach PaintProc on another thread at once; they wait on the lock until own_proc
    // is stored.
    entry->second.own_proc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSkinLibrary::PaintProc)));
  }
  return &entry->second;
}

LRESULT CALLBACK CSkinLibrary::PaintProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  CSkinLibrary& library = Instance();
  WNDPROC own = nullptr;
  {
    std::lock_guard<std::mutex> hold(library.lock_);
    auto found = library.painted_.find(window);
    if (found == library.painted_.end()) return ::DefWindowProc(window, message, wparam, lparam);
    // Copied out, because the entry may be erased below while the call at the end still needs the
    // procedure.
    own = found->second.own_proc;
    if (message == WM_NCDESTROY) {
      // The window goes: it gets its own procedure back for its last message.
      ::SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
      library.painted_.erase(found);
      // Both tables forget the handle, since Windows may give the same value to a later window.
      library.windows_.erase(window);
    }
  }
  // When the skin has nothing to draw, these return false and the window's own procedure handles
  // the message as usual.
  if (message == WM_ERASEBKGND && library.EraseBackground(window, reinterpret_cast<HDC>(wparam))) return 1;
  if (message == WM_PAINT && library.PaintFlatButton(window)) return 0;
  return ::CallWindowProc(own, window, message, wparam, lparam);
}

// Reads the ini file afresh at each call. Without a skin all three colours are CLR_INVALID, and
// callers test `ground` for that.
CSkinLibrary::BarColours CSkinLibrary::GetBarColours() {
  // The frame colours' defaults when the skin names none.
  const CString ini = GetSkinPath();
  if (ini.IsEmpty()) return {CLR_INVALID, CLR_INVALID, CLR_INVALID};
  return {ReadFrameColour(ini, "RightIn", RGB(212, 208, 200)), ReadFrameColour(ini, "LeftOut", RGB(128, 128, 128)),
          ReadFrameColour(ini, "LeftIn", RGB(0, 0, 0))};
}

// Fills the ground, then draws a one-pixel line along the top and another along the bottom. False
// means that no skin is loaded and nothing was drawn.
bool CSkinLibrary::DrawBar(HDC dc, RECT bar) {
  const BarColours colours = GetBarColours();
  if (colours.ground == CLR_INVALID) return false;
  FillSolid(dc, bar, colours.ground);
  FillSolid(dc, {bar.left, bar.top, bar.right, bar.top + 1}, colours.light);
  FillSolid(dc, {bar.left, bar.bottom - 1, bar.right, bar.bottom}, colours.border);
  return true;
}

// A button on a bar is the bar where it lies; pressed, it is sunk into it.
bool CSkinLibrary::PaintFlatButton(HWND button) {
  HWND bar = ::GetParent(button);
  {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = painted_.find(button);
    if (found == painted_.end() || found->second.look != Look::kFlatButton) return false;
  }
  const BarColours colours = GetBarColours();
  // Decided before BeginPaint, which would clear the update region the button's own procedure
  // needs for its painting.
  if (colours.ground == CLR_INVALID) return false;
  RECT whole{};
  ::GetClientRect(bar, &whole);
  // Moves the bar's rectangle into the button's coordinates. For a button at (40, 2) on a 600 by
  // 24 bar it becomes (-40, -2, 560, 22), so the button shows just the piece of the bar it covers.
  POINT origin{0, 0};
  ::MapWindowPoints(button, bar, &origin, 1);
  ::OffsetRect(&whole, -origin.x, -origin.y);
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(button, &paint);
  if (dc) {
    DrawBar(dc, whole);
    // This message passes through PaintProc, which takes the lock, so it must not be held here.
    if (::SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED) {
      RECT face{};
      ::GetClientRect(button, &face);
      FillSolid(dc, {face.left, face.top, face.right, face.top + 1}, colours.border);
      FillSolid(dc, {face.left, face.top, face.left + 1, face.bottom}, colours.border);
      FillSolid(dc, {face.left, face.bottom - 1, face.right, face.bottom}, colours.light);
      FillSolid(dc, {face.right - 1, face.top, face.right, face.bottom}, colours.light);
    }
  }
  ::EndPaint(button, &paint);
  return true;
}

// Tries the bar, then a picture, then the skin's colour, and returns false when none applies. The
// entry's data is copied under the lock and drawn after it, because reading the colours locks
// again.
bool CSkinLibrary::EraseBackground(HWND window, HDC dc) {
  if (!dc) return false;
  RECT client{};
  ::GetClientRect(window, &client);
  std::vector<uint32_t> picture;
  int width = 0, height = 0;
  bool skin_colour = false;
  Look look = Look::kOwn;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = painted_.find(window);
    if (found == painted_.end()) return false;
    const Painted& painted = found->second;
    look = painted.look;
    // Either a registered window or one marked by SetDialogEraseBkgnd gets the colour, so clearing
    // the mark has no effect on a registered window.
    skin_colour = painted.skin_colour || windows_.count(window) != 0;
    picture = painted.picture;
    width = painted.width;
    height = painted.height;
  }
  if (look == Look::kFlatButton) return false;  // its paint draws all of it
  if (look == Look::kBar) return DrawBar(dc, client);
  if (!picture.empty()) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // Negative as when the picture was taken, since its rows are stored from the top down.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(dc, 0, 0, DWORD(width), DWORD(height), 0, 0, 0, UINT(height), picture.data(), &info,
                        DIB_RGB_COLORS);
    return true;
  }
  const COLORREF colour = skin_colour ? GetBackgroundColor() : CLR_INVALID;
  if (colour == CLR_INVALID) return false;
  FillSolid(dc, client, colour);
  return true;
}

CString CSkinLibrary::GetSkinPath() {
  std::lock_guard<std::mutex> hold(lock_);
  return CString(ini_path_);
}

HBITMAP CSkinLibrary::GetBitmapRes(const char* name) {
  CString ini = GetSkinPath();
  if (ini.IsEmpty() || !name) return nullptr;
  char file[MAX_PATH] = {};
  GetPrivateProfileString("BitmapResource", name, "", file, sizeof file, ini);
  if (!*file) return nullptr;
  // Names in the ini are relative to its own folder: "top.bmp" in C:\skins\blue\skin.ini gives
  // C:\skins\blue\top.bmp.
  return LoadPictureFile((FolderOfPath(ini) + file).GetString());
}

COLORREF CSkinLibrary::GetBackgroundColor() {
  return GetBarColours().ground;
}

// Collects the handles under the lock and invalidates them after it.
void CSkinLibrary::RedrawSkinnedWindows() {
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (HWND w : windows_)
      if (IsWindow(w)) windows.push_back(w);
    // Drops handles of windows that are gone. This comes before the bars are added to the list, so
    // they do not end up registered as skinned windows.
    windows_ = {windows.begin(), windows.end()};
    // The bars and their buttons, which a frame's redraw does not reach.
    for (const auto& [w, painted] : painted_)
      if (painted.look != Look::kOwn) windows.push_back(w);
  }
  for (HWND w : windows) InvalidateRect(w, nullptr, TRUE);
}
