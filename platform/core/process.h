// Starting other programs: CreateProcess and GetExitCodeProcess.
//
// The program is `application` when given, else the first token of the
// command line; it is a program path (paths.h), and when it ends in ".exe"
// and no such file exists, the name without ".exe" is tried. A bare name is
// looked up in PATH. The command line is split by the Windows rules
// (command_line.h); its tokens are the child's arguments, except that a
// first token naming the program itself is its argv[0]. So a command line
// that is only a quoted launch record reaches the child as one argument.
// Arguments are passed as their bytes (GBK stays GBK).
//
// The process handle is a waitable kernel object (handles.h), signalled
// when the child ends; hThread is a second handle to the same object and
// dwThreadId is the process id. Close both with CloseHandle. Creation flags
// and the show-window fields mean nothing here; a child gets no handles of
// ours beyond stdin, stdout and stderr unless `inherit_handles` is set.
#pragma once

#include "platform/core/handles.h"

constexpr DWORD STARTF_USESHOWWINDOW = 0x1;

// This process's id.
DWORD GetCurrentProcessId();

struct STARTUPINFO {
  DWORD cb = 0;
  LPSTR lpReserved = nullptr;
  LPSTR lpDesktop = nullptr;
  LPSTR lpTitle = nullptr;
  DWORD dwX = 0;
  DWORD dwY = 0;
  DWORD dwXSize = 0;
  DWORD dwYSize = 0;
  DWORD dwXCountChars = 0;
  DWORD dwYCountChars = 0;
  DWORD dwFillAttribute = 0;
  DWORD dwFlags = 0;
  WORD wShowWindow = 0;
  WORD cbReserved2 = 0;
  LPBYTE lpReserved2 = nullptr;
  HANDLE hStdInput = nullptr;
  HANDLE hStdOutput = nullptr;
  HANDLE hStdError = nullptr;
};
using STARTUPINFOA = STARTUPINFO;
using LPSTARTUPINFO = STARTUPINFO*;

struct PROCESS_INFORMATION {
  HANDLE hProcess = nullptr;
  HANDLE hThread = nullptr;
  DWORD dwProcessId = 0;
  DWORD dwThreadId = 0;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// FALSE with ERROR_FILE_NOT_FOUND when the program is missing,
// ERROR_ACCESS_DENIED when it cannot be run, ERROR_INVALID_PARAMETER for a
// missing program name or process information, or an environment block
// (not supported: the child gets ours).
BOOL CreateProcess(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES process_attributes,
                   LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles, DWORD creation_flags,
                   LPVOID environment, LPCSTR current_directory, LPSTARTUPINFO startup_info,
                   LPPROCESS_INFORMATION process_information);

// STILL_ACTIVE (259) while the child runs, then its exit status (128 +
// signal number when a signal ended it).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code);

inline BOOL CreateProcessA(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES process_attributes,
                           LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles, DWORD creation_flags,
                           LPVOID environment, LPCSTR current_directory, LPSTARTUPINFO startup_info,
                           LPPROCESS_INFORMATION process_information) {
  return CreateProcess(application, command_line, process_attributes, thread_attributes, inherit_handles,
                       creation_flags, environment, current_directory, startup_info, process_information);
}
