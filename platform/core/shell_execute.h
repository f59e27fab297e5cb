// ShellExecute: opening a web address or a file with the desktop's handler.
//
// The target is the parameters when the file is the browser ("iexplore",
// as the framework opens web pages), else the file: a web address as it
// stands, anything else through ResolveFilePath. It is handed to the
// opener, which is $MJ_SHELL_OPEN when that is set (empty: no opener),
// else xdg-open when it is in PATH. The opener runs in the background: the
// call waits at most two seconds for it, so that an opener that ends with
// an error at once (xdg-open finding no browser) counts as failed, and one
// still running counts as opened. A target starting with '-' is refused,
// so that no text can pass as an option of the opener. Nothing is written
// to the standard streams: the caller tells the user and its log.
#pragma once

#include "platform/core/wintypes.h"

constexpr INT SE_ERR_FNF = 2;
constexpr INT SE_ERR_ACCESSDENIED = 5;
constexpr INT SE_ERR_DDEFAIL = 29;
constexpr INT SE_ERR_NOASSOC = 31;

// A value above 32 when the opener was started and did not fail;
// SE_ERR_FNF for no target, SE_ERR_ACCESSDENIED for a refused one,
// SE_ERR_NOASSOC when there is no opener (or it cannot be started),
// SE_ERR_DDEFAIL when the opener ended with an error. `operation`,
// `directory` and `show` are not used.
HINSTANCE ShellExecute(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                       INT show);

inline HINSTANCE ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               INT show) {
  return ShellExecute(window, operation, file, parameters, directory, show);
}
