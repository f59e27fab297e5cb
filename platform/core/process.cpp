/*
 * Starts a child process and lets the caller wait for it through a kernel object. CreateProcess
 * finds the program file, builds the argument list and spawns the child, then hands out two
 * handles to one ProcessObject. When the child has ended, the background reaper calls Finish on
 * that object, which records the exit code that GetExitCodeProcess reads.
 */
#include "platform/core/process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/command_line.h"
#include "platform/core/files.h"
#include "platform/core/kernel_object.h"
#include "platform/core/paths.h"
#include "platform/core/spawn.h"
#include "platform/core/threads.h"

namespace {

class ProcessObject final : public plat::KernelObject {
 public:
  bool IsSignaled() const override { return ended_; }
  DWORD exit_code() const { return exit_code_.load(); }
  void Finish(DWORD code) {
    ChangeState([&] {
      // The code is stored before the object becomes signalled, so a waiter woken by the end of
      // the child does not read STILL_ACTIVE. It is atomic because exit_code() takes no lock.
      exit_code_.store(code);
      ended_ = true;
    });
  }

 private:
  std::atomic<DWORD> exit_code_{STILL_ACTIVE};
  bool ended_ = false;  // under the dispatcher lock
};

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// Follows symbolic links and accepts anything but a directory; whether the file may be executed is
// not checked here.
bool IsFile(const std::string& native) {
  struct stat st;
  return stat(native.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool EndsWithExe(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return tail == ".exe";
}

// The Linux program for a program name of the command line or the
// application argument; empty when there is none.
std::string FindProgram(const std::string& name) {
  const bool has_folder = ToSlashSeparators(name).find('/') != std::string::npos;
  // The full name is tried everywhere before the shortened one: for "tool.exe" the order is the
  // current directory, PATH, then "tool" in the same two places.
  std::vector<std::string> candidates{name};
  if (EndsWithExe(name)) candidates.push_back(name.substr(0, name.size() - 4));
  for (const auto& candidate : candidates) {
    if (has_folder) {
      std::string native = ResolveFilePath(candidate);
      if (IsFile(native)) return native;
    } else {
      std::string native = ResolveFilePath(candidate);
      // The "./" marks the result as a path to a file in the current directory rather than a bare
      // name.
      if (IsFile(native)) return native.find('/') == std::string::npos ? "./" + native : native;
      std::string found = plat::FindInPath(candidate);
      if (!found.empty()) return found;
    }
  }
  return {};
}

}  // namespace

BOOL CreateProcess(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                   BOOL inherit_handles, DWORD, LPVOID environment, LPCSTR current_directory, LPSTARTUPINFO,
                   LPPROCESS_INFORMATION info) {
  if (!info || environment) return Fail(ERROR_INVALID_PARAMETER);
  const bool has_application = application && *application;
  std::vector<std::string> tokens = SplitCommandLine(command_line ? command_line : "", !has_application);
  std::string program_name = has_application ? application : tokens.empty() ? "" : tokens.front();
  if (program_name.empty()) return Fail(ERROR_INVALID_PARAMETER);

  std::string program = FindProgram(program_name);
  if (program.empty()) return Fail(ERROR_FILE_NOT_FOUND);
  // Both sides are compared as found files, not as text, so a first token spelled differently from
  // `application` is still recognised as the program.
  if (has_application) {
    // A first token that names the program itself is argv[0], not an argument.
    if (!tokens.empty() && FindProgram(tokens.front()) == program) tokens.erase(tokens.begin());
  } else {
    // There is at least one token here: without an application, an empty list gave an empty
    // program name and returned above.
    tokens.erase(tokens.begin());
  }

  plat::SpawnRequest request;
  request.program = program;
  request.argv.push_back(program);
  request.argv.insert(request.argv.end(), tokens.begin(), tokens.end());
  if (current_directory && *current_directory) request.working_directory = ResolveFilePath(current_directory);
  request.close_other_files = !inherit_handles;

  pid_t pid = plat::Spawn(request);
  // A negative result carries the errno value with its sign turned.
  if (pid < 0) return Fail(-pid == ENOENT ? ERROR_FILE_NOT_FOUND : Win32ErrorFromErrno(-pid));

  auto process = std::make_shared<ProcessObject>();
  // The callback owns a share of the object, so it can still record the end after the caller has
  // closed both handles.
  plat::ReapInBackground(pid, [process](int code) { process->Finish(DWORD(code)); });
  info->hProcess = plat::InsertHandle(process);
  info->hThread = plat::InsertHandle(process);
  info->dwProcessId = DWORD(pid);
  info->dwThreadId = DWORD(pid);
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exit_code) {
  auto process = plat::ReferenceHandleAs<ProcessObject>(handle);
  // The handle is judged first: when both arguments are bad, the error is ERROR_INVALID_HANDLE.
  if (!process || !exit_code) return Fail(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
  *exit_code = process->exit_code();
  return TRUE;
}

DWORD GetCurrentProcessId() { return DWORD(getpid()); }
