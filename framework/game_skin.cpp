/*
 * Finds the installed skins, remembers the chosen one and reads its settings. Load settles the
 * current path, fills the skin map and hands the path to the skin library; the section readers
 * then take their values from the file that path names. EnumerateSkins numbers the map, and the
 * menu builds its commands from the same numbers, so a command minus ID_SKIN_FIRST is an index
 * into it. The menu only returns a command: applying and saving the choice is left to the caller.
 */
#include "framework/path_utils.h"
#include "framework/game_skin.h"

#include "framework/game_app.h"
#include "framework/kept_settings.h"
#include "framework/skin_library.h"
#include "framework/text_utils.h"
#include "messaging/text_path.h"
#include "platform/afx/resources.h"
#include "platform/afx/wnd.h"
#include "platform/core/files.h"
#include "platform/core/find_file.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"

namespace {

constexpr char kDefaultSkinName[] = "方案";
// The longest value ReadText returns, in bytes; its buffer has one byte more for the terminator.
constexpr DWORD kTextLimit = 258;
// A COLORREF keeps red in the low byte, so 0xC8D0D4 is red D4, green D0, blue C8. The order must
// match kFrameColorKeys.
constexpr COLORREF kFrameColorDefaults[4] = {0x000000, 0x808080, 0xC8D0D4, 0xFFFFFF};
constexpr const char* kFrameColorKeys[4] = {"LeftIn", "LeftOut", "RightIn", "RightOut"};



// Paths compare without regard to case, and '\\' and '/' are one separator.
bool SamePath(const char* a, const char* b) {
  // Null counts as an empty path. The comparison is of text alone, so a relative and an absolute
  // spelling of one file differ.
  return CString(ToSlashSeparators(a ? a : "")).CompareNoCase(CString(ToSlashSeparators(b ? b : ""))) == 0;
}

}  // namespace

CGameSkin::~CGameSkin() = default;

CString CGameSkin::GetSkinsFolder() {
  CGameApp* app = GetGameApp();
  // GetExeDir must end in a separator, as none is added here. Without an application the result is
  // relative to the current directory.
  return (app ? app->GetExeDir() : CString()) + "skins\\";
}

CString CGameSkin::GetGameIniPath() {
  CGameApp* app = GetGameApp();
  return app ? app->GetGameIniPath() : CString();
}

void CGameSkin::Load() {
  char path[MAX_PATH] = {};
  GetPrivateProfileString("SKIN", "Path", "", path, sizeof path, GetGameIniPath());
  // A saved path counts only while its file exists. Otherwise skin1 is taken and saved, which also
  // sets m_strSkinPath; with neither file there, the path stays empty and no skin is loaded,
  // though the list is still filled.
  if (*path && IsExistingFile(path)) {
    m_strSkinPath = path;
  } else {
    CString fallback = GetSkinsFolder() + "skin1\\skin.ini";
    if (IsExistingFile(fallback))
      SaveSkinPath(fallback);
    else
      m_strSkinPath.Empty();
  }
  EnumerateSkins();
  if (HasSkinPath()) CSkinLibrary::Instance().LoadSkin(m_strSkinPath, 1);
}

// Leaves the ini file's saved path and the skin map as they are, so a later Load can find the same
// skin again.
void CGameSkin::Unload() {
  if (!HasSkinPath()) return;
  CSkinLibrary::Instance().UnloadSkin();
  m_strSkinPath.Empty();
}

// Indexes run from 0 without gaps, in the order the search returns the folders: of a, b and c,
// with no skin.ini in a, b gets 0 and c gets 1. A rescan may renumber them, so an index must not
// be kept across calls.
void CGameSkin::EnumerateSkins() {
  m_mapSkins.clear();
  CString folder = GetSkinsFolder();
  WIN32_FIND_DATA found;
  HANDLE find = FindFirstFile(folder + "*.*", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  int index = 0;
  do {
    CString name = found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == "." || name == "..") continue;
    CString ini = folder + name + "\\skin.ini";
    if (IsExistingFile(ini)) m_mapSkins[index++] = ini;
  } while (FindNextFile(find, &found));
  FindClose(find);
}

// The path in memory changes even when the write fails, so the choice still holds for this run.
void CGameSkin::SaveSkinPath(const char* path) {
  m_strSkinPath = path;
  WriteKeptSetting("SKIN", "Path", path, GetGameIniPath());
}

int CGameSkin::HasSkinPath() { return m_strSkinPath.IsEmpty() ? 0 : 1; }

int CGameSkin::IsCurrentSkin(const char* path) {
  return path && SamePath(m_strSkinPath, path) ? 1 : 0;
}

