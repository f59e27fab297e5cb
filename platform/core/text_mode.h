// Files opened in text mode ("at", "a+"), as the C library of the original
// platform writes them: every "\n" reaches the disk as "\r\n", so a line
// ended with "\r\n" is stored as 0D 0D 0A. Writers that share a file with
// such a writer go through this, so that the file holds one kind of line end.
#pragma once

#include <cstdio>
#include <string_view>

// False when the file took fewer bytes than it was given.
bool WriteTextMode(FILE* file, std::string_view text);
