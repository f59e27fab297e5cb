// The stand-in hall's commands, one a line, as its program reads them from
// standard input:
//   table                            send the table information (kind 1)
//   watcher USER [CHAIR [NAME]]      a watcher joins (kind 4), watching CHAIR (0)
//   leave USER [CHAIR [TABLE]]       a player left (kind 6); CHAIR defaults to the
//                                    user's at the table, TABLE to the client's
//   detail USER                      the user's detail (kind 7)
//   send KIND [HEX]                  a message of any kind, enciphered
//   send-clear KIND [HEX]            the same in clear
//   post MESSAGE [WPARAM [LPARAM]]   post a window message to the client
//   close                            post WM_CLOSE to the client's window
//   launch                           start the client (again)
//   record                           print the launch record
//   windows                          print the hall's and the client's windows
//   quit                             close the hall's window and end
// Numbers may be decimal or 0x-hexadecimal; NAME is UTF-8.
#pragma once

#include <string>

#include "peers/hall/session/game_hall.h"

namespace hall {

// Runs one command line; false for "quit". What a command has to say goes
// to `print`; the messages themselves are logged by the hall.
bool RunHallCommand(GameHall& hall, const std::string& line, const GameHall::Logger& print);

}  // namespace hall
