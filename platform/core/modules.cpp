// Built-in modules behind LoadLibrary.
#include "platform/core/modules.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/core/paths.h"

namespace {

// Shares ownership of the export table, so replacing the registration leaves it usable here.
// `references` is successful loads minus frees and stays at 1 or more while the entry exists.
struct LoadedModule {
  std::shared_ptr<const plat::ModuleExports> exports;
  int references = 0;
};

struct ModuleTable {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const plat::ModuleExports>> registered;
  std::unordered_map<uintptr_t, LoadedModule> loaded;
  // Handles are invented numbers, not addresses: 0x7100000, then 0x7110000, and so on. A freed
  // number is not handed out again, so a late use of it fails the lookup.
  uintptr_t next_handle = 0x7100000;
};

ModuleTable& Modules() {
  static ModuleTable* table = new ModuleTable;  // used by threads that may outlive main
  return *table;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string FileNameOf(std::string_view path) {
  size_t cut = 0;
  // A GBK trail byte may be 0x5C: step over double-byte characters.
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // A lead byte with nothing after it counts as a single character, which keeps the index inside
    // the path.
    if (c >= 0x81 && c <= 0xFE && i + 1 < path.size()) {
      ++i;
    } else if (IsPathSeparator(char(c))) {
      cut = i + 1;
    }
  }
  return std::string(path.substr(cut));
}

}  // namespace

namespace plat {

void RegisterModule(const std::string& file_name, ModuleExports exports) {
  std::lock_guard<std::mutex> lock(Modules().mutex);
  // Each call makes a new table object, even for equal exports. LoadLibrary compares these
  // pointers, so a load after a replacement gets a new handle.
  Modules().registered[LowerAscii(file_name)] = std::make_shared<const ModuleExports>(std::move(exports));
}

void UnregisterModule(const std::string& file_name) {
  std::lock_guard<std::mutex> lock(Modules().mutex);
  Modules().registered.erase(LowerAscii(file_name));
}

}  // namespace plat

HMODULE LoadLibrary(LPCSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  struct stat info;
  // The resolved path serves only this check; the registry is searched by the name in the caller's
  // own text. The disk is asked before the lock is taken, so other threads do not wait for it.
  std::string native = ResolveFilePath(path);
  if (stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ModuleTable& table = Modules();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.registered.find(LowerAscii(FileNameOf(path)));
  if (found == table.registered.end()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // The same module loaded twice gives the same handle, as on Windows.
  for (auto& [handle, module] : table.loaded) {
    if (module.exports == found->second) {
      ++module.references;
      return reinterpret_cast<HMODULE>(handle);
    }
  }
  uintptr_t handle = table.next_handle;
  table.next_handle += 0x10000;
  table.loaded[handle] = LoadedModule{found->second, 1};
  return reinterpret_cast<HMODULE>(handle);
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::mutex> lock(Modules().mutex);
  auto found = Modules().loaded.find(reinterpret_cast<uintptr_t>(module));
  if (found == Modules().loaded.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Two loads need two frees: the count goes 2, 1, 0, and only at 0 does the handle stop working.
  if (--found->second.references == 0) Modules().loaded.erase(found);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  std::lock_guard<std::mutex> lock(Modules().mutex);
  auto found = Modules().loaded.find(reinterpret_cast<uintptr_t>(module));
  if (found == Modules().loaded.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Exports by ordinal (a "name" below 0x10000) are not offered.
  if (reinterpret_cast<uintptr_t>(name) >= 0x10000) {
    // Export names must match exactly, case included, unlike module file names. A null name does
    // not get here, as its value is below 0x10000.
    for (const auto& [export_name, proc] : *found->second.exports) {
      if (export_name == name) return proc;
    }
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}
