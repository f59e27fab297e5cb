/*
 * Locates files beside the running program, reads them whole and appends to the daily log.
 * GetProgramFolder supplies the prefix for every path built here, ResolveFilePath turns a finished
 * path into one that can be opened, and ReadWholeFile reports a failed open through WriteGameLog.
 */
#include "engine/util/program_files.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/util/game_log_line.h"
#include "platform/core/file_writes.h"
#include "platform/core/folders.h"
#include "platform/core/paths.h"
#include "platform/core/text_mode.h"
#include "platform/core/time.h"

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

FilePtr OpenProgramFile(const std::string& path, const char* mode) {
  return FilePtr(std::fopen(ResolveFilePath(path).c_str(), mode));
}

}  // namespace

const char* GetProgramFolder() {
  static char folder[MAX_PATH] = {};
  static bool known = false;
  if (!known) {
    char module[MAX_PATH] = {};
    const DWORD length = GetModuleFileName(nullptr, module, MAX_PATH);
    // A returned length of MAX_PATH means the name was cut off, so it is refused and the folder
    // stays empty.
    if (length > 0 && length < MAX_PATH) {
      size_t cut = 0;
      for (size_t i = 0; i < length; ++i)
        if (IsPathSeparator(module[i])) cut = i + 1;
      std::memcpy(folder, module, cut);
      folder[cut] = 0;
    }
    // Set after a failure too, so the lookup is not tried again.
    known = true;
  }
  return folder;
}

const char* MakeProgramPath(const char* relativeName) {
  static char path[MAX_PATH];
  const char* folder = GetProgramFolder();
  const size_t folderLength = std::strlen(folder);
  const size_t nameLength = relativeName ? std::strlen(relativeName) : 0;
  // The closing zero needs a byte as well, so at most 259 characters fit.
  if (folderLength + nameLength >= MAX_PATH) {
    path[0] = 0;
    return path;
  }
  std::memcpy(path, folder, folderLength);
  std::memcpy(path + folderLength, relativeName, nameLength);
  path[folderLength + nameLength] = 0;
  return path;
}

bool FileExists(const char* relativeName) {
  const std::string path = MakeProgramPath(relativeName);
  if (path.empty()) return false;
  return OpenProgramFile(path, "rb") != nullptr;
}

bool ReadWholeFile(std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (path.empty()) return false;
  for (char& c : path)
    if (c == '/') c = '\\';
  FilePtr file = OpenProgramFile(path, "rb");
  if (!file) {
    WriteGameLog("文件%s 打开失败!", path.c_str());
    return false;
  }
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long length = std::ftell(file.get());
  if (length < 0 || length >= long(UINT32_MAX) || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
  // A file of 5 bytes gives 6, the last one staying 0, so the contents can be read as a C string.
  bytes.assign(size_t(length) + 1, 0);
  if (std::fread(bytes.data(), 1, size_t(length), file.get()) != size_t(length)) {
    bytes.clear();
    return false;
  }
  return true;
}

void WriteGameLog(const char* format, ...) {
  char message[kGameLogMessageBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  SYSTEMTIME now;
  GetLocalTime(&now);
  // Built in its own string, so logging does not overwrite a MakeProgramPath result the caller
  // still holds.
  const std::string path = std::string(GetProgramFolder()) + GameLogFileName(now);
  // The day's file is the framework's log too, in text mode ("a+").
  AppendLogLine(ResolveFilePath(path), TextModeBytes(GameLogLine(now, message)));
}
