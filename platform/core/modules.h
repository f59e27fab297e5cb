// LoadLibrary, GetProcAddress and FreeLibrary over modules built into the
// program. A library the Windows program would load from a .dll beside
// itself (the sound library, for one) is here a table of functions that
// the layer providing it registers under the .dll's file name. Loading
// needs both: the file must exist where the program looks for it (so the
// program's "is the library there?" branch stays meaningful), and a module
// must be registered under its file name. Nothing is ever read from or
// executed out of the file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/wintypes.h"

using FARPROC = void (*)();

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;

// The path is a program path (paths.h). Null with ERROR_MOD_NOT_FOUND when
// the file is missing or no module of its file name (compared without case)
// is registered. Each successful load counts one reference.
HMODULE LoadLibrary(LPCSTR path);
inline HMODULE LoadLibraryA(LPCSTR path) { return LoadLibrary(path); }
// Drops one reference; FALSE with ERROR_INVALID_HANDLE for an unknown module.
BOOL FreeLibrary(HMODULE module);
// Null with ERROR_PROC_NOT_FOUND for a name the module does not export, or
// ERROR_INVALID_HANDLE for a module that is not loaded.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

namespace plat {

using ModuleExports = std::vector<std::pair<std::string, FARPROC>>;

// Registers (or replaces) the built-in module loaded for files named
// `file_name` ("bass.dll"). Replacing or removing a module leaves handles
// already loaded valid until they are freed.
void RegisterModule(const std::string& file_name, ModuleExports exports);
void UnregisterModule(const std::string& file_name);

// Casts an exported function back to its type.
template <class Function>
Function ProcAs(FARPROC proc) {
  return reinterpret_cast<Function>(proc);
}

}  // namespace plat
