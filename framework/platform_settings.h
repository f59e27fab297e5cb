// The game platform's settings file qmhd.ini in the system folder, shared
// with the hall: where the hall program lives and this machine's id.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/core/cstring.h"
#include "platform/net/adapters.h"

// "<system folder>\qmhd.ini".
CString GetPlatformIniPath();
// [SYSTEM] ExePath (at most 259 characters; empty when missing).
CString GetPlatformExePath();

// The machine's id: the Ethernet adapters' hardware addresses as lower-case
// hex (first 31 digits), else [SYSTEM] UniqueID, else a new random id that
// is written there. Written into `buffer` (at least 32 bytes), NUL-ended.
char* GetPlatformUniqueID(char* buffer);
// The same on a given list of adapters (the system's, in GetPlatformUniqueID).
char* MakePlatformUniqueID(std::span<const net::HardwareAddress> adapters, char* buffer);
