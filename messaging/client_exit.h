// How the client program ended, as its exit code tells the hall (and any
// script) that started it. The message boxes tell the player; the code
// tells the program that waits for it.
#pragma once

#include <string>

namespace hall_link {

enum class ClientExit : int {
  // The player left, the hall closed the game or went away, the table's
  // game ended, or an unattended run played its hands.
  kNormal = 0,
  // A file of the program's own cannot be read (a resource, a picture of
  // its skin), or the system refused what it needs (sockets, a thread).
  kBrokenProgram = 1,
  // No launch record, or too short a one: not started by the hall.
  kNotFromHall = 2,
  // The server (or the proxy on the way) could not be reached, did not
  // answer, or the connection to it was lost or broken.
  kServerLost = 3,
  // The server answered and would not have the client: its version, or
  // its place at the table.
  kServerRefused = 4,
  // The hall's close was not taken up within the shutdown grace (the
  // interface was stuck): the program ended itself.
  kCloseOverdue = 124,
};

constexpr int ExitCode(ClientExit why) { return static_cast<int>(why); }

// What an exit code of the client means, for a log line; 128 + N is the
// signal N that killed it.
std::string ClientExitMeaning(int code);

}  // namespace hall_link
