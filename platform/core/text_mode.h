// Files opened in text mode ("at", "a+"), as the C library of the original
// platform writes them: every "\n" reaches the disk as "\r\n", so a line
// ended with "\r\n" is stored as 0D 0D 0A. Writers that share a file with
// such a writer store their text through this, so that the file holds one
// kind of line end.
#pragma once

#include <string>
#include <string_view>

// The bytes a text-mode file takes for `text`.
std::string TextModeBytes(std::string_view text);
