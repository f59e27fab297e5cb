// What a file opened for text-mode appending ("at", "a+") receives: every
// "\n" reaches the disk as "\r\n", so a line ended with "\r\n" is stored
// as 0D 0D 0A. Both writers of the daily log (the messaging library's and
// the engine's) store their lines through this, so that the file holds one
// kind of line end whichever wrote a line.
#pragma once

#include <string>
#include <string_view>

// The bytes a text-mode file takes for `text`.
std::string TextModeBytes(std::string_view text);
