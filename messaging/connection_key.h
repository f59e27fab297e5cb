// Connection ids and the key a connection record is kept under.
#pragma once

#include "platform/core/cstring.h"

// Interlocked increment of the process-wide connection id counter; the first
// id drawn is 1.
DWORD NextConnectionId();

// "%s:%d" of the host (empty when null, at most 43 characters) and port.
CString MakeConnectionKey(const char* host, int port);
