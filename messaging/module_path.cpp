/*
 * Finds the running program's folder and tests whether a path exists as the wanted kind.
 */
#include "messaging/module_path.h"

#include "messaging/text_path.h"
#include "platform/core/files.h"
#include "platform/core/find_file.h"
#include "platform/core/folders.h"
#include "platform/core/handles.h"

BOOL OzlGetModuleDir(CString& out) {
  char file[MAX_PATH * 4] = {};
  GetModuleFileName(nullptr, file, sizeof file);
  OzlSplitPath(file, OZL_PATH_DRIVE | OZL_PATH_DIR, out);
  // The empty test comes first because the index would otherwise be -1; an empty result becomes
  // "/".
  if (out.IsEmpty() || (out[out.GetLength() - 1] != '\\' && out[out.GetLength() - 1] != '/'))
    out += '/';
  return TRUE;
}

BOOL OzlPathExists(const char* path, BOOL as_folder) {
  if (!path) return FALSE;
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFile(path, &data);
  if (find == INVALID_HANDLE_VALUE) return FALSE;
  FindClose(find);
  bool is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Comparing as_folder with 0 lets any nonzero value ask for a folder.
  return is_folder == (as_folder != 0);
}
