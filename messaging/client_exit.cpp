/*
 * Puts a client's exit code into words by matching the named codes first and reading only what
 * remains above 128 as a signal.
 */
#include "messaging/client_exit.h"

namespace hall_link {

std::string ClientExitMeaning(int code) {
  constexpr int kSignalBase = 128;
  switch (code) {
    case ExitCode(ClientExit::kNormal): return "a normal end";
    case ExitCode(ClientExit::kBrokenProgram): return "a file of its own or the system failed it";
    case ExitCode(ClientExit::kNotFromHall): return "no launch record";
    case ExitCode(ClientExit::kServerLost): return "could not reach the server, or lost it";
    case ExitCode(ClientExit::kServerRefused): return "the server refused it";
    case ExitCode(ClientExit::kCloseOverdue): return "it did not take up the close in time";
    default:
      // Code 137 gives "killed by signal 9"; 128 itself and negative codes fall through to the
      // unknown text.
      if (code > kSignalBase) return "killed by signal " + std::to_string(code - kSignalBase);
      return "an exit code of no known meaning";
  }
}

}  // namespace hall_link
