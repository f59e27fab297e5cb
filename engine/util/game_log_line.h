// The game log's file name and line layout; both writers of the daily file
// (this one and the messaging library's) name the file the same way.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/wintypes.h"

// Messages are formatted into this many bytes and cut there.
constexpr size_t kGameLogMessageBytes = 1024;

// "Game%d%02d%02d.log" of the day.
std::string GameLogFileName(const SYSTEMTIME& time);
// Date, five blanks, time, six blanks, message, "\r\n"; the writer stores
// it in text mode, as the messaging library's writer of the same file does.
std::string GameLogLine(const SYSTEMTIME& time, std::string_view message);
