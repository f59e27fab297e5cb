// Writing the ini files the program keeps (the game's Qorv.ini: the skin,
// the table's keys, the settings): a write that fails is logged and told
// to the player in the chat while there is one, never lost in silence. The
// writes themselves replace the file whole, so a failure leaves the old
// file and no part file.
#pragma once

#include "platform/core/wintypes.h"

// Writes one key; FALSE (and told) when the file could not take it.
BOOL WriteKeptSetting(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// Logs that `file` could not be written and tells the player in the chat
// (at exit, with the main window gone, only the log keeps it).
void TellSettingsNotSaved(LPCSTR file);
