#include "framework/path_utils.h"
#include "framework/skin_library.h"

#include <vector>

#include "framework/text_utils.h"
#include "messaging/text_path.h"
#include "platform/afx/resources.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/gdi/paint.h"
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
}

void CSkinLibrary::StopSkinWindow(HWND window) {
  std::lock_guard<std::mutex> hold(lock_);
  windows_.erase(window);
}

bool CSkinLibrary::IsSkinned(HWND window) {
  std::lock_guard<std::mutex> hold(lock_);
  return windows_.count(window) != 0;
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
