// The program folder and the engine's whole-file reads and log writes.
// Paths are program text (GBK, backslashes); the platform maps them to
// Linux files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The running program's folder with its trailing separator, computed once.
const char* GetProgramFolder();
// Program folder + name in one shared buffer that the next call reuses;
// the empty text when the result would not fit in 260 bytes.
const char* MakeProgramPath(const char* relativeName);
// Whether a file of that name lies under the program folder.
bool FileExists(const char* relativeName);

// Reads a whole file: `bytes` gets its contents and one trailing 0 byte.
// Every '/' of `path` becomes '\'. False, with a log line when the file
// cannot be opened, for an empty path or a short read.
bool ReadWholeFile(std::string& path, std::vector<uint8_t>& bytes);

// Appends one time-stamped line to the day's game log in the program
// folder; the message is cut at 1023 bytes. Dropped when the file cannot
// be opened.
void WriteGameLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