int CGameSkin::GetCurrentSkinIndex() {
  for (const auto& [index, path] : m_mapSkins)
    if (SamePath(path, m_strSkinPath)) return index;
  // The current skin may lie outside the skins folder or be unset; neither is in the map.
  return -1;
}

// Waits until the player picks an entry or dismisses the menu. TPM_RETURNCMD makes the command the
// return value; 0 means nothing was chosen or the menu could not be loaded.
UINT CGameSkin::BuildSkinMenu(int x, int y, CWnd* parent) {
  m_menu.DestroyMenu();
  if (!m_menu.LoadMenu(IDR_SKIN_MENU)) return 0;
  UINT chosen = 0;
  if (COwnerDrawMenu* popup = m_menu.GetSubMenu(0)) {
    for (const auto& [index, path] : m_mapSkins) {
      UINT flags = MF_OWNERDRAW | (IsCurrentSkin(path) ? MF_CHECKED : MF_UNCHECKED);
      // The skin with index 2 gets command 20003.
      popup->AppendODMenu(GetSkinName(path).GetString(), flags, ID_SKIN_FIRST + UINT(index));
    }
    if (!m_mapSkins.empty()) popup->AppendODMenu(static_cast<const wchar_t*>(nullptr), MF_SEPARATOR, 0);
    popup->RemoveMenu(ID_SKIN_PLACEHOLDER, MF_BYCOMMAND);
    popup->AppendODMenu("更多皮肤...", MF_OWNERDRAW, ID_SKIN_MORE);
    chosen = UINT(popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTALIGN, x, y, parent));
  }
  m_menu.DestroyMenu();
  return chosen;
}

CString CGameSkin::GetSkinPath() { return m_strSkinPath; }

CString CGameSkin::GetSkinDir() { return FolderOfPath(m_strSkinPath); }

CString CGameSkin::ResourcePath(const char* section, const char* key) {
  // A missing key reads as empty text and leaves only the skin's folder.
  return GetSkinDir() + ReadText(section, key, "");
}

CString CGameSkin::GetJpgResourcePath(const char* key) { return ResourcePath("JPGResource", key); }

CString CGameSkin::GetBitmapResourcePath(const char* key) { return ResourcePath("BitmapResource", key); }

// Reads the file it is given, not the current skin's, so the menu can name skins that are not
// loaded.
CString CGameSkin::GetSkinName(const char* ini_path) {
  char name[256] = {};
  GetPrivateProfileString("SKIN", "Name", kDefaultSkinName, name, sizeof name, ini_path);
  return CString(name);
}

HICON CGameSkin::LoadSkinIcon(const char* ini_path) {
  return AfxLoadIconFile(ResolveFilePath(FolderOfPath(ini_path) + "skin.ico"));
}

CString CGameSkin::ReadText(const char* section, const char* key, const char* default_text) {
  char text[kTextLimit + 1] = {};
  GetPrivateProfileString(section, key, default_text, text, sizeof text, m_strSkinPath);
  return CString(TrimSpaces(text));
}

int CGameSkin::ReadInt(const char* section, const char* key, int default_value) {
  return int(GetPrivateProfileInt(section, key, default_value, m_strSkinPath));
}

COLORREF CGameSkin::ReadColor(const char* section, const char* key, COLORREF default_color) {
  return ParseColorString(ReadText(section, key, ""), default_color);
}

// These numbers are read from the file at each call, so they follow a changed skin path without a
// reload.
int CGameSkin::GetDlgBarBkLeftWidth() { return ReadInt("BitmapResource", "DlgBarBKLeftWidth", 0); }
int CGameSkin::GetAdvertLeft() { return ReadInt("DLGBAR", "AdvertLeft", 3); }
int CGameSkin::GetAdvertTop() { return ReadInt("DLGBAR", "AdvertTop", 3); }
int CGameSkin::GetButtonWidth() { return ReadInt("DLGBAR", "BTNWidth", 0); }
int CGameSkin::GetButtonHeight() { return ReadInt("DLGBAR", "BTNHeight", 0); }
int CGameSkin::GetSplitterVerWidth() { return ReadInt("SPLITTER", "VerWidth", 8); }
int CGameSkin::GetSplitterHorHeight() { return ReadInt("SPLITTER", "HorHeight", 6); }

// Fills colors in the order LeftIn, LeftOut, RightIn, RightOut; each key falls back to its own
// default.
void CGameSkin::GetFrameColors(COLORREF colors[4]) {
  for (int i = 0; i < 4; ++i) colors[i] = ReadColor("FRAMECOLOR", kFrameColorKeys[i], kFrameColorDefaults[i]);
}
