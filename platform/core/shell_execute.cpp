#include "platform/core/shell_execute.h"

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/core/gbk.h"
#include "platform/core/paths.h"
#include "platform/core/spawn.h"

namespace {

// An opener that cannot open the target says so at once (xdg-open without
// a browser ends with an error); one still running after this is showing it.
constexpr std::chrono::milliseconds kOpenerVerdict{2000};

// The opener's exit code once it has ended, filled by the reaper.
struct OpenerExit {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  int code = 0;
};

// What the call answers for an opener that took the target (above 32).
constexpr INT kOpened = 42;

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
  if (target.front() == '-') return Result(SE_ERR_ACCESSDENIED);

  const char* configured = std::getenv("MJ_SHELL_OPEN");
  std::string opener = configured ? configured : plat::FindInPath("xdg-open");
  if (opener.empty()) return Result(SE_ERR_NOASSOC);

  plat::SpawnRequest request;
  request.program = opener;
  request.argv = {opener, target};
  pid_t pid = plat::Spawn(request);
  if (pid < 0) return Result(SE_ERR_NOASSOC);
  auto verdict = std::make_shared<OpenerExit>();
  plat::ReapInBackground(pid, [verdict](int code) {
    std::lock_guard<std::mutex> hold(verdict->lock);
    verdict->done = true;
    verdict->code = code;
    verdict->ended.notify_all();
  });
  std::unique_lock<std::mutex> hold(verdict->lock);
  if (verdict->ended.wait_for(hold, kOpenerVerdict, [&] { return verdict->done; }) && verdict->code != 0)
    return Result(SE_ERR_DDEFAIL);
  return Result(kOpened);
}
