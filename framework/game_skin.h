// CGameSkin: the current skin (a skins\<name>\skin.ini under the program
// folder), the list of installed skins, the skin menu, and the current
// skin's settings and image files. The application owns one.
#pragma once

#include <map>

#include "framework/uikit/owner_draw_menu.h"
#include "platform/core/cstring.h"
#include "platform/gdi/gdi_types.h"

class CWnd;

// Skin menu commands: the page of further skins, then one per skin.
constexpr UINT ID_SKIN_MORE = 20000;
constexpr UINT ID_SKIN_FIRST = 20001;
constexpr UINT ID_SKIN_LAST = 20064;
constexpr UINT IDR_SKIN_MENU = 131;
// The placeholder entry of the menu resource.
constexpr UINT ID_SKIN_PLACEHOLDER = 32781;

class CGameSkin {
 public:
  virtual ~CGameSkin();

  virtual void Load();
  virtual void Unload();
  virtual void EnumerateSkins();
  virtual void SaveSkinPath(const char* path);
  virtual int HasSkinPath();
  virtual int IsCurrentSkin(const char* path);
  virtual int GetCurrentSkinIndex();
  virtual UINT BuildSkinMenu(int x, int y, CWnd* parent);
  virtual CString GetSkinPath();
  virtual CString GetSkinDir();
  virtual CString GetJpgResourcePath(const char* key);
  virtual CString GetBitmapResourcePath(const char* key);
  virtual CString GetSkinName(const char* ini_path);
  virtual HICON LoadSkinIcon(const char* ini_path);
  virtual COLORREF ReadColor(const char* section, const char* key, COLORREF default_color);
  virtual int GetDlgBarBkLeftWidth();
  virtual int GetAdvertLeft();
  virtual int GetAdvertTop();
  virtual int GetButtonWidth();
  virtual int GetButtonHeight();
  virtual int GetSplitterVerWidth();
  virtual int GetSplitterHorHeight();
  virtual void GetFrameColors(COLORREF colors[4]);

  // The pending path: a chosen skin the frame applies a moment later.
  const CString& GetPendingPath() const { return m_strPendingPath; }
  void SetPendingPath(const char* path) { m_strPendingPath = path; }
  // The installed skins by index (filled by EnumerateSkins).
  const std::map<int, CString>& GetSkinList() const { return m_mapSkins; }

 protected:
  // "<program folder>skins\" and the game's ini file.
  virtual CString GetSkinsFolder();
  virtual CString GetGameIniPath();

 private:
  CString ReadText(const char* section, const char* key, const char* default_text);
  int ReadInt(const char* section, const char* key, int default_value);
  CString ResourcePath(const char* section, const char* key);

  COwnerDrawMenu m_menu;
  CString m_strSkinPath;
  CString m_strPendingPath;
  std::map<int, CString> m_mapSkins;
};
