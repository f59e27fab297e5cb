#include "platform/core/shell_execute.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/gbk.h"
#include "platform/core/paths.h"
#include "platform/core/spawn.h"

namespace {

HINSTANCE Result(INT code) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code)); }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return out;
}

bool IsBrowser(std::string_view file) {
  std::string name = Lower(ToSlashSeparators(file));
  name = name.substr(name.rfind('/') + 1);
  return name == "iexplore" || name == "iexplore.exe";
}

bool IsWebAddress(std::string_view target) {
  std::string lower = Lower(target);
  return lower.find("://") != std::string::npos || lower.rfind("mailto:", 0) == 0;
}

}  // namespace

HINSTANCE ShellExecute(HWND, LPCSTR, LPCSTR file, LPCSTR parameters, LPCSTR, INT) {
  std::string target;
  if (file && IsBrowser(file) && parameters && *parameters) target = parameters;
  else if (file && *file) target = file;
  if (target.empty()) return Result(SE_ERR_FNF);
  target = IsWebAddress(target) ? GbkToUtf8(target) : ResolveFilePath(target);
  if (target.front() == '-') {
    std::fprintf(stderr, "ShellExecute: refused %s\n", target.c_str());
    return Result(SE_ERR_ACCESSDENIED);
  }

  const char* configured = std::getenv("MJ_SHELL_OPEN");
  std::string opener = configured ? configured : plat::FindInPath("xdg-open");
  std::fprintf(stderr, "ShellExecute: open %s%s\n", target.c_str(), opener.empty() ? " (no opener)" : "");
  if (opener.empty()) return Result(SE_ERR_NOASSOC);

  plat::SpawnRequest request;
  request.program = opener;
  request.argv = {opener, target};
  pid_t pid = plat::Spawn(request);
  if (pid < 0) {
    std::fprintf(stderr, "ShellExecute: %s could not be started\n", opener.c_str());
    return Result(SE_ERR_NOASSOC);
  }
  plat::ReapInBackground(pid, nullptr);
  return Result(42);
}
