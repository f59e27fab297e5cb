/*
 * Answers two questions about a path: one from its attributes on disk, the other by splitting off
 * drive and folder.
 */
#include "framework/path_utils.h"

#include "messaging/text_path.h"
#include "platform/core/files.h"

bool IsExistingFile(const char* path) {
  DWORD attributes = GetFileAttributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString FolderOfPath(const char* path) {
  CString folder;
  OzlSplitPath(path, OZL_PATH_DRIVE | OZL_PATH_DIR, folder);
  return folder;
}
