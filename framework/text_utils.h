// Small text helpers the framework and the game layers share: blank
// trimming, cutting a record at '|', the wealth title of a silver amount,
// colour texts of the ini files, and number texts.
#pragma once

#include <cstdint>

#include "platform/core/cstring.h"
#include "platform/core/wintypes.h"

// Removes blanks (' ' only) at both ends, in place; answers `text`.
char* TrimSpaces(char* text);

// Cuts `text` in place at each '|' into at most `max_fields` fields. When
// more text follows the last field taken, `rest` points behind its '|',
// else it is null. A null text gives 0 fields; an empty one one empty field.
int SplitByBar(char* text, char** fields, int max_fields, char** rest);

// The title a silver amount earns ("待业" from 0, "负债" below it).
const char* GetWealthTitle(int64_t silver);

// "r g b" as a COLORREF; each number is taken modulo 256 and a text with
// fewer numbers repeats the last one. An empty (or null) text gives
// `default_color`.
COLORREF ParseColorString(const char* text, COLORREF default_color);

CString IntToString(int value);
