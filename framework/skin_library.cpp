#include "framework/path_utils.h"
#include "framework/skin_library.h"

#include <vector>

#include "framework/text_utils.h"
#include "messaging/text_path.h"
#include "platform/afx/resources.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/picture_file.h"
#include "platform/win/window.h"

CSkinLibrary& CSkinLibrary::Instance() {
  static CSkinLibrary library;
  return library;
}

void CSkinLibrary::LoadSkin(const char* ini_path, int) {
  std::lock_guard<std::mutex> hold(lock_);
  ini_path_ = ini_path && IsExistingFile(ini_path) ? ini_path : "";
}

void CSkinLibrary::ChangeSkin(const char* ini_path, int flag) {
  LoadSkin(ini_path, flag);
  RedrawSkinnedWindows();
}

void CSkinLibrary::UnloadSkin() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    ini_path_.clear();
  }
  RedrawSkinnedWindows();
}

void CSkinLibrary::SkinWindow(HWND window, DWORD) {
  if (!window) return;
  std::lock_guard<std::mutex> hold(lock_);
  windows_.insert(window);
  Paint(window);
}

void CSkinLibrary::StopSkinWindow(HWND window) {
  std::lock_guard<std::mutex> hold(lock_);
  windows_.erase(window);
}

void CSkinLibrary::SetDialogEraseBkgnd(HWND dialog, BOOL erase_itself) {
  std::lock_guard<std::mutex> hold(lock_);
  if (Painted* painted = Paint(dialog)) painted->skin_colour = erase_itself == FALSE;
}

void CSkinLibrary::SetBackgroundDC(HWND window, HDC dc) {
  // The picture is copied before the lock: the caller may reuse its DC at once.
  BITMAP size{};
  HBITMAP bitmap = dc ? static_cast<HBITMAP>(::GetCurrentObject(dc, OBJ_BITMAP)) : nullptr;
  if (!bitmap || !::GetObject(bitmap, sizeof size, &size) || size.bmWidth <= 0 || size.bmHeight <= 0) return;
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

CSkinLibrary::Painted* CSkinLibrary::Paint(HWND window) {
  if (!::IsWindow(window)) return nullptr;
  auto [entry, made] = painted_.try_emplace(window);
  if (made) {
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
    own = found->second.own_proc;
    if (message == WM_NCDESTROY) {
      // The window goes: it gets its own procedure back for its last message.
      ::SetWindowLongPtr(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
      library.painted_.erase(found);
      library.windows_.erase(window);
    }
  }
  if (message == WM_ERASEBKGND && library.EraseBackground(window, reinterpret_cast<HDC>(wparam))) return 1;
  return ::CallWindowProc(own, window, message, wparam, lparam);
}

bool CSkinLibrary::EraseBackground(HWND window, HDC dc) {
  if (!dc) return false;
  RECT client{};
  ::GetClientRect(window, &client);
  std::vector<uint32_t> picture;
  int width = 0, height = 0;
  bool skin_colour = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = painted_.find(window);
    if (found == painted_.end()) return false;
    const Painted& painted = found->second;
    skin_colour = painted.skin_colour || windows_.count(window) != 0;
    picture = painted.picture;
    width = painted.width;
    height = painted.height;
  }
  if (!picture.empty()) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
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
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);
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
  return LoadPictureFile((FolderOfPath(ini) + file).GetString());
}

COLORREF CSkinLibrary::GetBackgroundColor() {
  CString ini = GetSkinPath();
  if (ini.IsEmpty()) return CLR_INVALID;
  char text[260] = {};
  GetPrivateProfileString("FRAMECOLOR", "RightIn", "", text, sizeof text, ini);
  return ParseColorString(TrimSpaces(text), RGB(212, 208, 200));
}

void CSkinLibrary::RedrawSkinnedWindows() {
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (HWND w : windows_)
      if (IsWindow(w)) windows.push_back(w);
    windows_ = {windows.begin(), windows.end()};
  }
  for (HWND w : windows) InvalidateRect(w, nullptr, TRUE);
}
